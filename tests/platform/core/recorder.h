/*
 * Every hook and message method ends in note, which adds "label.what" to one list; tests read that
 * list with take_journal, which also empties it.
 */
#pragma once
// A component that writes every lifecycle call into a shared journal, so tests can check order.

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/world.h"

namespace fireline_test {

using namespace platform;

// An inline function with a local static gives one list to all sources that include this header.
// It lives as long as the process, so entries pass from test to test unless drained.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
public:
    std::string label = "r";
    int hits = 0;
    std::string last_text;
    float last_float = 0;

    static void describe(Describe<Recorder>& d) {
        d.field("label", &Recorder::label);
        d.field("hits", &Recorder::hits);
        d.method("Hit", &Recorder::Hit);
        d.method("HitText", &Recorder::HitText);
        d.method("HitFloat", &Recorder::HitFloat);
        d.method("HitInt", &Recorder::HitInt);
    }
    void Hit() { ++hits, note("Hit"); }
    // The value is stored first, then noted, and the text becomes part of the entry.
    void HitText(const std::string& s) { last_text = s, note("HitText " + s); }
    void HitFloat(float f) { last_float = f, note("HitFloat"); }
    void HitInt(int i) { hits += i, note("HitInt"); }

    void awake() override { note("awake"); }
    void on_enable() override { note("on_enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void late_update() override { note("late_update"); }
    void on_disable() override { note("on_disable"); }
    void on_destroy() override { note("on_destroy"); }
    void note(const std::string& what) { journal().push_back(label + "." + what); }
};

inline std::vector<std::string> take_journal() {
    auto j = journal();
    journal().clear();
    return j;
}

// Not exact in binary, so tests that count frames against seconds leave a frame or more of margin.
constexpr double kFrame = 1.0 / 60.0;

}  // namespace fireline_test
