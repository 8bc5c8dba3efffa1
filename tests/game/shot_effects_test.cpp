// The per-shot effects (lifetime count, "Vibrate", "Flash"), their failures caught by both triggers, the
// flashlight switch with its camera-permission flow, and the start-up object that holds the count.

#include <optional>

#include <gtest/gtest.h>

#include <set>

#include "../fixtures/weapons/mech1/stage.h"
#include "app/_initScript_globalVar.h"
#include "app/start_init.h"
#include "platform/store/settings_store.h"
#include "settings/save_load_GlobalSettings.h"
#include "weapons/mg/kalasLock.h"
#include "weapons/mg/mg_clip_script.h"
#include "weapons/mg/mg_gatlingtrigger.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/mg/mg_mguntrigger.h"
#include "weapons/mg/mg_swipeHoriz.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace {

using namespace platform;
using namespace fireline;

// A world with the menu controller (and its two flashlight check marks) and the start-up object.
struct MenuWorld {
    World w;
    // Borrowed from the world, which owns the host. It stays null when the world stands for the
    // editor, so check it before use.
    RecordingHost* host = nullptr;
    start_init* menu = nullptr;
    _initScript_globalVar* startup = nullptr;
    GameObject *check1 = nullptr, *check2 = nullptr;

    explicit MenuWorld(bool on_device = true, std::optional<int> stored_flash = std::nullopt) {
        if (on_device) {
            auto h = std::make_unique<RecordingHost>(&w.time().frame);
            // The pointer is taken before the move, since h is empty afterwards.
            host = h.get();
            w.set_host(std::move(h));
        }
        // Stored before the menu controller exists, so that the value is already there when the
        // controller starts.
        if (stored_flash) w.store().set_int("FlashUkljucen", *stored_flash);
        w.create_scene("test");
        check1 = w.create_object("check1");
        check2 = w.create_object("check2");
        GameObject* m = w.create_object("menu");
        // The object stays inactive until both check marks are set, so the controller does not
        // start with null marks.
        m->set_active(false);
        menu = m->add<start_init>();
        menu->check1 = check1;
        menu->check2 = check2;
        m->set_active(true);
        // The object's name matters: the tests post the host's answer to "startup" by name.
        startup = w.create_object("startup")->add<_initScript_globalVar>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }
    void set_checks(bool on) {
        check1->set_active(on);
        check2->set_active(on);
    }
    bool checks_on() const { return check1->active_self() && check2->active_self(); }
    // Not the opposite of checks_on(): with one mark on and the other off, both return false.
    bool checks_off() const { return !check1->active_self() && !check2->active_self(); }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        // The menu controller's own start-up traffic (banner, sign-in) is not what these tests look at.
        static const std::set<std::string> menu_own = {"ShowBanner", "LogIn", "ShowInterstitial", "HaveWW"};
        // Without a host the list is simply empty, so editor cases can be compared in the same way
        // as device cases.
        if (host)
            for (const auto& c : host->calls())
                if (!menu_own.count(c.method)) out.push_back(c.method);
        return out;
    }
    bool logged(const std::string& text) {
        for (const auto& l : w.log().lines())
            if (l.text == text) return true;
        return false;
    }
    // What a trigger does: run the effects and ignore whatever fails in them.
    bool shot_effects() {
        // Returns true when something was thrown. The type does not matter here, only that the
        // effects were cut short.
        try {
            _initScript_globalVar::a_PucajnEfekti(w);
            return false;
        } catch (...) {
            return true;
        }
    }
};

