#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/bounded_read.hpp"
#include "base/durable_write.hpp"
#include "base/result.hpp"

namespace pellora::platform {

// The durable writer of this platform (see base/durable_write.hpp).
std::optional<DurableWriteFailure> write_file_durably(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      const DurableWriteOptions& options = {});

// The same with the default temporary name; only the system's error text.
Result<> replace_file_durably(const std::filesystem::path& path, std::string_view bytes);

// The bounded reader of this platform (see base/bounded_read.hpp). Opening never
// waits, not even for a pipe without a writer.
Result<std::string> read_regular_file(const std::filesystem::path& file, std::uint64_t max_size);

}  // namespace pellora::platform
