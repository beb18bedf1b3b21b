// Feeds arbitrary text to the flea.json reader. A record it accepts is written
// back in the file form and the compact form, and each reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wire/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora::wire;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = settings_from_text(text);
    if (!settings) return 0;
    for (const std::string& form :
         {settings_to_pretty_json(*settings), settings_to_compact_json(*settings)}) {
        const auto again = settings_from_text(form);
        if (!again || *again != *settings) std::abort();
    }
    return 0;
}
