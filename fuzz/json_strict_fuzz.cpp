// Feeds arbitrary text to the strict JSON reader. What it accepts stays within
// the nesting cap and reads back as itself from its own dump; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json_strict.hpp"
#include "json_depth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = json::parse_strict(text);
    if (!parsed) {
        if (parsed.error().empty()) std::abort();
        return 0;
    }
    if (fuzz::depth_of(*parsed) > json::max_depth) std::abort();
    const auto again = json::parse_strict(parsed->dump());
    if (!again || *again != *parsed) std::abort();
    return 0;
}
