// Signatures made by the minisign tool with a throwaway key, checked by ours.
#include "ext/minisign.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/files.hpp"
#include "support/scratch_dir.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pellora::ext {
namespace {

using test::bytes_of;
using test::read_file;

namespace fs = std::filesystem;

class MinisignTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch = std::make_unique<test::ScratchDir>("minisign");
        dir = scratch->path();
        for (const char* key : {"a", "b"}) {
            run("minisign -G -W -p " + key_path(key, "pub") + " -s " + key_path(key, "sec"));
        }
        std::ofstream(dir / "package", std::ios::binary) << std::string(
            "\x7f"
            "ELF fake package\0\n",
            20);
        // Prehashed (the tool's default), legacy, and by the other key.
        run("minisign -S -s " + key_path("a", "sec") + " -m " + (dir / "package").string() +
            " -x " + (dir / "prehashed.minisig").string() + " -t 'release 0.6.0'");
        run("minisign -S -l -s " + key_path("a", "sec") + " -m " + (dir / "package").string() +
            " -x " + (dir / "legacy.minisig").string());
        run("minisign -S -s " + key_path("b", "sec") + " -m " + (dir / "package").string() +
            " -x " + (dir / "other-key.minisig").string());
    }
    static void TearDownTestSuite() { scratch.reset(); }

    static std::string key_path(const std::string& name, const std::string& kind) {
        return (dir / (name + "." + kind)).string();
    }
    static void run(const std::string& command) {
        ASSERT_EQ(std::system((command + " > /dev/null 2>&1 < /dev/null").c_str()), 0) << command;
    }

    static std::string pub(const char* name) { return read_file(key_path(name, "pub")); }
    static std::string sig(const char* name) {
        return read_file(dir / (std::string(name) + ".minisig"));
    }
    static std::string package() { return read_file(dir / "package"); }

    static inline std::unique_ptr<test::ScratchDir> scratch;
    static inline fs::path dir;
};

TEST_F(MinisignTest, AcceptsPrehashedAndLegacySignatures) {
    for (const char* kind : {"prehashed", "legacy"}) {
        const auto verified = minisign_verify(pub("a"), sig(kind), bytes_of(package()));
        ASSERT_TRUE(verified) << kind << ": " << verified.error();
        // The trusted comment comes back, verified with the rest.
        if (std::string(kind) == "prehashed")
            EXPECT_EQ(*verified, "release 0.6.0");
        else
            EXPECT_TRUE(verified->starts_with("timestamp:")) << *verified;
    }
    EXPECT_TRUE(minisign_check_public_key(pub("a")));
}

TEST_F(MinisignTest, TheKeySettingIsTheBase64OfThePublicKeyFile) {
    const std::string file = pub("a");
    const std::string setting = base64_encode(bytes_of(file));
    EXPECT_EQ(base64_decode(setting), file);
    // The built-in default has the documented shape: 152 characters, 114 bytes, two lines.
    const auto decoded = base64_decode(
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEEyQkY2RTk2RjkyRENBNzgKUldSNHlpMzVsbT"
        "Yvb2x6K2NSV1NiV090a2k0SkprTyswaVBCd2gxbDd0b3RFVTJEbVVaUUdqSXgK");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 114u);
    EXPECT_TRUE(minisign_check_public_key(*decoded));
    for (const char* bad : {"not base64!", "YWJj=", "YW Jj", "YWJ", "YW\xc7\x82", "YWJ\xc7"}) {
        EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
    }
}

TEST_F(MinisignTest, RejectsEveryTamperedPart) {
    std::string changed = package();
    changed[5] ^= 1;
    std::string comment = sig("prehashed");
    comment.replace(comment.find("release 0.6.0"), 13, "release 9.9.9");
    std::string algorithm = sig("prehashed");
    // "RU" is the Base64 start of "ED", "RW" that of "Ed".
    algorithm.replace(algorithm.find("\nRU") + 1, 2, "RW");

    const struct {
        const char* name;
        std::string key;
        std::string signature;
        std::string data;
        std::string error;
    } cases[] = {
        {"changed byte, prehashed", pub("a"), sig("prehashed"), changed,
         "signature verification failed"},
        {"changed byte, legacy", pub("a"), sig("legacy"), changed, "signature verification failed"},
        {"extra byte", pub("a"), sig("prehashed"), package() + "x",
         "signature verification failed"},
        {"other key", pub("a"), sig("other-key"), package(), "signed with another key"},
        {"trusted comment edited", pub("a"), comment, package(),
         "trusted comment signature verification failed"},
        {"algorithm switched", pub("a"), algorithm, package(), "signature verification failed"},
        {"three lines", pub("a"),
         sig("prehashed").substr(0, sig("prehashed").rfind('\n', sig("prehashed").size() - 2) + 1),
         package(), "malformed signature file"},
        {"empty signature", pub("a"), "", package(), "malformed signature file"},
        {"key cut short", pub("a").substr(0, 60), sig("prehashed"), package(),
         "malformed public key"},
    };
    for (const auto& c : cases) {
        const auto verified = minisign_verify(c.key, c.signature, bytes_of(c.data));
        ASSERT_FALSE(verified) << c.name;
        EXPECT_EQ(verified.error().rfind(c.error, 0), 0u) << c.name << ": " << verified.error();
    }
}

// A package that is never in memory whole, handed over in pieces of any size:
// the same answers as in one piece for prehashed signatures; a legacy one, which
// only the whole file can check, is refused.
TEST_F(MinisignTest, PiecewiseChecksPrehashedSignaturesOnly) {
    std::string changed = package();
    changed[5] ^= 1;
    const auto in_pieces = [](const std::string& data, std::size_t size) -> PieceReader {
        return [data, size](const auto& piece) -> Result<> {
            for (std::size_t at = 0; at < data.size(); at += size)
                piece(bytes_of(data).subspan(at, std::min(size, data.size() - at)));
            return {};
        };
    };
    for (const std::size_t size : {1u, 7u, 64u}) {
        SCOPED_TRACE(size);
        const auto verified =
            minisign_verify_pieces(pub("a"), sig("prehashed"), in_pieces(package(), size));
        ASSERT_TRUE(verified) << verified.error();
        EXPECT_EQ(*verified, "release 0.6.0");
        EXPECT_EQ(
            minisign_verify_pieces(pub("a"), sig("prehashed"), in_pieces(changed, size)).error(),
            "signature verification failed");
    }
    EXPECT_EQ(minisign_verify_pieces(pub("a"), sig("legacy"), in_pieces(package(), 7)).error(),
              "a legacy signature, which needs the whole file in memory: sign with minisign 0.10 "
              "or later (prehashed)");
    EXPECT_EQ(minisign_verify_pieces(pub("a"), sig("other-key"), in_pieces(package(), 7))
                  .error()
                  .rfind("signed with another key", 0),
              0u);
    const PieceReader unreadable = [](const auto&) -> Result<> { return fail("disk gone"); };
    EXPECT_EQ(minisign_verify_pieces(pub("a"), sig("prehashed"), unreadable).error(), "disk gone");
}

}  // namespace
}  // namespace pellora::ext
