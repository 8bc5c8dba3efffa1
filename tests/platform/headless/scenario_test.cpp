/*
 * Runs scenario scripts through the headless runner and checks exit codes, error texts and the
 * snapshots the scripts dump. Each runner gets a temporary folder with a tiny scene in it, and the
 * folder is removed when the runner goes. The exit codes tell the outcomes apart: 0 when the
 * script passes, 1 when an expectation fails, 2 when a line cannot be carried out. The last part
 * compares the README's command list with the runner's own command table, in both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "platform/backend/headless/scenario.h"
#include "platform/input/key_names.h"
#include "platform/wav/wav.h"

namespace {

using platform::ScenarioRunner;
namespace fs = std::filesystem;

// The members are initialised in the order they are declared, and runner needs both others: config
// reads dir, and error text goes to err. Keep runner last. The process id keeps test processes
// running side by side out of each other's folders; within one process the tag has to do that.
struct Runner {
    fs::path dir;
    std::ostringstream err;
    ScenarioRunner runner;
    explicit Runner(const std::string& tag)
        : dir(fs::temp_directory_path() / ("fireline-scn-" + tag + std::to_string(::getpid()))),
          runner(config(dir), err) {}
    ~Runner() {
        // The overload with an error code reports a failed removal instead of throwing, which in a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Static because it runs in the constructor's initialiser list, before runner exists. Besides
    // filling in the settings it writes the scene to disk; the temporary stream closes at the end
    // of its statement, so the file is complete before anything boots. The button starts inactive,
    // which the activation and expectation tests rely on.
    static platform::SessionConfig config(const fs::path& d) {
        fs::create_directories(d / "content/scenes");
        std::ofstream(d / "content/scenes/empty.json") << R"({"name": "empty", "objects": [
            {"name": "panel", "children": [{"name": "button", "active": false}]}]})";
        platform::SessionConfig c;
        c.content_dir = d / "content";
        c.data_dir = d / "data";
        c.first_scene = "empty";
        return c;
    }
};

// The double blank after "call" must not produce an empty word, and a backslash keeps a quote
// inside a quoted word. An unclosed quote is reported through the optional error string.
TEST(ScenarioSplit, BlanksSeparateAndQuotesGroup) {
    EXPECT_EQ(ScenarioRunner::split("call  a/b  Method \"two words\" x"),
              (std::vector<std::string>{"call", "a/b", "Method", "two words", "x"}));
    EXPECT_EQ(ScenarioRunner::split(R"(echo "say \"hi\"")"), (std::vector<std::string>{"echo", "say \"hi\""}));
    std::string error;
    ScenarioRunner::split("echo \"open", &error);
    EXPECT_FALSE(error.empty());
}

struct BadLine {
    const char* script;
    int line;
    const char* message_part;
};

class ScenarioErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScenarioErrors, StopWithTheLineAndExitCode2) {
    Runner r("err");
    const BadLine c = GetParam();
    EXPECT_EQ(r.runner.run_text(c.script), 2);
    const std::string err = r.err.str();
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the line's prefix.
    EXPECT_EQ(err.rfind("scenario:" + std::to_string(c.line) + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message_part), std::string::npos) << err;
}

// Wrong names must be errors in their own right. For "expect-host Vibrat 0" the misspelt method
// would have been called zero times, so a plain count would let the typing mistake pass.
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioErrors,
    ::testing::Values(BadLine{"boot\nfly away\n", 2, "unknown command 'fly'"},
                      BadLine{"# comment\n\nframes 3\n", 3, "needs a booted game"},
                      BadLine{"boot\nframes lots\n", 2, "whole number"},
                      BadLine{"boot\ntap nowhere\n", 2, "no object 'nowhere'"},
                      BadLine{"boot\ncall panel NoSuchMethod\n", 2, "has no method NoSuchMethod"},
                      BadLine{"boot\nmessage @1,2 Hit\n", 2, "not a screen point"},
                      BadLine{"date 2024-02-30\n", 1, "bad date"}, BadLine{"boot\nscreen 800 600\n", 2, "before boot"},
                      BadLine{"pref k colour red\n", 1, "pref type"},
                      BadLine{"boot\nhold panel\n", 2, "usage: hold TARGET N"},
                      BadLine{"boot\necho \"unclosed\n", 2, "unterminated quote"},
                      BadLine{"banner-feed file:///etc\n", 1, "http or https"},
                      BadLine{"banner-feed http://127.0.0.1:8765/\n", 1, "without \"/\""},
                      BadLine{"boot\nbanner-feed http://127.0.0.1:8765\n", 2, "before boot"},
                      BadLine{"boot\nkey Q\n", 2, "no key or controller button is called Q"},
                      BadLine{"boot\nkeydown pad_b\n", 2, "no key or controller button is called pad_b"},
                      BadLine{"fail ShowRewardVideo\n", 1, "the host has no method ShowRewardVideo"},
                      BadLine{"answer Vibrate true\n", 1, "host method Vibrate answers nothing"},
                      BadLine{"boot\nexpect-host Vibrat 0\n", 2, "the host has no method Vibrat"}));

// A script plays as a keyboard or controller player does: every bindable key and every button goes down and up.
TEST(Scenario, KeyCommandsTakeEveryBindableKeyAndControllerButton) {
    Runner r("keys");
    std::string script = "boot\n";
    std::vector<std::string> names = platform::keyboard_key_names();
    // pad_button_names() is called once for each end of the range, so it has to return a reference
    // to one and the same container; two temporaries would give iterators that do not belong
    // together.
    names.insert(names.end(), platform::pad_button_names().begin(), platform::pad_button_names().end());
    names.push_back("back");
    // Each name is released before the next one is pressed, so no key stays held while another is
    // tried.
    for (const std::string& n : names) script += "keydown " + n + "\nkeyup " + n + "\nkey " + n + "\n";
    EXPECT_EQ(r.runner.run_text(script), 0) << r.err.str();
}

// A line of nothing but white space is blank, whichever white space it is (a file saved with \r\r\n endings,
// a stray form feed); the words of every line, blank or not, are all a command reads.
TEST(Scenario, ALineOfAnyWhiteSpaceAloneIsBlank) {
    struct Case {
        const char* name;
        const char* blank;
    } cases[] = {{"cr", "\r"}, {"cr-cr", "\r\r"},      {"vt", "\v"},
                 {"ff", "\f"}, {"mixed", " \t\v\f\r"}, {"crlf-doubled", "\r\r\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runner r(std::string("blank-") + c.name);
        const std::string b = c.blank;
        // The blank text stands first, in the middle, before a \r\n ending, and last with no
        // newline at all. The \r after "frames 2" must not stick to the number either. A blank
        // line taken for a command would give exit code 2.
        EXPECT_EQ(r.runner.run_text(b + "\nboot\n" + b + "\nframes 2\r\n" + b + "\r\nexpect /frame 2\n" + b), 0)
            << r.err.str();
    }
}

TEST(Scenario, ExpectationsPassAndFailWithExitCode1) {
    Runner r("exp");
    EXPECT_EQ(r.runner.run_text("boot\nframes 2\nexpect /frame 2\nexpect /scene \"empty\"\n"
                                "expect-object panel/button /active false\npref k int 5\nexpect-pref k 5\n"),
              0)
        << r.err.str();
    // The first runner is still alive and shares the process id, so the other tag is what gives
    // this one a folder of its own.
    Runner r2("exp2");
    EXPECT_EQ(r2.runner.run_text("boot\nframes 2\nexpect /frame 3\n"), 1);
    EXPECT_NE(r2.err.str().find("scenario:3: expected /frame to be 3, got 2"), std::string::npos) << r2.err.str();
}

TEST(Scenario, PrefsSurviveQuitAndFreshEmptiesTheFolder) {
    Runner r("prefs");
    // One value is written before the first boot and one while the game runs. Both are read back
    // after quitting and booting again, so they must have come from the data folder; after "fresh"
    // the first is gone.
    EXPECT_EQ(r.runner.run_text("pref before int 1\nboot\npref during string x\nquit\nboot\n"
                                "expect-pref before 1\nexpect-pref during \"x\"\nfresh\nexpect-pref before absent\n"),
              0)
        << r.err.str();
}

TEST(Scenario, ActivateFindsInactiveObjects) {
    Runner r("act");
    // The button is inactive at the start, so "activate" has to find it all the same. Deactivating
    // only the panel then turns the button's activeInHierarchy false, as that value depends on the
    // parents too.
    EXPECT_EQ(r.runner.run_text("boot\nactivate panel/button\nexpect-object button /activeInHierarchy true\n"
                                "deactivate panel\nexpect-object panel/button /activeInHierarchy false\n"),
              0)
        << r.err.str();
}

// Full-automatic fire for hours must not grow memory: every start is counted exactly, the snapshot lists only
// the latest.
TEST(Scenario, SoundStartsAreCountedExactlyAndSnapshotsListOnlyTheLatest) {
    Runner r("snd");
    const fs::path content = r.dir / "content";
    // Replaces the scene that the constructor wrote. This has to come before the script, whose
    // "boot" loads it.
    std::ofstream(content / "scenes/empty.json") << R"({"name": "empty", "objects": [
        {"name": "gun", "components": [{"type": "AudioSource"}]}]})";
    platform::Sound shot;
    shot.sample_rate = 8000;
    // 80 samples at 8000 Hz make a clip of 10 ms.
    shot.samples.assign(80, 0.25f);
    const auto wav = platform::encode_wav16(shot);
    fs::create_directories(content / "sfx");
    std::ofstream(content / "sfx/shot.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));

    constexpr int kShots = 3000;
    std::string script = "boot\nframes 1\n";
    // No "frames" command stands between the calls, so all 3000 starts come without the script
    // advancing the game.
    for (int i = 0; i < kShots; ++i) script += "call gun PlayOneShot sfx/shot\n";
    const fs::path dump = r.dir / "snapshot.json";
    script += "expect-sound sfx/shot " + std::to_string(kShots) + "\ndump " + dump.string() + "\n";
    // An assertion, since the dump read below exists only if the script got to its end.
    ASSERT_EQ(r.runner.run_text(script), 0) << r.err.str();

    std::ifstream in(dump);
    const auto snap = nlohmann::json::parse(in);
    EXPECT_EQ(snap["soundCounts"]["sfx/shot"], kShots);
    ASSERT_FALSE(snap["sounds"].empty());
    // The exact bound is left open; the test asks only that the list is shorter than the number of
    // starts and that it ends with a shot from the gun.
    EXPECT_LT(snap["sounds"].size(), static_cast<std::size_t>(kShots)) << "the list is bounded";
    EXPECT_EQ(snap["sounds"].back()["clip"], "sfx/shot");
    EXPECT_EQ(snap["sounds"].back()["object"], "gun");
}

// Text from outside (a server's banner title, a stored name) may be any bytes: a snapshot still writes, with
// each invalid UTF-8 sequence as U+FFFD and the valid text around it as it was.
TEST(Scenario, SnapshotsWriteTextThatIsNotUtf8) {
    // The bytes FF and FE never occur in UTF-8. E2 82 is the beginning of a three-byte sequence
    // that the following blank cuts short.
    struct Case {
        const char* name;
        const char* setup;
        const char* where;  // the part of the snapshot that holds it
    } cases[] = {{"log", "echo \"ok \xff\xfe ok\"\n", "/log"},
                 {"pref", "pref title string \"ok \xff\xfe ok\"\n", "/prefs"},
                 {"cut-sequence", "echo \"ok \xe2\x82 ok\"\n", "/log"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runner r(std::string("utf8-") + c.name);
        const fs::path dump = r.dir / "snapshot.json";
        ASSERT_EQ(r.runner.run_text(std::string("boot\n") + c.setup + "dump " + dump.string() + "\n"), 0)
            << r.err.str();
        std::ifstream in(dump);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, a parse failure comes back as a discarded value. The parser also
        // rejects invalid UTF-8, so a successful parse shows that the bad bytes were replaced.
        const auto snap = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(snap.is_discarded()) << "the snapshot is JSON";
        EXPECT_NE(text.str().find("ok \ufffd"), std::string::npos) << text.str().substr(0, 400);
        // An expectation that fails on such text says so with exit code 1, not a crash of the line.
        EXPECT_EQ(r.runner.run_text(std::string(c.setup) + "expect " + c.where + " 3\n"), 1) << r.err.str();
    }
}

}  // namespace

namespace {

// The README's scenario section from its command list on: every backticked span.
std::vector<std::string> readme_command_spans() {
    std::ifstream in(fs::path(FIRELINE_FIXTURE_DIR) / ".." / ".." / "README.md");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const auto section = text.find("## Running a scenario");
    // A missing heading or list gives an empty result, which the caller reports as a failure, so a
    // renamed section cannot make the comparison pass with nothing to compare.
    if (section == std::string::npos) return {};
    const auto start = text.find("Commands:", section);
    if (start == std::string::npos) return {};
    // The blank after ## matters: a "### " heading does not match, so subsections stay part of the
    // text.
    const auto end = text.find("\n## ", start + 1);
    text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Fenced blocks go first, because their backticks would upset the pairing below. A fence that
    // is never closed takes the rest of the text with it.
    for (std::size_t f; (f = text.find("```")) != std::string::npos;) {
        const auto close = text.find("```", f + 3);
        text.erase(f, close == std::string::npos ? std::string::npos : close + 3 - f);
    }
    std::vector<std::string> spans;
    for (std::size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
        const auto close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        std::string span = text.substr(open + 1, close - open - 1);
        // A span may be wrapped over two lines in the README, while the table's usage is compared
        // as one line.
        for (char& c : span)
            if (c == '\n') c = ' ';
        spans.push_back(span);
        // Moves on to the closing backtick, so that the next search starts behind it. In "`a` b
        // `c`" the spans are a and c; without this step the backtick after a would open a span " b
        // ".
        open = close;
    }
    return spans;
}

TEST(ScenarioCommands, TheReadmeListsEveryCommandAsTheTableHasIt) {
    const auto spans = readme_command_spans();
    ASSERT_FALSE(spans.empty()) << "no scenario section in the README";
    std::map<std::string, std::string> usage;
    for (const auto& c : ScenarioRunner::commands()) {
        // emplace reports false for a name that is already there, so a command entered twice in
        // the table fails here.
        EXPECT_TRUE(usage.emplace(std::string(c.name), std::string(c.usage)).second)
            << "twice in the table: " << c.name;
        EXPECT_TRUE(std::find(spans.begin(), spans.end(), std::string(c.usage)) != spans.end())
            << "the README does not list `" << c.usage << "`";
    }
    // A span with arguments that starts with a word reads as a command: it must be one, written as the table has it.
    for (const auto& span : spans) {
        const auto blank = span.find(' ');
        // A span of one word may be a key, a path or a value, so it is not held to be a command.
        if (blank == std::string::npos) continue;
        const std::string word = span.substr(0, blank);
        // Command names are made of lower-case letters and hyphens here. A span such as "TARGET N"
        // is passed over, while one starting with "hold" goes on to the lookup.
        if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos) continue;
        const auto it = usage.find(word);
        if (it == usage.end()) {
            ADD_FAILURE() << "the README lists `" << span << "`, which is no command";
            continue;
        }
        // The whole span must match, so an example with real arguments in backticks, such as "hold
        // panel 3" where the table has "hold TARGET N", fails too; inside a fenced block it would
        // be left out.
        EXPECT_EQ(span, it->second) << "the README and the table disagree on " << word;
    }
}

}  // namespace
