#pragma once
// Reading the OCR language data for the engine: by the same rules as the shell
// (a regular file, no link at its name, bounded size), and, when the shell says
// which bytes it checked, only those bytes. The engine is then built from the
// bytes read here and opens no file of its own, so nothing can be swapped in
// between the check and the load.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/bounded_read.hpp"
#include "base/result.hpp"
#include "wire/protocol.hpp"

namespace pellora::helper {

struct LanguageDataAccess {
    BoundedReader read_file;
    std::function<std::string(std::span<const std::uint8_t>)> sha256_hex;
};

// The bytes of `dir`/eng.traineddata, or why they must not be loaded.
Result<std::string> read_language_data(const LanguageDataAccess& access,
                                       const std::filesystem::path& dir,
                                       const std::optional<wire::LanguageDataId>& checked);

}  // namespace pellora::helper
