#pragma once
// A file system path as text for messages and the wire.
#include <filesystem>
#include <string>

namespace pellora {

// The path as UTF-8 text; what is not valid Unicode becomes U+FFFD. Never throws,
// as the standard library's conversion of a Windows name can.
std::string path_text_lossy(const std::filesystem::path& path);

}  // namespace pellora
