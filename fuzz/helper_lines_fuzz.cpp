// Feeds arbitrary bytes to the shell's reader of the helper's output, and every
// line it hands on to both decoders a line can reach. The first byte sets how
// few bytes each read returns; the lines must not depend on it. A decoded
// message survives an encode/decode round trip; a chord payload is a JSON
// object with a kind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_strict.hpp"
#include "base/utf8.hpp"
#include "flea_host/helper_lines.hpp"
#include "wire/chord_line.hpp"
#include "wire/protocol.hpp"

namespace {

using namespace pellora;

// Hands out the bytes in reads of at most `step` bytes.
class Reads : public flea_host::ByteSource {
  public:
    Reads(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    Result<std::size_t> read(std::span<char> buffer) override {
        const std::size_t n = std::min({buffer.size(), step_, bytes_.size()});
        std::memcpy(buffer.data(), bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

  private:
    std::string_view bytes_;
    std::size_t step_;
};

std::vector<std::string> lines_of(std::string_view bytes, std::size_t step) {
    Reads source(bytes, step);
    std::vector<std::string> lines;
    flea_host::read_helper_lines(source, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void check_message(std::string_view line) {
    const auto msg = wire::decode_helper_msg(line);
    if (!msg) {
        if (msg.error().empty()) std::abort();
        return;
    }
    const auto again = wire::decode_helper_msg(wire::encode_helper_msg(*msg));
    if (!again || !(*again == *msg)) std::abort();
}

void check_chord(std::string_view line) {
    const auto words = wire::split_chord_words(line);
    if (std::ranges::any_of(words, [](std::string_view w) { return w.empty(); })) std::abort();
    const auto payload = wire::chord_payload(line);
    if (!payload) return;
    const auto parsed = json::parse_strict(*payload);
    if (!parsed || !parsed->is_object() || !parsed->contains("kind")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 32;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto lines = lines_of(bytes, bytes.size() + 1);
    if (lines_of(bytes, step) != lines) std::abort();
    for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos || !is_valid_utf8(line)) std::abort();
        check_message(line);
        check_chord(line);
    }
    return 0;
}
