#pragma once
// An update package kept in memory, for updater tests that need no files.
#include <string>

#include "platform/self_update.hpp"

namespace pellora::test {

class MemoryPackage final : public platform::PackageFile {
  public:
    Result<> append(std::string_view bytes) override {
        if (sealed_) return fail("the package is sealed");
        bytes_.append(bytes);
        return {};
    }
    Result<> seal() override {
        sealed_ = true;
        return {};
    }
    Result<> read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
        if (!sealed_) return fail("the package is not sealed");
        piece({reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()});
        return {};
    }

  private:
    std::string bytes_;
    bool sealed_ = false;
};

// Every byte of a sealed package.
inline std::string read_package(platform::PackageFile& package) {
    std::string bytes;
    const auto read = package.read([&bytes](std::span<const std::uint8_t> piece) {
        bytes.append(piece.begin(), piece.end());
    });
    return read ? bytes : "(unreadable: " + read.error() + ")";
}

}  // namespace pellora::test
