// The memory an update download takes: a signed package of N MiB (default 200)
// served on loopback, downloaded, checked and installed over a stand-in
// executable by the updater with its real parts, against the same bytes fetched
// whole into memory. Prints the growth of the process's peak resident set in
// each case (VmHWM, reset before each through /proc/self/clear_refs).
//   update_package_bench [MiB]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/updater/manifest_updater.hpp"
#include "app/updater/platform_updater.hpp"
#include "ext/minisign.hpp"
#include "platform/http.hpp"
#include "platform/linux/update_package_linux.hpp"
#include "platform/self_update.hpp"
#include "support/file_server.hpp"
#include "support/files.hpp"
#include "support/minisign_cli.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
using namespace pellora;

namespace {

// kB of a /proc/self/status field.
long status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// The peak from now on starts at the present resident set.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_growth_mib(long rss_before_kb) {
    return double(status_kb("VmHWM") - rss_before_kb) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;
    const test::ScratchDir scratch("update-bench");
    fs::create_directories(scratch / "served");
    fs::create_directories(scratch / "app");
    {
        std::ofstream package(scratch / "served" / "pellora", std::ios::binary);
        std::mt19937_64 random(7);
        std::string block(1 << 20, '\0');
        for (std::uint64_t i = 0; i < mib; ++i) {
            for (auto& c : block) c = static_cast<char>(random());
            package.write(block.data(), std::streamsize(block.size()));
        }
    }
    test::make_minisign_key(scratch / "k.pub", scratch / "k.sec");
    const std::string signature = test::minisign_sign(
        scratch / "k.sec", scratch / "served" / "pellora", "pellora 9.9.9 linux-x86_64");
    std::ofstream(scratch / "app" / "pellora") << "old";
    test::FileServer server(scratch / "served");
    const std::string url = server.origin() + "/files/pellora";

    // The product's updater, installing over the stand-in executable.
    auto parts = app::updater::platform_updater_parts(
                     {server.origin() + "/files/latest.json",
                      ext::base64_encode(test::bytes_of(test::read_file(scratch / "k.pub")))},
                     "0.5.1", {})
                     .value();
    parts.create_package = [&] { return platform::linux::create_package_file_in(scratch / "app"); };
    parts.installable = {};
    parts.install = [&](platform::PackageFile& package) {
        return platform::linux::replace_executable(scratch / "app" / "pellora", package);
    };
    parts.restart = [] {};
    auto updater = app::updater::ManifestUpdater::create(std::move(parts)).value();
    const app::updater::AvailableUpdate update{
        "9.9.9",
        "0.5.1",
        "",
        "",
        {url, ext::base64_encode(
                  {reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()})}};

    reset_peak();
    long before = status_kb("VmRSS");
    if (const auto done = updater->download_and_install(update); !done) {
        std::fprintf(stderr, "update failed: %s\n", done.error().c_str());
        return 1;
    }
    const double streamed = peak_growth_mib(before);
    if (fs::file_size(scratch / "app" / "pellora") != mib << 20) {
        std::fprintf(stderr, "the installed file has the wrong size\n");
        return 1;
    }

    const auto http = platform::make_http_client();
    reset_peak();
    before = status_kb("VmRSS");
    const auto whole =
        http->get(url, {(mib + 1) << 20, std::chrono::seconds(15), std::chrono::minutes(10)},
                  [](const HttpHead&) { return true; });
    const double held = peak_growth_mib(before);
    std::printf(
        "package %llu MiB: peak resident set grew %.1f MiB while streamed to its file, "
        "checked and installed; %.1f MiB when the same bytes were fetched into memory "
        "(%zu bytes)\n",
        static_cast<unsigned long long>(mib), streamed, held, whole.body.size());
    return 0;
}