TEST(ShotEffects, CountVibrateAndFlashByTheSwitches) {
    struct Case {
        const char* what;
        bool device;
        std::vector<bool> switches;  // empty: the settings panel never loaded them
        int flash;
        bool menu, vibrate_fails;
        std::vector<std::string> calls;
        bool a_flash, failed;
    };
    // The rows follow the order of the effects: count, vibration, flash. An error ends the chain
    // at that point, so a failing vibration means no flash, a missing menu controller fails only
    // after the vibration, and unloaded switches fail before any host call.
    const Case cases[] = {
        {"vibration only", true, {true}, 0, true, false, {"Vibrate"}, false, false},
        {"flashlight only", true, {false}, 1, true, false, {"Flash"}, true, false},
        {"both", true, {true}, 1, true, false, {"Vibrate", "Flash"}, true, false},
        {"flashlight switch at a value other than 1", true, {true}, 7, true, false, {"Vibrate"}, false, false},
        {"in the editor no host method is called", false, {true}, 1, true, false, {}, true, false},
        {"failing vibration leaves the flash out", true, {true}, 1, true, true, {"Vibrate"}, false, true},
        {"no menu controller", true, {true}, 1, false, false, {"Vibrate"}, false, true},
        {"switches not loaded yet", true, {}, 1, true, false, {}, false, true},
    };
    for (const Case& c : cases) {
        MenuWorld m(c.device);
        save_load_GlobalSettings::checkKontrole_b = c.switches;
        m.menu->FlashTurnedOn = c.flash;
        if (!c.menu) m.w.destroy(&m.menu->object());
        // Only a device row may ask for this, because the host is null in the editor.
        if (c.vibrate_fails) m.host->fail("Vibrate");
        // The frame lets the destruction of the menu object finish before the effects look for it.
        m.frames(1);
        const int before = _initScript_globalVar::ukupno_metaka;
        EXPECT_EQ(m.shot_effects(), c.failed) << c.what;
        // The count goes up even in the failing rows, so it must be raised before anything that
        // can throw.
        EXPECT_EQ(_initScript_globalVar::ukupno_metaka, before + 1) << c.what << ": the shot is always counted";
        // The host records a call even when it is set to fail, which is why the failing vibration
        // is still listed.
        EXPECT_EQ(m.calls(), c.calls) << c.what;
        if (m.host) {
            for (const auto& call : m.host->calls())
                if (call.method != "ShowBanner") {
                    EXPECT_EQ(call.arg, std::optional<std::string>("")) << c.what;
                }
        }
        // The log line shows that the flash was reached, also in the editor where no host call can
        // prove it.
        EXPECT_EQ(m.logged("a_Flash"), c.a_flash) << c.what;
    }
}

TEST(ShotEffects, FailureInsideTheEffectsNeverStopsAShot) {
    for (const char* gun : {"mgun", "belt"}) {
        mech1::Stage s;
        GameObject* menu = s.w->create_object("menu");
        menu->add<start_init>()->FlashTurnedOn = 1;
        save_load_GlobalSettings::checkKontrole_b = {true};
        s.host->fail("Vibrate");
        GameObject* g = s.weapon(gun);
        s.frames();
        // From here to the automatic flag, the class-wide state a shot needs is set by hand:
        // rounds, a reloaded gun, the clip in, the lock off. This skips the gestures that would
        // normally lead there.
        mg_bulletsNo::Bullets = 30;
        mg_gizmo::OnceReloaded = mg_clip_script::clip = true;
        mg_swipeHoriz::locked = false;
        mg_swipeHoriz::auto_ = true;
        // Drops what the start-up called, so the counts below belong to the shot.
        s.host->clear_calls();
        GameObject* trigger = g->child("trigger_pivot/trigger");
        // Calls the trigger's shot method by name, without a press and without waiting for the
        // firing interval.
        trigger->send("Pucaj");
        EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 1) << gun;
        EXPECT_EQ(mg_bulletsNo::Bullets, 29) << gun;
        EXPECT_EQ(s.host_calls("Vibrate"), 1) << gun;
        // The vibration comes first and throws, so the flash is not reached although its switch is
        // on.
        EXPECT_EQ(s.host_calls("Flash"), 0) << gun;
        s.seconds(0.1);
        EXPECT_EQ(s.emitted("Caure"), 1u) << gun << ": the shell still flies";
        // The next shot is not stuck behind the failed one.
        trigger->send("Pucaj");
        EXPECT_EQ(mg_bulletsNo::Bullets, 28) << gun;
        EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 2) << gun;
    }
}

