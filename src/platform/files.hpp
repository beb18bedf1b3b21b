#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/durable_write.hpp"
#include "base/result.hpp"

namespace pellora::platform {

// The durable writer of this platform (see base/durable_write.hpp).
std::optional<DurableWriteFailure> write_file_durably(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      const DurableWriteOptions& options = {});

// The same with "<name>.tmp" as the temporary file; only the system's error text.
Result<> replace_file_durably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pellora::platform
