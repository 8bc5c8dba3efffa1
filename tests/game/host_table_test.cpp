// The host table (platform/host/host_methods.h) against the game and its hosts: every host call in the game's
// sources is a row of the shape it is called in, the facade refuses anything else, every callback a row names is
// taken by the object the scenes give that name, and the recording host and the desktop host (which is also the
// browser's: main_web.cpp boots the same factory) answer every row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../fixtures/host/host_world.h"
#include "desktop_host/desktop_host.h"
#include "host_facade/HostActivity.h"
#include "platform/host/host_check.h"
#include "platform/host/host_methods.h"
#include "platform/registry.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path kSrc = fs::path(FIRELINE_FIXTURE_DIR) / ".." / ".." / "src";

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The top-level arguments of the call whose "(" is at open, as written; false when the text ends first.
bool call_args(const std::string& text, std::size_t open, std::vector<std::string>* args) {
    int depth = 0;
    std::string cur;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            cur += text.substr(start, i - start + 1);
            continue;
        }
        if (depth == 0 && (c == ',' || c == ')')) {
            const auto b = cur.find_first_not_of(" \t\n"), e = cur.find_last_not_of(" \t\n");
            args->push_back(b == std::string::npos ? "" : cur.substr(b, e - b + 1));
            cur.clear();
            if (c == ')') return true;
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        cur += c;
    }
    return false;
}

// Every way the game's code reaches its host: the facade, and the world's host itself (the runtime's sample).
struct CallForm {
    const char* text;       // up to the "("
    std::size_t method_at;  // which argument names the method
    bool asks;
};
constexpr CallForm kForms[] = {{"HostActivity::call(", 1, false},
                               {"HostActivity::call_bool(", 1, true},
                               {"host().call(", 0, false},
                               {"host().call_bool(", 0, true}};

TEST(HostTable, EveryHostCallInTheSourcesIsARowOfTheShapeItIsCalledIn) {
    std::set<std::string> called;
    for (auto& e : fs::recursive_directory_iterator(kSrc)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string rel = fs::relative(e.path(), kSrc).generic_string();
        if (rel.starts_with("host_facade/HostActivity.")) continue;  // the facade's own definitions
        const std::string text = read(e.path());
        for (const CallForm& f : kForms) {
            for (std::size_t at = text.find(f.text); at != std::string::npos; at = text.find(f.text, at + 1)) {
                const std::string where =
                    rel + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n'));
                std::vector<std::string> args;
                ASSERT_TRUE(call_args(text, at + std::string(f.text).size() - 1, &args)) << where;
                ASSERT_GT(args.size(), f.method_at) << where;
                const std::string& lit = args[f.method_at];
                // A name built at run time could be anything: the table can only hold names written out.
                ASSERT_TRUE(lit.size() >= 2 && lit.front() == '"' && lit.back() == '"' &&
                            lit.find('"', 1) == lit.size() - 1)
                    << where << ": name the host method with one string literal, not " << lit;
                const std::string name = lit.substr(1, lit.size() - 2);
                const bool with_arg = args.size() > f.method_at + 1;
                EXPECT_NO_THROW(host_method_for_call(name, with_arg, f.asks))
                    << where << ": " << name << " is not a row of the host table in this shape";
                called.insert(name);
            }
        }
    }
    EXPECT_TRUE(called.count("ShowRewardVide0") && called.count("HasCameraaPremission"))
        << "the scan no longer finds the game's host calls under " << kSrc;
}

TEST(HostTable, TheFacadeRefusesWhatTheTableLacksOnADeviceAndInTheEditor) {
    struct Case {
        const char* why;
        const char* method;
        bool with_arg, asks;
    };
    const Case cases[] = {
        {"not a row (the host's own spelling has a zero)", "ShowRewardVideo", true, false},
        {"a call answers nothing to ask", "Vibrate", false, true},
        {"a yes or no is asked, not called", "HasCameraaPremission", false, false},
        {"an argument to a row that takes none", "ShowExitPanel", true, false},
        {"no argument to a row that takes one", "ShowBanner", false, false},
    };
    for (bool on_device : {true, false}) {
        fixtures::HostWorld h("facade-" + std::to_string(on_device), on_device);
        for (const Case& c : cases) {
            auto call = [&] {
                if (c.asks) fireline::HostActivity::call_bool(*h.w, c.method);
                else if (c.with_arg) fireline::HostActivity::call(*h.w, c.method, "");
                else fireline::HostActivity::call(*h.w, c.method);
            };
            EXPECT_THROW(call(), HostError) << c.why << (on_device ? " on a device" : " in the editor");
        }
        EXPECT_TRUE(h.methods().empty()) << "a refused call reaches no host";
    }
}

