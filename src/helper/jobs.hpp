#pragma once
// Items that travel between the helper's threads.
#include <filesystem>
#include <optional>
#include <variant>

#include "wire/protocol.hpp"

namespace pellora::helper {

struct ScanRequest {
    wire::ScanSource source = wire::ScanSource::hotkey;
};
struct SetTessdata {
    std::filesystem::path dir;
    std::optional<wire::LanguageDataId> checked = std::nullopt;  // see wire::HostTessdata
};
using ScanJob = std::variant<ScanRequest, SetTessdata>;

struct ActionScan {};
struct ActionTally {
    wire::TallyAction action = wire::TallyAction::add;
};
struct ActionCycle {};
using HotkeyAction = std::variant<ActionScan, ActionTally, ActionCycle>;

}  // namespace pellora::helper
