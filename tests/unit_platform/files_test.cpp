#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace pellora::platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReplaceFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pellora-files-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ReplaceFileTest, ReplacesAndLeavesNoTemporaryFile) {
    const auto path = dir_ / "flea.json";
    EXPECT_EQ(replace_file_durably(path, "first"), std::nullopt);
    EXPECT_EQ(replace_file_durably(path, "second, longer"), std::nullopt);
    EXPECT_EQ(read(path), "second, longer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, AWriteCutShortKeepsTheOldFile) {
    const auto path = dir_ / "flea.json";
    ASSERT_EQ(replace_file_durably(path, "old content"), std::nullopt);
    // In a child: a file-size limit makes the write fail part-way, like a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto error = replace_file_durably(path, std::string(4096, 'x'));
        _exit(error && !error->empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write must be reported";
    EXPECT_EQ(read(path), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, UnwritableDirectoryGivesTheSystemText) {
    const auto error = replace_file_durably(dir_ / "missing" / "flea.json", "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "No such file or directory");
}

}  // namespace
}  // namespace pellora::platform
