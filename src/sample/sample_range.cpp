/*
 * Turns taps on a target into a stored hit count and optional effects. OnMouseDown saves the new
 * count at once under "sample_hits", the key start reads it back from, then runs whichever of
 * sound, smoke, vibration and marker blink are available. The describe table ties fields and
 * methods to names, so renaming a string there breaks whoever uses that name.
 */
#include "sample/sample_range.h"

#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace sample {

using namespace platform;

void SampleRange::describe(Describe<SampleRange>& d) {
    d.field("shot", &SampleRange::shot);
    d.field("smoke", &SampleRange::smoke);
    d.field("marker", &SampleRange::marker);
    d.field("hits", &SampleRange::hits);
    d.method("OnMouseDown", &SampleRange::OnMouseDown);
    d.method("OpenSite", &SampleRange::OpenSite);
    d.method("Greet", &SampleRange::Greet);
    d.method("OnApplicationQuit", &SampleRange::OnApplicationQuit);
}
FIRELINE_COMPONENT(SampleRange)

void SampleRange::start() {
    hits = world().store().get_int("sample_hits", 0);
    world().log().info("range ready, " + std::to_string(hits) + " hits so far");
}

void SampleRange::OnMouseDown() {
    hits = add_saturated(hits, 1);
    world().store().set_int("sample_hits", hits);
    if (auto* src = object().get<AudioSource>(); src && shot) src->play_one_shot(shot, 0.9f);
    if (smoke) smoke->emit(12);
    if (world().host().on_device()) world().host().call("Vibrate", "");
    if (marker) start_sequence(blink_marker());
    world().log().info("hit " + std::to_string(hits));
}

Sequence SampleRange::blink_marker() {
    marker->set_active(true);
    co_await wait_seconds(0.25);
    // Tested again because the marker may have been destroyed during the quarter-second wait.
    if (marker) marker->set_active(false);
}

void SampleRange::OpenSite() { world().open_url("https://example.com/fireline"); }

void SampleRange::Greet(const std::string& who) { world().log().info("hello " + who); }

void SampleRange::OnApplicationQuit() { world().log().info("range closing"); }

}  // namespace sample
