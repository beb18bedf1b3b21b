#pragma once
// Files as this platform writes and reads them: the durable writer and the
// bounded reader, with the rules both platforms share written here once.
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
inline Result<> replace_file_durably(const std::filesystem::path& path, std::string_view bytes) {
    if (const auto failed = write_file_durably(path, bytes, {})) return fail(failed->error);
    return {};
}

// The bounded reader of this platform (see base/bounded_read.hpp). Opening never
// waits, not even for a pipe without a writer. The file may grow while it is
// read: nothing past `max_size` is kept.
Result<std::string> read_regular_file(const std::filesystem::path& file, std::uint64_t max_size);

// What the bounded reader fails with for a file past its size.
inline Failure file_too_large(std::uint64_t max_size) {
    return fail("larger than " + std::to_string(max_size) + " bytes");
}

}  // namespace pellora::platform
