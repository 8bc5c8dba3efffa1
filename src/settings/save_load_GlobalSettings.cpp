/*
 * Moves the switches and the slider between the panel's controls and the settings store, with
 * checkKontrole_b as the shared copy that media_switch reads. Enabling the panel fills the copy
 * and the controls from the store, then runs cold_Init. Disabling it reads the controls back,
 * writes them if they differ and sends init_obj_after_settings to one active object. cold_Init
 * also looks after the stored weapon order and a daily step that counts days of use.
 */
#include "settings/save_load_GlobalSettings.h"

#include <cmath>

#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

std::vector<bool> save_load_GlobalSettings::checkKontrole_b;
std::vector<int> save_load_GlobalSettings::vr_Oruzja;
int save_load_GlobalSettings::br_dostupnih_oruzja = 10;

void save_load_GlobalSettings::describe(Describe<save_load_GlobalSettings>& d) {
    d.field("checkKontrole", &save_load_GlobalSettings::checkKontrole);
    d.field("slider", &save_load_GlobalSettings::slider);
    d.field("_init_menu", &save_load_GlobalSettings::_init_menu);
    d.field("_init", &save_load_GlobalSettings::_init);
    d.static_field("checkKontrole_b", &save_load_GlobalSettings::checkKontrole_b, std::vector<bool>{});
    d.static_field("vr_Oruzja", &save_load_GlobalSettings::vr_Oruzja, std::vector<int>{});
    d.static_field("br_dostupnih_oruzja", &save_load_GlobalSettings::br_dostupnih_oruzja, 10);
}
FIRELINE_COMPONENT(save_load_GlobalSettings)

void save_load_GlobalSettings::on_enable() {
    SettingsStore& st = world().store();
    const std::size_t n = checkKontrole.size();
    checkKontrole_b = st.get_bools("checkKontrole", std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i)
        if (checkKontrole[i]) checkKontrole[i]->set_is_on(i < checkKontrole_b.size() && checkKontrole_b[i]);
    if (slider) slider->set_value(st.get_float("slider", 100));
    cold_Init(world());
}

void save_load_GlobalSettings::on_disable() {
    // Refreshed before the message below goes out, so a receiver that reads checkKontrole_b finds
    // the switches as they were left.
    checkKontrole_b = switches_now();
    store_switches();
    // The menu is tested first.
    if (_init_menu && _init_menu->active_in_hierarchy()) _init_menu->send("init_obj_after_settings");
    else if (_init && _init->active_in_hierarchy()) _init->send("init_obj_after_settings");
}

std::vector<bool> save_load_GlobalSettings::switches_now() const {
    // Entries beyond the switches keep their values.
    std::vector<bool> now = checkKontrole_b;
    // With 3 known entries and 5 switches the list grows to 5; with 7 entries and 5 switches,
    // entries 5 and 6 pass through unchanged.
    if (now.size() < checkKontrole.size()) now.resize(checkKontrole.size(), false);
    for (std::size_t i = 0; i < checkKontrole.size(); ++i)
        if (checkKontrole[i]) now[i] = checkKontrole[i]->isOn;
    return now;
}

bool save_load_GlobalSettings::store_switches() {
    SettingsStore& st = world().store();
    const std::vector<bool> now = switches_now();
    // With no slider value stored, the fallback is one less than the current value, so the
    // comparison reports a change and the first save is written.
    const bool changed = st.get_bools("checkKontrole", {}) != now ||
                         (slider && st.get_float("slider", slider->value - 1) != slider->value);
    if (!changed) return false;
    st.set_bools("checkKontrole", now);
    if (slider) st.set_float("slider", slider->value);
    return true;
}

void save_load_GlobalSettings::cold_Init(World& w) {
    SettingsStore& st = w.store();
    br_dostupnih_oruzja = 12;

    if (st.get_string("PrviPut", "yes") == "yes") {
        st.set_string("PrviPut", "no");
        vr_Oruzja.assign(13, 0);
        // Each position starts as its own number. The swaps reach only the first five, so 5 to 12
        // stay in place.
        for (int i = 0; i < 13; ++i) vr_Oruzja[static_cast<std::size_t>(i)] = i;
        // Only the five free positions are shuffled: 100 random swaps within 0..4.
        for (int i = 0; i < 100; ++i) {
            const int a = w.random().range(0, 5);
            const int b = w.random().range(0, 5);
            std::swap(vr_Oruzja[static_cast<std::size_t>(a)], vr_Oruzja[static_cast<std::size_t>(b)]);
        }
        st.set_ints("vr_Oruzja", vr_Oruzja);
    }

    vr_Oruzja = st.get_ints("vr_Oruzja", std::vector<int>(13, 1));

    const LocalDateTime now = w.now();
    const int today = day_number(now.year, now.day_of_year);
    const int last = st.get_int("danzadnjegpokretanja", now.year * 365);
    // A second call on the same day, or one with the clock set back, ends here, so repeated calls
    // don't raise the day count.
    if (last >= today) return;

    st.set_int("danzadnjegpokretanja", today);
    const int age = st.get_int("starost_app", 0);
    st.set_int("starost_app", add_saturated(age, 1));
    // age is the count before today's increment: the first two counted days see 0 and 1 and stop,
    // the third sees 2 and goes on.
    if (age < 2) return;

    if (now.day_of_week != 3 && now.day_of_week != 6) return;  // Wednesday or Saturday
    br_dostupnih_oruzja += 1;
    if (br_dostupnih_oruzja >= 13) br_dostupnih_oruzja = 13;
    st.set_int("br_dostupnih_o", br_dostupnih_oruzja);
}

void sli_slow_tools::describe(Describe<sli_slow_tools>& d) {
    d.method("sli_calc_text", &sli_slow_tools::sli_calc_text);
}
FIRELINE_COMPONENT(sli_slow_tools)

void sli_slow_tools::sli_calc_text(float flt) {
    // The text is five times the slider value, rounded: 20 shows as 100% and 12.5 as 63%.
    if (auto* t = object().get<Text>()) t->set_text(std::to_string(static_cast<long>(std::lround(flt * 5.0))) + "%");
    world().store().set_float("slider", flt);
}

}  // namespace fireline
