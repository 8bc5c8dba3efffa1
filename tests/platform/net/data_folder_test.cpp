/*
 * Exercises a folder wrapper that takes relative paths, refuses those leading outside its root and
 * reports failure through its return values and last_error(). The fixture gives each test a new
 * root inside a per-process base folder, so the tests can also look beside the root for stray
 * files. The last test leaves the fixture aside and checks how the default location is picked from
 * the environment, putting the variables back afterwards.
 */
#include "platform/files/data_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("fireline-data-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, before the folder is
        // made.
        fs::remove_all(base_);
        folder_.emplace(base_ / "root");  // the root does not exist yet: the folder makes it
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    // Optional so that construction can wait until SetUp has cleared the base path.
    std::optional<platform::DataFolder> folder_;
};

TEST_F(DataFolderTest, CreatesItsRoot) {
    EXPECT_TRUE(fs::is_directory(base_ / "root"));
    // The root is reported with symlinks resolved, so it can differ from the path passed in when
    // the temporary folder is itself a link.
    EXPECT_EQ(folder_->root(), fs::canonical(base_ / "root"));
    EXPECT_EQ(folder_->resolve(""), folder_->root());
}

TEST_F(DataFolderTest, PathsLeavingTheFolderAreRefused) {
    // A symlink inside the folder that points out of it must not become a way out.
    fs::create_directories(base_ / "outside");
    fs::create_directory_symlink(base_ / "outside", folder_->root() / "door");
    // The last entry passes through the root again: ok/.. is the root, the next .. is the base,
    // root/.. is the base once more, and x lands beside the root.
    const char* escapes[] = {"../x", "/etc/passwd", "a/../../x", "..", "door/x", "ok/../../root/../x"};
    for (const char* rel : escapes) {
        SCOPED_TRACE(rel);
        EXPECT_FALSE(folder_->resolve(rel));
        EXPECT_FALSE(folder_->last_error().empty());
        EXPECT_FALSE(folder_->write_text(rel, "pwned"));
        EXPECT_FALSE(folder_->read(rel));
        EXPECT_FALSE(folder_->remove(rel));
        EXPECT_FALSE(folder_->make_dir(rel));
    }
    // Refusing is not enough: nothing may have been written through the link or beside the root
    // either.
    EXPECT_TRUE(fs::is_empty(base_ / "outside"));
    EXPECT_FALSE(fs::exists(base_ / "x"));
    EXPECT_TRUE(fs::exists("/etc/passwd"));
}

TEST_F(DataFolderTest, WriteReplacesTheFileByRename) {
    ASSERT_TRUE(folder_->write_text("profiles/one.json", "old"));
    // A reader holding the old file keeps seeing all of it: the new one arrives as a fresh file, not an overwrite.
    std::ifstream reader(folder_->root() / "profiles/one.json", std::ios::binary);
    struct stat before {};
    ASSERT_EQ(::stat((folder_->root() / "profiles/one.json").c_str(), &before), 0);

    ASSERT_TRUE(folder_->write_text("profiles/one.json", "new contents"));
    EXPECT_EQ(folder_->read_text("profiles/one.json"), "new contents");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
    struct stat after {};
    ASSERT_EQ(::stat((folder_->root() / "profiles/one.json").c_str(), &after), 0);
    // The open reader keeps the old inode in use, so its number cannot be given to the new file;
    // different numbers therefore mean a replacement.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(folder_->list("profiles"), std::vector<std::string>{"one.json"});  // no temporary left behind

    // Zero bytes at both ends show up any handling that stops at a terminator.
    const std::vector<std::uint8_t> binary = {0, 1, 2, 255, 0};
    ASSERT_TRUE(folder_->write("blob.bin", binary));
    EXPECT_EQ(folder_->read("blob.bin"), binary);
}

TEST_F(DataFolderTest, FailedWriteKeepsWhatWasThere) {
    ASSERT_TRUE(folder_->make_dir("shots/2024"));
    ASSERT_TRUE(folder_->write_text("shots/2024/a.txt", "keep me"));
    // The target is a folder with something in it, so the write must fail and leave its contents
    // alone.
    EXPECT_FALSE(folder_->write_text("shots", "a folder is in the way"));
    EXPECT_FALSE(folder_->last_error().empty());
    EXPECT_FALSE(folder_->write_text("", "the root is no file"));
    EXPECT_EQ(folder_->read_text("shots/2024/a.txt"), "keep me");
    // A missing file and a folder both read as no value, not as empty text.
    EXPECT_FALSE(folder_->read_text("shots/missing.txt"));
    EXPECT_FALSE(folder_->read_text("shots"));
}

TEST_F(DataFolderTest, ListRemoveAndClear) {
    ASSERT_TRUE(folder_->write_text("b.txt", "b"));
    ASSERT_TRUE(folder_->write_text("a.txt", "a"));
    ASSERT_TRUE(folder_->write_text("c/deep/d.txt", "d"));
    // The list is sorted and one level deep: c appears by name, without what lies below it.
    EXPECT_EQ(folder_->list(""), (std::vector<std::string>{"a.txt", "b.txt", "c"}));
    EXPECT_TRUE(folder_->is_dir("c/deep"));
    EXPECT_TRUE(folder_->exists("c/deep/d.txt"));
    EXPECT_TRUE(folder_->list("nowhere").empty());

    EXPECT_TRUE(folder_->remove("c"));  // the whole tree
    EXPECT_FALSE(folder_->exists("c/deep/d.txt"));
    // Removing something already gone counts as failure.
    EXPECT_FALSE(folder_->remove("c"));
    EXPECT_FALSE(folder_->remove(""));  // the root only goes through clear()
    EXPECT_FALSE(folder_->remove("."));

    // Empties the root but keeps the folder itself.
    folder_->clear();
    EXPECT_TRUE(folder_->list("").empty());
    EXPECT_TRUE(fs::is_directory(folder_->root()));
}

TEST(DefaultDataFolder, FollowsXdgThenHome) {
    // Copies the value, because a later setenv may invalidate the pointer getenv returned. No
    // value means unset, which differs from set but empty.
    const auto keep = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    const auto xdg = keep("XDG_DATA_HOME");
    const auto home = keep("HOME");
    const struct {
        std::optional<std::string> xdg, home;
        fs::path expect;
    } cases[] = {
        {"/srv/xdg", "/home/gunner", "/srv/xdg/fireline"},
        {std::nullopt, "/home/gunner", "/home/gunner/.local/share/fireline"},
        {"", "/home/gunner", "/home/gunner/.local/share/fireline"},
        {"relative/dir", "/home/gunner", "/home/gunner/.local/share/fireline"},  // XDG says ignore it
    };
    for (const auto& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(platform::default_data_folder(), c.expect);
    }
    // Other tests share this process and its environment. The EXPECT above does not return early,
    // so a failed case still gets here.
    put("XDG_DATA_HOME", xdg);
    put("HOME", home);
}

}  // namespace
