#include "base/path_text.hpp"

#include "base/utf8.hpp"

namespace pellora {
namespace {

// A path's native form: bytes on Linux, UTF-16 on Windows.
[[maybe_unused]] std::string native_text_lossy(const std::string& bytes) {
    return to_valid_utf8(bytes);
}
[[maybe_unused]] std::string native_text_lossy(const std::wstring& units) {
    return utf16_to_valid_utf8(std::u16string(units.begin(), units.end()));
}

}  // namespace

std::string path_text_lossy(const std::filesystem::path& path) {
    return native_text_lossy(path.native());
}

}  // namespace pellora
