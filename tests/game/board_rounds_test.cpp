// The rounds board on the desktop: the game sends the machine's lifetime count, and each profile is credited only
// with the rounds fired while it was signed in, played through the real main scene and the desktop host.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop_host/desktop_host.h"
#include "desktop_host/local_profile.h"
#include "platform/backend/headless/scenario.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"
#include "platform/session.h"
#include "platform/world.h"
#include "state/game_state.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Into the menu (which signs the profile in), then MG1 belted, cocked and on automatic.
const char* const kToMg1 = R"(host desktop
seed 3
boot
frames 100
tap Canvas/ContinueBtn
frames 3
seconds 1.1
expect-static LeaderBoard.Login true
message InitMenu/Panel_main-menu2 choose 5
frames 12
tap InitMain/MasterParent/mg1/cover_pivot/cover
tap InitMenuMain/panel_gun_menu/btn_gun_meny_4
frames 20
drag InitMain/MasterParent/mg1/rel_button_pivot/rel_button -180 0 12
frames 5
swipe InitMain/MasterParent/mg1/selector_pivot/lock/selector -80 0
)";
// Back to the menu, which sends the count, and out.
const char* const kBackAndQuit = R"(key back
frames 10
expect-object InitMenu /activeInHierarchy true
expect-no-errors
quit
)";

struct BoardRounds : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("fireline-rounds-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(data); }

    void play(const std::string& profile, const std::string& script) {
        std::ostringstream err;
        platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1280, 720}, err);
        runner.desktop_host = fireline::desktop_host_factory({profile, ""});
        ASSERT_EQ(runner.run_text(script), 0) << profile << ": " << err.str();
    }
    json profile() {
        platform::DataFolder folder(data);
        return json::parse(folder.read_text("desktop/profile.json").value_or("{}"), nullptr, false);
    }
    json scores() {
        platform::DataFolder folder(data);
        return json::parse(folder.read_text("desktop/scores.json").value_or("{}"), nullptr, false);
    }
};

TEST_F(BoardRounds, AProfileIsCreditedOnlyWithTheRoundsItFired) {
    play("alice", std::string("fresh\npref PrviPut string no\npref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12\n") +
                      kToMg1 + "hold InitMain/MasterParent/mg1/trigger_pivot/trigger 78\nframes 5\n" +
                      "expect-static _initScript_globalVar.ukupno_metaka 10\n" + kBackAndQuit);
    EXPECT_EQ(scores()["boards"]["0"], (json{{"alice", 10}})) << scores().dump();
    // bob opens a gun and fires nothing: the machine's count is still 10, and none of it is his.
    play("bob", std::string(kToMg1) + "expect-static _initScript_globalVar.ukupno_metaka 10\n" + kBackAndQuit);
    const json rows = scores()["boards"]["0"];
    EXPECT_EQ(rows["alice"], 10) << rows.dump();
    EXPECT_EQ(rows.value("bob", 0), 0) << rows.dump();
    EXPECT_EQ(scores()["seen"]["0"], 10);

    // Each profile's own rounds and time on the gun.
    const json guns = profile()["guns"];
    EXPECT_EQ(guns["alice"]["mg1"]["rounds"], 10) << guns.dump();
    EXPECT_EQ(guns["bob"]["mg1"]["rounds"], 0) << guns.dump();
    // The frames each script spends in the gun view, on real time: bob's are alice's without the hold and the frames
    // after it (85).
    EXPECT_NEAR(guns["alice"]["mg1"]["seconds"].get<double>(), 147 / 60.0, 1e-6) << guns.dump();
    EXPECT_NEAR(guns["bob"]["mg1"]["seconds"].get<double>(), 62 / 60.0, 1e-6) << guns.dump();
}

