#include "helper/language_data.hpp"

#include "base/path_text.hpp"

namespace pellora::helper {

Result<std::string> read_language_data(const LanguageDataAccess& access,
                                       const std::filesystem::path& dir,
                                       const std::optional<wire::LanguageDataId>& checked) {
    const auto file = dir / wire::language_data_file_name;
    if (!access.read_file || (checked && !access.sha256_hex))
        return fail("no way to read the language data");
    const std::uint64_t most = checked ? checked->size : wire::language_data_max_size;
    auto bytes = access.read_file(file, most);
    if (!bytes)
        return fail("cannot read the language data " + path_text_lossy(file) + ": " +
                    bytes.error());
    if (!checked) return bytes;
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    if (bytes->size() != checked->size || access.sha256_hex(view) != checked->sha256)
        return fail("the language data " + path_text_lossy(file) + " changed after it was checked");
    return bytes;
}

}  // namespace pellora::helper
