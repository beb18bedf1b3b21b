#pragma once
// Items that travel between the helper's threads.
#include <filesystem>
#include <optional>
#include <variant>

#include "wire/protocol.hpp"

namespace pellora::helper {

struct ScanRequest {
    protocol::ScanSource source = protocol::ScanSource::hotkey;
};
struct SetTessdata {
    std::filesystem::path dir;
    std::optional<protocol::LanguageDataId> checked = std::nullopt;  // see protocol::HostTessdata
};
using ScanJob = std::variant<ScanRequest, SetTessdata>;

struct ActionScan {};
struct ActionTally {
    protocol::TallyAction action = protocol::TallyAction::add;
};
struct ActionCycle {};
using HotkeyAction = std::variant<ActionScan, ActionTally, ActionCycle>;

}  // namespace pellora::helper
