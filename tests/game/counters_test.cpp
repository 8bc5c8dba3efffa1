// The four ammunition counters: empty at start, the "left/capacity" label, decrements that stop at 0 and
// ignore unlimited ammunition, the chamber flag cleared at 0 and by the reset value, and a missing label.

#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/m60/reload_script_m60.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/shared/bulletSS.h"
#include "weapons/shared/bullets_m60.h"
#include "weapons/shared/bullets_vul.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/reload_script.h"

namespace {

using namespace platform;
using namespace fireline;

// Each row drives one counter class through the same tests. The pointers lead to static members
// that outlive any one World, so a test must set them itself or rely on the counter's start to put
// the count back to 0.
struct Family {
    const char* cls;
    int* bullets;
    int capacity;   // what the label shows after start
    bool* chamber;  // cleared at 0; nullptr: none
    int reset;      // set_bulets value that clears the chamber; 0: none
    int not_reset;  // a value that leaves it
};

const Family kFamilies[] = {
    {"mg_bulletsNo", &mg_bulletsNo::Bullets, 30, &mg_gizmo::OnceReloaded, 100, 30},
    {"bulletSS", &bulletSS::Bullets, 30, &reload_script::OnceReloaded, 30, 31},
    {"bullets_m60", &bullets_m60::Bullets, 100, &reload_script_m60::OnceReloaded, 100, 101},
    {"bullets_vul", &bullets_vul::Bullets, 50, nullptr, 0, 50},
};

// A scene with just one counter, already stepped one frame when the constructor returns, so the
// tests see it after start. The label stays null when it is left out.
struct CounterWorld {
    World w;
    Component* counter = nullptr;
    Text* label = nullptr;

