#pragma once
// The settings panel: loads the switches and the game-speed slider when it opens, saves and applies them when it
// closes, and runs the start-of-run bookkeeping (first-run weapon order, day count, available positions).

#include <vector>

#include "platform/registry.h"
#include "platform/ui/controls.h"

namespace fireline {

class save_load_GlobalSettings : public platform::Component {
public:
    std::vector<platform::Ref<platform::Toggle>> checkKontrole;
    platform::Ref<platform::Slider> slider;
    platform::Ref<platform::GameObject> _init_menu;
    platform::Ref<platform::GameObject> _init;

    static std::vector<bool> checkKontrole_b;
    static std::vector<int> vr_Oruzja;
    static int br_dostupnih_oruzja;

    static void describe(platform::Describe<save_load_GlobalSettings>& d);
    void on_enable() override;
    void on_disable() override;
    // Writes the switches and the slider as they stand into the store when they differ from it (closing the panel
    // does it too, and then also takes them as checkKontrole_b); true when it wrote. The browser calls it while the
    // panel is open, so a switch is kept at once: a phone may close the page without a word.
    bool store_switches();
    std::vector<bool> switches_now() const;

    // Class-wide; may run several times a run.
    static void cold_Init(platform::World& w);
    // Day number of a date: every year counts 365 days.
    static int day_number(int year, int day_of_year) { return year * 365 + day_of_year; }
};

class sli_slow_tools : public platform::Component {
public:
    static void describe(platform::Describe<sli_slow_tools>& d);
    void sli_calc_text(float flt);
};

}  // namespace fireline
