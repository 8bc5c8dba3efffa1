#include "platform/files/player_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using platform::FolderKind;
using platform::PlayerFile;
using platform::PlayerFolders;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Sets an environment variable for one scope (unset when `value` is null) and puts back what was there.
struct EnvVar {
    std::string name;
    std::optional<std::string> before;
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* b = std::getenv(n)) before = b;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~EnvVar() {
        if (before) setenv(name.c_str(), before->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST(PlayerFolders, FollowXdgAndIgnoreRelativeOnes) {
    struct Case {
        const char *data, *config, *cache, *state;
        PlayerFolders want;
    } cases[] = {
        {nullptr,
         nullptr,
         nullptr,
         nullptr,
         {"/home/p/.local/share/fireline", "/home/p/.config/fireline", "/home/p/.cache/fireline",
          "/home/p/.local/state/fireline"}},
        {"/x/d", "/x/c", "/x/k", "/x/s", {"/x/d/fireline", "/x/c/fireline", "/x/k/fireline", "/x/s/fireline"}},
        {"rel/d",
         "",
         "rel/k",
         "/x/s",
         {"/home/p/.local/share/fireline", "/home/p/.config/fireline", "/home/p/.cache/fireline", "/x/s/fireline"}},
    };
    EnvVar home("HOME", "/home/p");
    for (const auto& c : cases) {
        EnvVar d("XDG_DATA_HOME", c.data), g("XDG_CONFIG_HOME", c.config), k("XDG_CACHE_HOME", c.cache),
            s("XDG_STATE_HOME", c.state);
        const auto got = PlayerFolders::from_environment();
        EXPECT_EQ(got.data, c.want.data);
        EXPECT_EQ(got.config, c.want.config);
        EXPECT_EQ(got.cache, c.want.cache);
        EXPECT_EQ(got.state, c.want.state);
    }
}

constexpr PlayerFile kFiles[] = {
    {"window.json", FolderKind::config},
    {"desktop/controls.json", FolderKind::config},
    {"Com*.png", FolderKind::cache},
    {"game.log", FolderKind::state},
};

struct OlderFolder : ::testing::Test {
    fs::path base;
    PlayerFolders f;
    void SetUp() override {
        base = fs::temp_directory_path() / ("fireline-folders-" + std::to_string(::getpid()));
        fs::remove_all(base);
        f = {base / "data", base / "config", base / "cache", base / "state"};
        // An older version's folder: its own files and the ones that move, in and beside a subfolder.
        write(f.data / "settings.db", "store");
        write(f.data / "desktop/profile.json", "{\"name\":\"p\"}");
        write(f.data / "window.json", "{\"width\":800}");
        write(f.data / "desktop/controls.json", "{\"fireToggle\":true}");
        write(f.data / "Com1.png", "picture one");
        write(f.data / "Com2.png", "picture two");
        write(f.data / "Com1.png.part", "half a download");
        write(f.data / "game.log", "old log\n");
    }
    void TearDown() override { fs::remove_all(base); }
};

TEST_F(OlderFolder, EveryFileMovesOnceAndTheDataStays) {
    const auto first = platform::move_older_layout(f, kFiles);
    EXPECT_EQ(first.moved.size(), 5u) << first.summary();
    EXPECT_TRUE(first.kept.empty()) << first.summary();
    const std::pair<fs::path, std::string> after[] = {
        {f.config / "window.json", "{\"width\":800}"},
        {f.config / "desktop/controls.json", "{\"fireToggle\":true}"},
        {f.cache / "Com1.png", "picture one"},
        {f.cache / "Com2.png", "picture two"},
        {f.state / "game.log", "old log\n"},
        {f.data / "settings.db", "store"},
        {f.data / "desktop/profile.json", "{\"name\":\"p\"}"},
        {f.data / "Com1.png.part", "half a download"},
    };
    for (const auto& [file, text] : after) EXPECT_EQ(read(file), text) << file;
    for (const char* gone : {"window.json", "desktop/controls.json", "Com1.png", "Com2.png", "game.log"})
        EXPECT_FALSE(fs::exists(f.data / gone)) << gone;
    EXPECT_NE(first.summary().find("window.json -> config"), std::string::npos) << first.summary();

    const auto second = platform::move_older_layout(f, kFiles);
    EXPECT_TRUE(second.moved.empty() && second.kept.empty());
    EXPECT_EQ(second.summary(), "") << "a second run moves nothing and says nothing";
}

TEST_F(OlderFolder, NothingIsLostWhereAFileCannotMove) {
    write(f.config / "window.json", "{\"width\":1600}");  // the new place has one already
    write(base / "outside.txt", "not ours");
    fs::remove(f.data / "Com2.png");
    fs::create_symlink(base / "outside.txt", f.data / "Com2.png");  // a link is never followed
    fs::create_directories(f.state);
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", f.config / "desktop");  // nor a way out of the new folder

    const auto r = platform::move_older_layout(f, kFiles);
    EXPECT_EQ(r.kept.size(), 3u) << r.summary();
    EXPECT_EQ(read(f.config / "window.json"), "{\"width\":1600}") << "the new one stays";
    EXPECT_EQ(read(f.data / "window.json"), "{\"width\":800}") << "and so does the old";
    EXPECT_TRUE(fs::is_symlink(f.data / "Com2.png"));
    EXPECT_FALSE(fs::exists(f.cache / "Com2.png"));
    EXPECT_EQ(read(base / "outside.txt"), "not ours");
    EXPECT_EQ(read(f.data / "desktop/controls.json"), "{\"fireToggle\":true}");
    EXPECT_TRUE(fs::is_empty(base / "elsewhere")) << "nothing was written through the link";
    EXPECT_EQ(read(f.cache / "Com1.png"), "picture one") << "the others still move";
    EXPECT_NE(r.summary().find("kept in the data folder"), std::string::npos) << r.summary();
}

TEST_F(OlderFolder, OneFolderForAllMovesNothing) {
    const auto r = platform::move_older_layout(PlayerFolders::one(f.data), kFiles);
    EXPECT_EQ(r.summary(), "");
    EXPECT_EQ(read(f.data / "window.json"), "{\"width\":800}");
}

}  // namespace