TEST(FlashSwitch, CheckASecondAfterStartFollowsThePermission) {
    struct Case {
        const char* what;
        bool device;
        int stored;
        bool permission, checks_before;
        bool checks_after;
        int stored_after, flash_after;
    };
    const Case cases[] = {
        {"permission withdrawn outside the app", true, 1, false, true, false, 0, 0},
        {"on with permission", true, 1, true, false, true, 1, 1},
        {"off with permission", true, 0, true, true, false, 0, 0},
        {"odd stored value leaves marks on", true, 7, true, true, true, 7, 7},
        {"odd stored value leaves marks off", true, 7, true, false, false, 7, 7},
        {"editor: no permission known", false, 1, false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        MenuWorld m(c.device, c.stored);
        // The answer has to be in place before the check runs, about a second after the start.
        if (m.host) m.host->answer("HasCameraaPremission", c.permission);
        m.set_checks(c.checks_before);
        // 54 frames are 0.9 s and the 12 that follow make 1.1 s, so the check must fall between
        // the two, with room for rounding on either side.
        m.frames(54);
        EXPECT_TRUE(m.calls().empty()) << c.what << ": not before a second";
        m.frames(12);
        EXPECT_EQ(m.calls(), c.device ? std::vector<std::string>{"HasCameraaPremission"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(start_init::hasCameraPremission, c.permission) << c.what;
        // Stored 1 with permission turns the marks on and 0 turns them off, while 7 leaves them as
        // they were. Without permission they go off and a 0 is stored, whatever was there before.
        EXPECT_EQ(m.checks_on(), c.checks_after) << c.what;
        EXPECT_EQ(m.checks_off(), !c.checks_after) << c.what;
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(m.w.store().get_int("FlashUkljucen", -1), c.stored_after) << c.what;
        EXPECT_EQ(m.menu->FlashTurnedOn, c.flash_after) << c.what;
    }
}

TEST(FlashSwitch, PressWithoutPermissionAsksTheHostAndTheAnswerDecides) {
    struct Case {
        const char* answer;
        bool on;
    };
    // The answer arrives as text, and its letter case must not matter: "true" and "TRUE" both
    // grant.
    for (const Case c : {Case{"False", false}, Case{"true", true}, Case{"TRUE", true}}) {
        MenuWorld m;
        m.menu->AskForCameraPremission();
        EXPECT_EQ(m.calls(), std::vector<std::string>{"RequestCameraPremission"}) << c.answer;
        EXPECT_TRUE(m.checks_on()) << "nothing changes before the answer";
        m.w.post_callback("startup", "GivePremissionToCameraFromAS", Arg(std::string(c.answer)));
        // The posted answer is handled in the next frame. A single frame also keeps the test clear
        // of the permission check that comes a second after the start.
        m.frames(1);
        EXPECT_EQ(start_init::hasCameraPremission, c.on) << c.answer;
        EXPECT_EQ(m.menu->FlashTurnedOn, c.on ? 1 : 0) << c.answer;
        // Refusing leaves the stored value as it was (never written); granting turns the pulse on at once.
        EXPECT_EQ(m.w.store().has("FlashUkljucen"), c.on) << c.answer;
        if (c.on) {
            EXPECT_EQ(m.w.store().get_int("FlashUkljucen"), 1);
            EXPECT_TRUE(m.checks_on());
        }
    }
}

TEST(FlashSwitch, PressWithPermissionToggles) {
    struct Case {
        int stored, after;
    };
    // Any value other than 1 counts as off, so the odd 7 is switched to 1 like a 0.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{7, 1}}) {
        MenuWorld m(true, c.stored);
        // Set directly, because no frame has run and the permission check is still to come.
        start_init::hasCameraPremission = true;
        m.menu->AskForCameraPremission();
        EXPECT_EQ(m.menu->FlashTurnedOn, c.after) << c.stored;
        EXPECT_EQ(m.w.store().get_int("FlashUkljucen"), c.after) << c.stored;
        EXPECT_EQ(m.checks_on(), c.after == 1) << c.stored;
        EXPECT_EQ(m.checks_off(), c.after == 0) << c.stored;
        // With the permission already known, the press must not ask the host again.
        EXPECT_TRUE(m.calls().empty()) << c.stored;
    }
}

TEST(FlashSwitch, FailingRequestOrEditorOrBadAnswerChangesNothing) {
    {
        // The failure must stay inside the press: an exception escaping from it would end this
        // test. Each block has its own world, gone before the next one begins, since the
        // permission flag is class-wide.
        MenuWorld m;
        m.host->fail("RequestCameraPremission");
        m.menu->AskForCameraPremission();
        EXPECT_FALSE(start_init::hasCameraPremission);
        EXPECT_FALSE(m.w.store().has("FlashUkljucen"));
    }
    {
        MenuWorld m(false);
        m.menu->AskForCameraPremission();
        EXPECT_FALSE(m.w.store().has("FlashUkljucen"));
        EXPECT_EQ(m.menu->FlashTurnedOn, 0);
    }
    {
        MenuWorld m;
        // Starting from true shows that an unreadable answer is not taken as a refusal; the flag
        // keeps its value and only a log line appears.
        start_init::hasCameraPremission = true;
        m.w.post_callback("startup", "GivePremissionToCameraFromAS", Arg(std::string("maybe")));
        m.frames(1);
        EXPECT_TRUE(start_init::hasCameraPremission);
        EXPECT_FALSE(m.w.store().has("FlashUkljucen"));
        EXPECT_TRUE(m.logged("GivePremissionToCameraFromAS: not a boolean: 'maybe'"));
    }
}

TEST(StartupObject, LoadsTheLifetimeCountAndOpensTheSettingsForASecond) {
    World w;
    // Written before the start-up object exists, because the count is loaded when that object
    // becomes active.
    w.store().set_int("ukupno_metaka", 41);
    w.create_scene("test");
    GameObject* s1 = w.create_object("settings1");
    GameObject* s2 = w.create_object("settings2");
    s1->set_active(false);
    s2->set_active(false);
    GameObject* o = w.create_object("startup");
    // Kept inactive until both settings objects are assigned, as activation uses them at once: the
    // checks right after it pass without a single frame.
    o->set_active(false);
    auto* first = o->add<_initScript_globalVar>();
    first->settings1 = s1;
    first->settings2 = s2;
    o->set_active(true);
    EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 41);
    EXPECT_TRUE(s1->active_self());
    EXPECT_FALSE(s2->active_self());
    // 66 frames are 1.1 s, enough for the one-second wait to end and the two settings objects to
    // swap.
    for (int i = 0; i < 66; ++i) w.step(1.0 / 60);
    EXPECT_FALSE(s1->active_self());
    EXPECT_TRUE(s2->active_self());

    // A second start-up object bows out and leaves the first one's values alone.
    _initScript_globalVar::ukupno_metaka = 50;
    s2->set_active(false);
    GameObject* o2 = w.create_object("startup2");
    o2->set_active(false);
    auto* second = o2->add<_initScript_globalVar>();
    // Given the same settings object, so that if the second one carried on with its start, s1
    // would be active again.
    second->settings1 = s1;
    o2->set_active(true);
    w.step(1.0 / 60);
    EXPECT_EQ(_initScript_globalVar::instance.get(), first);
    // Only the component is removed; the object that carried it is still there to be asked.
    EXPECT_EQ(o2->get<_initScript_globalVar>(), nullptr);
    EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 50);
    EXPECT_FALSE(s1->active_self());
}

}  // namespace