// Quitting from the gun view keeps the gun use of its last seconds (the host saves it as the launch ends).
TEST_F(BoardRounds, QuittingFromTheGunViewKeepsItsLastRoundsAndTime) {
    play("ana", std::string("fresh\npref PrviPut string no\npref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12\n") +
                    kToMg1 + "hold InitMain/MasterParent/mg1/trigger_pivot/trigger 78\nquit\n");
    EXPECT_EQ(profile()["guns"]["ana"]["mg1"]["rounds"], 10) << profile().dump();
    EXPECT_NEAR(profile()["guns"]["ana"]["mg1"]["seconds"].get<double>(), 140 / 60.0, 1e-6)
        << "every frame in the gun view, to the last: " << profile().dump();
}

// The game sends its count only while signed in: the host takes the count at a sign-out (the player's so far) and
// at a sign-in (what came between is nobody's).
TEST_F(BoardRounds, RoundsFiredSignedOutAreNobodys) {
    fs::remove_all(data);
    platform::Session s({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1280, 720, "main"});
    fireline::DesktopHost* host = nullptr;
    ASSERT_TRUE(s.boot([&](platform::World& w) {
        auto h = std::make_unique<fireline::DesktopHost>(w, fireline::DesktopHostOptions{"ana", ""});
        host = h.get();
        return h;
    }));
    for (int i = 0; i < 120; ++i) s.world().step(1.0 / 60);
    ASSERT_TRUE(host->profile().signed_in);
    fireline::state::_initScript_globalVar::ukupno_metaka = 30;
    host->call("LogOut", "");
    fireline::state::_initScript_globalVar::ukupno_metaka = 50;  // 20 fired signed out
    host->call("LogIn", "");
    host->call("AddScore", "55_0");
    s.quit();
    platform::Log log;
    platform::DataFolder folder(data);
    fireline::LocalBoard b(&folder, log);
    ASSERT_EQ(b.rows(0).size(), 1u);
    EXPECT_EQ(b.rows(0)[0].score, 35);
}

// The counts one board sees in turn, who is signed in for each ("" nobody), and the rows after.
TEST_F(BoardRounds, EachCountCreditsOnlyTheDifferenceToWhoeverIsSignedIn) {
    struct Send {
        const char* who;
        long long count;
    };
    struct Case {
        const char* what;
        std::vector<Send> sends;
        json rows;
    } cases[] = {
        {"a first count is all new", {{"ana", 40}}, {{"ana", 40}}},
        {"a second only adds what came since", {{"ana", 40}, {"ana", 55}}, {{"ana", 55}}},
        {"the same count twice adds nothing", {{"ana", 40}, {"bo", 40}}, {{"ana", 40}}},
        {"signed out, the rounds are nobody's", {{"ana", 40}, {"", 70}, {"bo", 75}}, {{"ana", 40}, {"bo", 5}}},
        {"a lower count started again: all of it is new", {{"ana", 40}, {"ana", 6}}, {{"ana", 46}}},
    };
    platform::Log log;
    for (const auto& c : cases) {
        fs::remove_all(data);
        platform::DataFolder folder(data);
        {
            fireline::LocalBoard b(&folder, log);
            for (const auto& s : c.sends) b.add_count(0, s.who, s.count);
        }
        fireline::LocalBoard again(&folder, log);  // what was kept
        json rows = json::object();
        for (const auto& r : again.rows(0)) rows[r.name] = r.score;
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(again.seen(0), c.sends.back().count) << c.what;
    }
}

