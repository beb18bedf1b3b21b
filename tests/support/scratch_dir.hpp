#pragma once
// A fresh, uniquely named folder under the system's temporary folder for one
// test (or one fixture), removed with everything in it when it goes.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pellora::test {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& tag = "test") {
        // create_directory reports whether it made the folder, so a name another
        // test (or process) took first is never shared; mkdtemp is not on Windows.
        std::random_device seed;
        std::mt19937_64 random(seed());
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = base / ("pellora-" + tag + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                path_ = std::move(candidate);
                return;
            }
        }
        throw std::runtime_error("cannot make a scratch folder under " + base.string());
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace pellora::test
