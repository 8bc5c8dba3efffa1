/*
 * Builds a fresh World with one Canvas before each test and drives it in steps of 1/60 s with a
 * scripted pointer. SetUp calls make, which fills w and canvas; element and box hang objects under
 * that canvas, and frame and click set the pointer before they step. The outcome is read from the
 * lists of a UiProbe or by searching the world's log. Calling make again replaces the world, so
 * pointers taken from the earlier one must not be used afterwards.
 */
#pragma once
// A world with one canvas and helpers to place elements and move the pointer.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace fireline_test {

using namespace platform;

constexpr double kFrame = 1.0 / 60.0;

// Writes down every pointer event and bound call it receives. Registered in pointer_test.cpp.
struct UiProbe : Component {
    // In order of arrival. TakeBool and TakeText put their argument into the entry itself.
    std::vector<std::string> events;
    // Filled by TakeFloat alone, so values[i] belongs to the i-th "TakeFloat" entry in events.
    std::vector<float> values;

    // The strings are the names the methods are bound under and need not match the C++ ones: enter
    // is bound as OnPointerEnter.
    static void describe(Describe<UiProbe>& d) {
        d.method("OnPointerEnter", &UiProbe::enter);
        d.method("OnPointerExit", &UiProbe::exit);
        d.method("OnPointerDown", &UiProbe::down);
        d.method("OnPointerUp", &UiProbe::up);
        d.method("OnPointerClick", &UiProbe::click);
        d.method("OnDrag", &UiProbe::drag);
        d.method("Fire", &UiProbe::Fire);
        d.method("TakeFloat", &UiProbe::TakeFloat);
        d.method("TakeBool", &UiProbe::TakeBool);
        d.method("TakeText", &UiProbe::TakeText);
    }
    void enter() { events.push_back("enter"); }
    void exit() { events.push_back("exit"); }
    void down() { events.push_back("down"); }
    void up() { events.push_back("up"); }
    void click() { events.push_back("click"); }
    void drag() { events.push_back("drag"); }
    void Fire() { events.push_back("Fire"); }
    void TakeFloat(float f) { events.push_back("TakeFloat"), values.push_back(f); }
    void TakeBool(bool b) { events.push_back(b ? "TakeBool true" : "TakeBool false"); }
    void TakeText(const std::string& s) { events.push_back("TakeText " + s); }
    // Matches whole entries: count("TakeBool") is 0 even after TakeBool(true), which logs
    // "TakeBool true".
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

struct UiWorld : ::testing::Test {
    std::unique_ptr<World> w;
    Canvas* canvas = nullptr;

    void SetUp() override { make(1920, 1080); }

    void make(int width, int height) {
        // The assignment destroys any earlier world, so canvas dangles until it is set again
        // below.
        w = std::make_unique<World>(WorldConfig{{}, {}, {}, width, height});
        w->create_scene("test");
        canvas = w->create_object("Canvas")->add<Canvas>();
    }

    // An element with a RectTransform and, unless told otherwise, an Image taking the pointer.
    GameObject* element(const std::string& name, GameObject* parent, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot,
                        Vec2 pos, Vec2 size_delta, bool image = true) {
        GameObject* o = w->create_object(name, parent ? parent : &canvas->object());
        auto* rt = o->add<RectTransform>();
        rt->set_anchors(anchor_min, anchor_max);
        rt->set_pivot(pivot);
        rt->set_anchored_position(pos);
        rt->set_size_delta(size_delta);
        if (image) o->add<Image>();
        return o;
    }
    // A centred box of the given size, at an offset from the screen centre (canvas units).
    GameObject* box(const std::string& name, Vec2 offset, Vec2 size, GameObject* parent = nullptr) {
        // With both anchors on the parent's middle the anchored area is a point, so size_delta is
        // the full size. Given a parent, the offset counts from that parent's centre.
        return element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size);
    }

    void frame(Vec2 p, bool held) {
        w->input().set_pointer(p, held);
        w->step(kFrame);
    }
    void click(Vec2 p) {
        // Press and release need a step each, or the held state would never be seen to change; one
        // click takes 2/60 s of world time.
        frame(p, true);
        frame(p, false);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : w->log().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace fireline_test
