#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::platform {
namespace {

namespace fs = std::filesystem;

using test::read_file;

class ReplaceFileTest : public ::testing::Test {
  protected:
    const test::ScratchDir scratch_{"files"};
    const fs::path dir_ = scratch_.path();
};

TEST_F(ReplaceFileTest, ReplacesAndLeavesNoTemporaryFile) {
    const auto path = dir_ / "flea.json";
    EXPECT_TRUE(replace_file_durably(path, "first"));
    EXPECT_TRUE(replace_file_durably(path, "second, longer"));
    EXPECT_EQ(read_file(path), "second, longer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, AWriteCutShortKeepsTheOldFile) {
    const auto path = dir_ / "flea.json";
    ASSERT_TRUE(replace_file_durably(path, "old content"));
    // In a child: a file-size limit makes the write fail part-way, like a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto replaced = replace_file_durably(path, std::string(4096, 'x'));
        _exit(!replaced && !replaced.error().empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write must be reported";
    EXPECT_EQ(read_file(path), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, UnwritableDirectoryGivesTheSystemText) {
    const auto replaced = replace_file_durably(dir_ / "missing" / "flea.json", "x");
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), "No such file or directory");
}

}  // namespace
}  // namespace pellora::platform