// A damaged "guns" entry starts again from 0 with a warning; the rest of the profile, and the other guns, stay.
TEST_F(BoardRounds, ADamagedGunEntryLosesNothingElse) {
    platform::DataFolder folder(data);
    folder.make_dir("desktop");
    folder.write_text("desktop/profile.json", R"({"name":"ana","signedIn":true,"guidedGuns":{"ana":["mg1"]},
        "guns":{"ana":{"mg1":{"rounds":"ten","seconds":3},"pkm":{"rounds":4,"seconds":2.5},
                       "mg6":{"rounds":1,"seconds":-1},"../x":{"rounds":1,"seconds":1}},
                "\u0001":{"mg1":{"rounds":1,"seconds":1}}}})");
    platform::Log log;
    fireline::LocalProfile p(&folder, log);
    EXPECT_EQ(p.name, "ana");
    EXPECT_TRUE(p.signed_in);
    EXPECT_EQ(p.guided["ana"], (std::set<std::string>{"mg1"}));
    using Use = fireline::LocalProfile::GunUse;
    EXPECT_EQ(p.guns, (std::map<std::string, std::map<std::string, Use>>{{"ana", {{"pkm", Use{4, 2.5}}}}}));
    int warned = 0;
    for (const auto& l : log.lines())
        warned += l.level == platform::LogLevel::warning && l.text.find("\"guns\"") != std::string::npos;
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(p.save());
    fireline::LocalProfile again(&folder, log);
    EXPECT_EQ(again.guns, p.guns) << "what was kept is written back";
}

// The language chosen and the guns' use live side by side in profile.json: a file from before either reads without a
// warning, and saving one keeps the other.
TEST_F(BoardRounds, TheLanguageAndTheGunsKeepEachOther) {
    platform::DataFolder folder(data);
    folder.make_dir("desktop");
    using Use = fireline::LocalProfile::GunUse;
    const struct {
        const char* what;
        const char* file;
        std::string language;
        std::map<std::string, std::map<std::string, Use>> guns;
    } cases[] = {
        {"neither", R"({"name":"ana","signedIn":true})", "", {}},
        {"language only", R"({"name":"ana","signedIn":true,"language":"de"})", "de", {}},
        {"guns only",
         R"({"name":"ana","signedIn":true,"guns":{"ana":{"mg1":{"rounds":7,"seconds":1.5}}}})",
         "",
         {{"ana", {{"mg1", Use{7, 1.5}}}}}},
        {"both",
         R"({"name":"ana","language":"de","guns":{"ana":{"pkm":{"rounds":2,"seconds":4}}}})",
         "de",
         {{"ana", {{"pkm", Use{2, 4}}}}}},
    };
    for (const auto& c : cases) {
        folder.write_text("desktop/profile.json", c.file);
        platform::Log log;
        fireline::LocalProfile p(&folder, log);
        EXPECT_EQ(p.name, "ana") << c.what;
        EXPECT_EQ(p.language, c.language) << c.what;
        EXPECT_EQ(p.guns, c.guns) << c.what;
        for (const auto& l : log.lines()) EXPECT_NE(l.level, platform::LogLevel::warning) << c.what << ": " << l.text;
        // A choice of language and a gun's rounds, each saved through the same file.
        p.language = "en";
        p.guns["ana"]["mg6"] = Use{3, 2};
        EXPECT_TRUE(p.save()) << c.what;
        fireline::LocalProfile again(&folder, log);
        EXPECT_EQ(again.language, "en") << c.what;
        EXPECT_EQ(again.guns, p.guns) << c.what;
    }
}

TEST_F(BoardRounds, OldMachineWideTotalsAreKeptAndSaidOnce) {
    platform::DataFolder folder(data);
    folder.make_dir("desktop");
    folder.write_text("desktop/scores.json", R"({"boards":{"0":{"alice":10,"bob":10}}})");
    for (int launch = 0; launch < 2; ++launch) {
        platform::Log log;
        fireline::LocalBoard b(&folder, log);
        int said = 0;
        for (const auto& l : log.lines())
            said += l.text.find("so far were the whole machine's rounds") != std::string::npos;
        EXPECT_EQ(said, launch == 0 ? 1 : 0) << "launch " << launch;
        if (launch == 0) b.add_count(0, "bob", 12);  // two more rounds, bob's
    }
    platform::Log log;
    fireline::LocalBoard b(&folder, log);
    ASSERT_EQ(b.rows(0).size(), 2u);
    EXPECT_EQ(b.rows(0)[0].name, "bob");
    EXPECT_EQ(b.rows(0)[0].score, 12);
    EXPECT_EQ(b.rows(0)[1].score, 10) << "alice's old total is kept as it was";
}

}  // namespace
