/*
 * Keeps a whole percent per sound group under "volume" in the controls file, and carries it to the
 * mix and the sliders. LocalVolume reads the file once when built, and writes it on save.
 * DesktopVolume builds that store in awake, fills the sliders in start, and passes each changed
 * value through set, which updates store, mix, screen and file in turn.
 */
#include "desktop_host/volume.h"

#include <algorithm>
#include <cmath>

#include "desktop_host/local_profile.h"
#include "platform/audio/audio_mix.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

namespace {

constexpr const char* kFile = "desktop/controls.json";

// Rounds, then clamps: 62.5 gives 63 and 130 gives 100. NaN and infinity are caught first because
// lround has no defined result for them.
int percent_of(float v) { return std::isfinite(v) ? std::clamp(static_cast<int>(std::lround(v)), 0, 100) : 100; }

}  // namespace

LocalVolume::LocalVolume(DataFolder* data, Log& log) : data_(data), log_(log) {
    if (!data_) return;
    const auto doc = read_desktop_object(*data_, log_, kFile);
    if (!doc || !doc->contains("volume")) return;
    const auto& v = (*doc)["volume"];
    if (!v.is_object()) {
        log_.warning("desktop: controls.json \"volume\" is not an object; every slider at 100%");
        return;
    }
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
        const auto it = v.find(kGroups[i]);
        // A group the file does not mention keeps its default, without a warning.
        if (it == v.end()) continue;
        // The type is tested first, since get<double> throws on a string. The range is tested
        // before rounding, so 100.4 is refused while 99.6 becomes 100. One bad entry leaves the
        // other groups untouched.
        if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 100)
            percent[i] = static_cast<int>(std::lround(it->get<double>()));
        else log_.warning(std::string("desktop: controls.json volume.") + kGroups[i] + " is not 0..100; kept at 100");
    }
}

bool LocalVolume::save() {
    // With no data folder there is nothing to write, which does not count as a failure.
    if (!data_) return true;
    // The rest of the file belongs to the comfort options and the keys: only "volume" is ours.
    nlohmann::json doc = read_desktop_object(*data_, log_, kFile).value_or(nlohmann::json::object());
    // Built afresh, so a key under "volume" that is not in kGroups is dropped by the next save.
    nlohmann::json v = nlohmann::json::object();
    for (std::size_t i = 0; i < kGroups.size(); ++i) v[kGroups[i]] = percent[i];
    doc["volume"] = v;
    return write_desktop_object(data_, log_, kFile, doc);
}

void LocalVolume::apply(World& w) const {
    AudioMix& mix = w.service<AudioMix>();
    // The mix takes fractions: 40% goes in as 0.4. A group it refuses is logged and the rest still
    // apply.
    for (std::size_t i = 0; i < kGroups.size(); ++i)
        if (!mix.set_volume(kGroups[i], static_cast<float>(percent[i]) / 100.0f))
            log_.warning(std::string("volume: the mix has no group \"") + kGroups[i] + "\" (content/app.json \"mix\")");
}

void DesktopVolume::describe(Describe<DesktopVolume>& d) {
    d.field("master", &DesktopVolume::master);
    d.field("reports", &DesktopVolume::reports);
    d.field("handling", &DesktopVolume::handling);
    d.field("ambience", &DesktopVolume::ambience);
    d.field("music", &DesktopVolume::music);
    d.field("masterLabel", &DesktopVolume::masterLabel);
    d.field("reportsLabel", &DesktopVolume::reportsLabel);
    d.field("handlingLabel", &DesktopVolume::handlingLabel);
    d.field("ambienceLabel", &DesktopVolume::ambienceLabel);
    d.field("musicLabel", &DesktopVolume::musicLabel);
    d.method("SetMaster", &DesktopVolume::SetMaster);
    d.method("SetReports", &DesktopVolume::SetReports);
    d.method("SetHandling", &DesktopVolume::SetHandling);
    d.method("SetAmbience", &DesktopVolume::SetAmbience);
    d.method("SetMusic", &DesktopVolume::SetMusic);
}
FIRELINE_COMPONENT(DesktopVolume)

// Woken with the scene, so the kept volumes are in the mix before the first sound.
void DesktopVolume::awake() {
    store_ = std::make_unique<LocalVolume>(world().data(), world().log());
    store_->apply(world());
}

void DesktopVolume::start() {
    for (std::size_t i = 0; i < LocalVolume::kGroups.size(); ++i) show(i);
}

void DesktopVolume::set(std::size_t group, float value) {
    if (!store_) return;
    const int p = percent_of(value);
    // Small drags within one percent, such as 40.2 to 40.4, stop here and cause no file write.
    if (p == store_->percent[group]) return;
    store_->percent[group] = p;
    store_->apply(world());
    show(group);
    store_->save();
}

void DesktopVolume::show(std::size_t group) {
    // Both arrays must follow the order of kGroups, because one index picks the percent, the
    // slider and the label. A new group needs an entry in each.
    const Ref<Slider>* sliders[] = {&master, &reports, &handling, &ambience, &music};
    const Ref<Text>* labels[] = {&masterLabel, &reportsLabel, &handlingLabel, &ambienceLabel, &musicLabel};
    const int p = store_ ? store_->percent[group] : 100;
    // Set without notice, so that moving the slider from code does not come back as a player's
    // change.
    if (Slider* s = sliders[group]->get()) s->set_value_without_notify(static_cast<float>(p));
    if (Text* t = labels[group]->get()) t->set_text(std::to_string(p) + "%");
}

}  // namespace fireline
