#pragma once
// One way to put a file in place: written to a temporary file beside it,
// flushed to disk, then renamed over it, so a crash or a failed write never
// leaves a damaged file. The platform does the writing (platform/files.hpp);
// code that may not name the platform is handed a DurableWriter.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pellora {

struct DurableWriteOptions {
    // How the temporary file's name beside the target begins; empty: "." and the
    // target's name. A unique ending follows, and the file is always a new one,
    // so nothing already at such a name, a planted link least of all, is written to.
    std::string temporary_prefix;
    bool executable = false;  // Linux: mode 0755 instead of 0644
};

struct DurableWriteFailure {
    enum class Stage { create, write, rename };
    Stage stage = Stage::create;
    std::filesystem::path temporary;
    std::string error;  // the system's text
};

// Nothing on success; on failure the target is as it was and the temporary file is gone.
using DurableWriter = std::function<std::optional<DurableWriteFailure>(
    const std::filesystem::path& target, std::string_view bytes,
    const DurableWriteOptions& options)>;

}  // namespace pellora
