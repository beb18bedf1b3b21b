#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

TEST_F(ReplaceFileTest, ALinkAtAFormerTemporaryNameIsLeftAlone) {
    std::ofstream(dir_ / "victim") << "untouched";
    fs::create_symlink(dir_ / "victim", dir_ / "flea.json.tmp");
    ASSERT_TRUE(replace_file_durably(dir_ / "flea.json", "new"));
    EXPECT_EQ(read_file(dir_ / "victim"), "untouched");
    EXPECT_TRUE(fs::is_symlink(dir_ / "flea.json.tmp"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "flea.json")));
    EXPECT_EQ(read_file(dir_ / "flea.json"), "new");
}

TEST_F(ReplaceFileTest, ReadingTakesOnlyAPlainFileUpToItsCap) {
    std::ofstream(dir_ / "abc") << "abc";
    std::ofstream(dir_ / "empty");
    fs::create_symlink(dir_ / "abc", dir_ / "link");
    fs::create_symlink("/dev/zero", dir_ / "zero");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    const struct {
        fs::path file;
        std::uint64_t cap;
        std::string bytes_or_error;
        bool read;
    } cases[] = {
        {dir_ / "abc", 3, "abc", true},
        {dir_ / "empty", 0, "", true},
        {dir_ / "abc", 2, "larger than 2 bytes", false},
        {dir_ / "link", 3, "a symbolic link", false},
        {dir_ / "zero", 3, "a symbolic link", false},
        {"/dev/zero", 3, "not a regular file", false},
        {dir_ / "pipe", 3, "not a regular file", false},
        {dir_ / "folder", 3, "not a regular file", false},
        {dir_ / "missing", 3, "No such file or directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const auto read = read_regular_file(c.file, c.cap);
        ASSERT_EQ(read.has_value(), c.read);
        EXPECT_EQ(c.read ? *read : read.error(), c.bytes_or_error);
    }
}

}  // namespace
}  // namespace pellora::platform
