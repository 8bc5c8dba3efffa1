// The command line refuses a value it cannot use with one clear line and exit code 2, and nothing is run or
// written: each case runs the real fireline binary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;  // the exit code, or -1 when the run ended by a signal
    std::string out;
};

// Runs fireline with args (stdout and stderr together), bounded so a run that reads forever fails instead.
Outcome fireline(const std::vector<std::string>& args, const fs::path& out_file) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        alarm(60);
#ifndef FIRELINE_SANITIZED  // the sanitizers reserve far more address space than they use
        const rlimit cap{2ul << 30, 2ul << 30};
        setrlimit(RLIMIT_AS, &cap);
#endif
        std::vector<char*> argv;
        const std::string bin = FIRELINE_BINARY_DIR "/fireline";
        argv.push_back(const_cast<char*>(bin.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out_file);
    std::stringstream ss;
    ss << in.rdbuf();
    r.out = ss.str();
    return r;
}

// The options that take a value, each of which may also be written --name=value.
const std::vector<std::string> kValueOptions = {"--scenario",    "--data-dir",   "--content-dir", "--profile",
                                                "--banner-feed", "--screenshot", "--frames",      "--screen",
                                                "--language",    "--board"};

// The same line with every option that has its value after it written as --name=value.
std::vector<std::string> joined(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool takes = std::find(kValueOptions.begin(), kValueOptions.end(), args[i]) != kValueOptions.end();
        if (takes && i + 1 < args.size()) {
            out.push_back(args[i] + "=" + args[i + 1]);
            ++i;
        } else {
            out.push_back(args[i]);
        }
    }
    return out;
}

struct CommandLineTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "fireline-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(CommandLineTest, AValueThatCannotBeUsedIsRefusedWithExitCode2) {
    const std::string quits = FIRELINE_FIXTURE_DIR "/cli/ends_with_quit.scn";
    std::ofstream(dir / "picture.png") << "an old picture";
    fs::create_symlink(dir / "picture.png", dir / "link.png");
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    fs::create_directories(dir / "scripts");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"screen-width-wraps", {"--headless", "--screen", "4294967297x1"}, "--screen wants WxH"},
        {"screen-height-wraps", {"--headless", "--screen", "1x18446744073709551617"}, "--screen wants WxH"},
        {"scenario-folder", {"--headless", "--scenario", (dir / "scripts").string()}, "is a folder"},
        {"scenario-root", {"--headless", "--scenario", "/"}, "is a folder"},
        {"scenario-endless", {"--headless", "--scenario", "/dev/zero"}, "longer than"},
        {"data-dir-empty", {"--headless", "--data-dir", "", "--scenario", quits}, "--data-dir wants a path"},
        {"content-dir-empty", {"--headless", "--content-dir", "", "--scenario", quits}, "--content-dir wants a path"},
        {"scenario-empty", {"--headless", "--scenario", ""}, "--scenario wants a path"},
        {"screenshot-link", {"--screenshot", (dir / "link.png").string(), "--frames", "1"}, "not a regular file"},
        {"screenshot-pipe", {"--screenshot", (dir / "pipe.png").string(), "--frames", "1"}, "not a regular file"},
        {"screenshot-folder", {"--screenshot", (dir / "scripts").string(), "--frames", "1"}, "not a regular file"},
        {"screen-words", {"--headless", "--screen", "12by7"}, "--screen wants WxH"},
        {"profile-blank", {"--headless", "--profile", "   "}, "--profile wants a name"},
        {"frames-none", {"--headless", "--frames", "0"}, "--frames wants a count"},
        {"feed-scheme", {"--headless", "--banner-feed", "file:///srv/feed"}, "a feed is an http or https"},
        {"feed-slash", {"--headless", "--banner-feed", "http://127.0.0.1:8765/"}, "ends without"},
        {"value-missing", {"--headless", "--scenario"}, "--scenario needs a value"},
        {"flag-with-value", {"--headless=yes"}, "unknown argument '--headless=yes'"},
        {"unknown-with-value", {"--fast=1"}, "unknown argument '--fast=1'"},
    };
    // Both spellings of every case: --name value and --name=value meet the same checks.
    for (const Case& c : cases) {
        for (const auto& args : {c.args, joined(c.args)}) {
            std::string line;
            for (const auto& a : args) line += " " + a;
            SCOPED_TRACE(std::string(c.name) + ":" + line);
            const Outcome r = fireline(args, dir / "out.txt");
            EXPECT_EQ(r.code, 2) << r.out.substr(0, 2000);
            EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 2000);
            EXPECT_LT(r.out.size(), 1000u) << "one clear line, not a run";
        }
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.png"));
    std::ifstream old(dir / "picture.png");
    std::string text;
    std::getline(old, text);
    EXPECT_EQ(text, "an old picture");
}

// Written --name=value, every option that takes a value is taken as written the other way.
TEST_F(CommandLineTest, EveryValueOptionIsTakenWithAnEqualsSign) {
    const std::string quits = FIRELINE_FIXTURE_DIR "/cli/ends_with_quit.scn";
    const Outcome r =
        fireline({"--headless", "--screen=64x48", "--scenario=" + quits, "--data-dir=" + (dir / "d").string(),
                  "--profile=a=b", "--content-dir=" FIRELINE_BINARY_DIR "/share/fireline",
                  "--banner-feed=http://127.0.0.1:9", "--frames=5", "--language=de", "--board=http://127.0.0.1:9"},
                 dir / "out.txt");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "d" / "fireline.log")) << "--data-dir=DIR is the data folder";
#ifdef FIRELINE_HAS_SDL
    const Outcome shot =
        fireline({"--screenshot=" + (dir / "shot.png").string(), "--frames=1", "--screen=64x48"}, dir / "out.txt");
    EXPECT_EQ(shot.code, 0) << shot.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "shot.png"));
#endif
    // Every option the help names with a value is in the table above: a new one needs a line there.
    const Outcome help = fireline({"--help"}, dir / "out.txt");
    std::istringstream lines(help.out);
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("  --", 0) != 0) continue;
        const std::string name = l.substr(2, l.find(' ', 2) - 2);
        const bool has_value =
            l.size() > 2 + name.size() + 1 && std::isupper(static_cast<unsigned char>(l[2 + name.size() + 1]));
        const bool listed = std::find(kValueOptions.begin(), kValueOptions.end(), name) != kValueOptions.end();
        EXPECT_EQ(has_value, listed) << l;
    }
}

// What the checks let through still runs: a new picture and one replacing a picture.
TEST_F(CommandLineTest, AScreenshotWritesANewFileOrReplacesAFile) {
    const Outcome first =
        fireline({"--headless", "--screen", "64x48", "--scenario", FIRELINE_FIXTURE_DIR "/cli/ends_with_quit.scn"},
                 dir / "out.txt");
    EXPECT_EQ(first.code, 0) << first.out;
#ifdef FIRELINE_HAS_SDL
    for (int i = 0; i < 2; ++i) {
        const Outcome r = fireline({"--screenshot", (dir / "shot.png").string(), "--frames", "1", "--screen", "64x48"},
                                   dir / "out.txt");
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "shot.png")));
    }
#endif
}

}  // namespace