TEST(HostTable, EveryCallbackOfARowIsTakenByTheSceneObjectOfThatName) {
    // Object name -> the component classes it carries, over both scenes.
    std::map<std::string, std::vector<std::string>> carried;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
        for (const auto& o : objects) {
            auto& types = carried[o.value("name", std::string())];
            for (const auto& c : o.value("components", nlohmann::json::array())) types.push_back(c.value("type", ""));
            walk(o.value("children", nlohmann::json::array()));
        }
    };
    for (const char* scene : {"main", "loading"})
        walk(nlohmann::json::parse(read(fs::path(FIRELINE_CONTENT_DIR) / "scenes" / (std::string(scene) + ".json")))
                 .at("objects"));

    std::vector<std::pair<std::string, HostCallback>> all;
    for (const HostMethod& m : host_methods())
        for (const HostCallback& c : m.callbacks) all.emplace_back(m.name, c);
    for (const HostCallback& c : host_unasked_callbacks()) all.emplace_back("(unasked)", c);
    for (const auto& [row, c] : all) {
        bool taken = false;
        for (const std::string& type : carried[c.object]) {
            const ClassInfo* info = registry().find(type);
            taken = taken || (info && info->method(c.method));
        }
        EXPECT_TRUE(taken) << row << ": no object \"" << c.object << "\" in the scenes takes " << c.method;
    }
}

TEST(HostTable, TheRecordingHostAnswersEveryRow) {
    fixtures::HostWorld h("table-recording");
    const auto problems = check_host(*h.w, *h.host);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// The browser build compiles this same host and boots it through the same factory, so this holds it too.
TEST(HostTable, TheDesktopAndBrowserHostAnswersEveryRowWithTheCallbacksItLists) {
    fixtures::HostWorld h("table-desktop", false);
    auto host = fireline::desktop_host_factory(fireline::desktop_host_options(FIRELINE_CONTENT_DIR, "Tester"))(*h.w);
    ASSERT_TRUE(host);
    const auto problems = check_host(*h.w, *host, {{"SetIconPath", (h.dir / "UserIcon").string()}});
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    for (const HostMethod& m : host_methods()) EXPECT_TRUE(fireline::DesktopHost::methods().count(m.name)) << m.name;
}

// A host that breaks the table in one way; the check must say so.
class BrokenHost final : public Host {
public:
    enum class Fault { skips_flash, posts_a_stranger, takes_any_name, throws_plainly };
    BrokenHost(World& w, Fault f) : w_(w), fault_(f) {}
    bool on_device() const override { return true; }
    void call(const std::string& m) override { run(m); }
    void call(const std::string& m, const std::string&) override { run(m); }
    bool call_bool(const std::string& m) override {
        run(m);
        return false;
    }

private:
    void run(const std::string& m) {
        if (fault_ == Fault::takes_any_name) return;
        if (!host_method(m) || (fault_ == Fault::skips_flash && m == "Flash"))
            throw UnknownHostMethod("no method " + m);
        if (fault_ == Fault::posts_a_stranger && m == "HaveWW") w_.post_callback("Ads", "VideoEndedGood");
        if (fault_ == Fault::throws_plainly && m == "AddScore") throw std::out_of_range("stoi");
    }
    World& w_;
    Fault fault_;
};

TEST(HostTable, TheCheckNamesEveryWayAHostBreaksTheTable) {
    using F = BrokenHost::Fault;
    const std::pair<F, const char*> cases[] = {
        {F::skips_flash, "Flash: not answered"},
        {F::posts_a_stranger, "HaveWW: posted Ads.VideoEndedGood, which its row does not list"},
        {F::takes_any_name, "call NoSuchHostMethod: not refused"},
        {F::throws_plainly, "AddScore: failed with an error that is not a HostError"},
    };
    for (const auto& [fault, says] : cases) {
        fixtures::HostWorld h("table-broken", false);
        BrokenHost host(*h.w, fault);
        const auto problems = check_host(*h.w, host);
        ASSERT_EQ(problems.size(), fault == F::takes_any_name ? 3u : 1u) << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(says), std::string::npos) << problems[0];
    }
}

}  // namespace

namespace {

// A porter reads the rows in docs/new-host.md; a row or callback added to the table is added there too.
TEST(HostTable, ThePortersGuideListsEveryRowAndCallback) {
    const std::string doc = read(kSrc / ".." / "docs" / "new-host.md");
    ASSERT_FALSE(doc.empty());
    auto says = [&](const HostCallback& c) { return "\"" + c.object + "\" `" + c.method + "`"; };
    for (const HostMethod& m : host_methods()) {
        EXPECT_NE(doc.find("| \"" + m.name + "\""), std::string::npos) << m.name;
        for (const HostCallback& c : m.callbacks) EXPECT_NE(doc.find(says(c)), std::string::npos) << says(c);
    }
    for (const HostCallback& c : host_unasked_callbacks()) EXPECT_NE(doc.find(says(c)), std::string::npos) << says(c);
}

}  // namespace