    explicit CounterWorld(const Family& f, bool with_label = true) {
        w.create_scene("test");
        GameObject* gui = w.create_object("gui_bullets");
        counter = gui->add(f.cls);
        // Only this class takes its capacity from the component, so it must be set before the
        // first step; the 30 in its table row comes from here.
        if (auto* mg = dynamic_cast<mg_bulletsNo*>(counter)) mg->brojMetkova = 30;
        if (with_label) label = w.create_object("txt_bullets_num")->add<Text>();
        w.step(1.0 / 60);
    }
    // A false return fails the test with the method's name, so a misspelt method cannot pass as a
    // call that did nothing.
    void call(const char* m, int arg) { EXPECT_TRUE(counter->call(m, arg)) << m; }
    void call(const char* m) { EXPECT_TRUE(counter->call(m)) << m; }
    void frame() { w.step(1.0 / 60); }
};

TEST(Counters, StartEmptyAndShowLeftOverCapacity) {
    for (const Family& f : kFamilies) {
        CounterWorld c(f);
        EXPECT_EQ(*f.bullets, 0) << f.cls;
        EXPECT_EQ(c.label->text, "0/" + std::to_string(f.capacity)) << f.cls;
        c.call("set_bulets", f.capacity + 1);
        c.frame();
        EXPECT_EQ(c.label->text, std::to_string(f.capacity + 1) + "/" + std::to_string(f.capacity)) << f.cls;
        // Neither end of this walk is clamped to the capacity: with 30 the count goes 31, 30, 31,
        // 30. An increment that stopped at 30 would leave 29 on the label.
        c.call("dec_bulets");
        c.call("inc_bulets");
        c.call("dec_bulets");
        c.frame();
        EXPECT_EQ(c.label->text, std::to_string(f.capacity) + "/" + std::to_string(f.capacity)) << f.cls;
    }
}

// The label is compared before it is written: any count, however wide, and a text changed by anyone else
// still end up as "left/capacity" the next frame.
TEST(Counters, TheLabelIsRewrittenForEveryCountAndEveryOutsideChange) {
    const Family& f = kFamilies[2];
    CounterWorld c(f);
    // The extremes give the widest text, such as "-2147483648/100", and -1 shows that a count set
    // below zero is displayed as it is.
    for (int n : {std::numeric_limits<int>::min(), -1, 0, 7, 1000000, std::numeric_limits<int>::max()}) {
        c.call("set_bulets", n);
        c.frame();
        EXPECT_EQ(c.label->text, std::to_string(n) + "/" + std::to_string(f.capacity));
        c.label->set_text("x");
        c.frame();
        EXPECT_EQ(c.label->text, std::to_string(n) + "/" + std::to_string(f.capacity));
    }
}

TEST(Counters, DecrementStopsAtZeroAndIsIgnoredWithUnlimitedAmmunition) {
    for (const Family& f : kFamilies) {
        CounterWorld c(f);
        c.call("dec_bulets");
        EXPECT_EQ(*f.bullets, 0) << f.cls;
        c.call("set_bulets", 5);
        main_init::_unlimitAmmo = true;
        // Ten decrements would take 5 down to 0 if even half of them counted, so an unchanged 5
        // shows that all were ignored.
        for (int i = 0; i < 10; ++i) c.call("dec_bulets");
        EXPECT_EQ(*f.bullets, 5) << f.cls;
        // Setting the count still applies.
        c.call("set_bulets", 2);
        EXPECT_EQ(*f.bullets, 2) << f.cls;
        // The flag is static and would reach the next family and later tests. The checks above do
        // not abort, so this line runs even when one fails.
        main_init::_unlimitAmmo = false;
    }
}

TEST(Counters, ChamberFlagClearedAtZeroEveryFrameAndByTheResetValue) {
    for (const Family& f : kFamilies) {
        if (!f.chamber) continue;
        CounterWorld c(f);
        *f.chamber = true;
        c.frame();
        EXPECT_FALSE(*f.chamber) << f.cls << ": cocked with the count at 0 is undone on the next frame";

        // This moves the count off 0 before the flag is raised. No frame runs until the last
        // check, so only set_bulets can clear the flag here.
        c.call("set_bulets", f.not_reset);
        *f.chamber = true;
        c.call("set_bulets", f.not_reset);
        EXPECT_TRUE(*f.chamber) << f.cls << " set to " << f.not_reset;
        c.call("set_bulets", f.reset);
        EXPECT_FALSE(*f.chamber) << f.cls << " set to " << f.reset;
    }
}

TEST(Counters, MachineGunResetValueIsTheFixedHundredNotItsCapacity) {
    CounterWorld c(kFamilies[0]);
    struct Case {
        int set;
        bool cocked_after;
    };
    for (const Case k : {Case{100, false}, Case{101, true}, Case{30, true}, Case{31, true}}) {
        // Raised again for each case, since the case with 100 clears it and would otherwise decide
        // the result of the ones after it.
        mg_gizmo::OnceReloaded = true;
        c.call("set_bulets", k.set);
        EXPECT_EQ(mg_gizmo::OnceReloaded, k.cocked_after) << k.set;
    }
}

TEST(Counters, MachineGunCapacityFollowsTheTemplateEveryFrame) {
    CounterWorld c(kFamilies[0]);
    EXPECT_EQ(mg_bulletsNo::max_bullets, 30);
    // The cast holds because the first table row creates this class. One frame must update both
    // the static capacity and the label.
    static_cast<mg_bulletsNo*>(c.counter)->brojMetkova = 75;
    c.frame();
    EXPECT_EQ(mg_bulletsNo::max_bullets, 75);
    EXPECT_EQ(c.label->text, "0/75");
}

TEST(Counters, MissingLabelIsLoggedAndNothingElseBreaks) {
    for (const Family& f : kFamilies) {
        CounterWorld c(f, false);
        int errors = 0;
        for (const auto& l : c.w.log().lines())
            if (l.text == "Couldn't find an object with tag 'txt_bullets_num' . ") ++errors;
        // The constructor has already run the first frame, so the missing label has been reported
        // by now, and exactly once.
        EXPECT_EQ(errors, 1) << f.cls;
        c.call("set_bulets", 3);
        c.frame();
        c.call("dec_bulets");
        EXPECT_EQ(*f.bullets, 2) << f.cls;
    }
}

}  // namespace
