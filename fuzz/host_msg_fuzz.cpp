// Feeds arbitrary lines to the helper's input decoder; a decoded message must
// survive an encode/decode round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wire/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora::wire;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto msg = decode_host_msg(line);
    if (msg) {
        const auto again = decode_host_msg(encode_host_msg(*msg));
        if (!again || !(*again == *msg)) std::abort();
    }
    return 0;
}
