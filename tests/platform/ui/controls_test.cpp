/*
 * Exercises on-screen controls through simulated pointer input, direct setter calls and scenes
 * built from JSON, then compares what listeners, bound methods and the log received. A typical
 * test places objects under the fixture's canvas, attaches a recorder (a probe component or a
 * lambda that appends to a vector), acts, and compares the recorded sequence as a whole, so both
 * missing and extra notifications fail. Steps inside a test build on the state left by earlier
 * ones, so their order matters. Loops that need a different screen call make before creating
 * objects, and take fresh pointers on each pass.
 */
#include <cmath>
#include <functional>

#include "ui_fixture.h"

namespace fireline_test {
namespace {

// The middle of a 1920 x 1080 screen: 1920 / 2 = 960 and 1080 / 2 = 540. Clicks here land on
// controls placed at the centre of the canvas.
const Vec2 kCentre{960, 540};

TEST_F(UiWorld, ToggleFlipsOnClickAndPassesItsValueOrTheConstant) {
    // The two bindings differ only in having an arg. Without one, the method receives the toggle's
    // new value; with one, it receives that constant whichever way the toggle went.
    const json doc = json::parse(R"({
        "name": "Options",
        "children": [
            {"name": "Sound", "components": [
                {"type": "RectTransform", "sizeDelta": [80, 80]},
                {"type": "Image"},
                {"type": "Toggle", "isOn": false, "graphic": "Sound/Check", "onValueChanged": [
                    {"target": "Receiver", "method": "TakeBool"},
                    {"target": "Receiver", "method": "TakeText", "arg": "fixed"}]}],
             "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
            {"name": "Receiver", "components": [{"type": "UiProbe"}]}
        ]})");
    GameObject* root = w->build(doc, &canvas->object(), "options");
    auto* toggle = root->child("Sound")->get<Toggle>();
    GameObject* check = root->child("Sound/Check");
    auto* probe = root->child("Receiver")->get<UiProbe>();
    std::vector<bool> heard;
    toggle->value_listeners.push_back([&](bool on) { heard.push_back(on); });
    EXPECT_FALSE(check->active_self()) << "the check mark shows the starting value";

    click(kCentre);  // on the check mark: the toggle above it takes the click
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check->active_self());
    click(kCentre);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check->active_self());
    // Both bindings run on both changes, in the order they are listed, so two clicks give four
    // entries. The constant stays "fixed" while the bool goes from true to false.
    EXPECT_EQ(probe->events,
              (std::vector<std::string>{"TakeBool true", "TakeText fixed", "TakeBool false", "TakeText fixed"}));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // With interactable off the click must leave the value alone, so isOn stays false from the
    // second click.
    toggle->interactable = false;
    click(kCentre);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(w->log().lines().empty());
}

// Three toggles share a group and start with only the first on. Clicking, switching off and
// setting from code are tried in turn on the same group.
TEST_F(UiWorld, ToggleGroupKeepsOneOn) {
    auto* group = w->create_object("Group", &canvas->object())->add<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        // The x offsets come out as -300, 0 and 300. With boxes 100 wide they don't overlap, and
        // the middle one covers the screen centre that is clicked below.
        GameObject* o = box("t" + std::to_string(i), {-300.0f + 300.0f * i, 0}, {100, 100});
        auto* tg = o->add<Toggle>();
        tg->isOn = i == 0;
        tg->set_group(group);
        // The listener is added after isOn and the group are set, so nothing from the setup can
        // end up in heard. It captures i by value because the loop variable is gone by the time of
        // the clicks.
        tg->value_listeners.push_back(
            [&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? " on" : " off")); });
        t.push_back(tg);
    }
    click({960, 540});  // the middle one
    // The order is part of the check: the toggle losing its place reports off before the clicked
    // one reports on.
    EXPECT_EQ(heard, (std::vector<std::string>{"0 off", "1 on"}));
    EXPECT_FALSE(t[0]->isOn);
    EXPECT_TRUE(t[1]->isOn);

    click({960, 540});
    EXPECT_TRUE(t[1]->isOn) << "the only one on cannot be switched off by hand";
    group->allowSwitchOff = true;
    click({960, 540});
    EXPECT_FALSE(group->any_on());

    // The group is all off at this point, so turning the third on quietly sets up one toggle for
    // the next call to displace.
    t[2]->set_is_on_without_notify(true);
    t[0]->set_is_on(true);
    EXPECT_FALSE(t[2]->isOn) << "code turning one on turns the others off too";
}

// A horizontal or vertical slider 400 x 40 (or 40 x 400) canvas units in the middle of a 4:3 screen.
struct SliderCase {
    const char* name;
    SliderDirection direction;
    bool whole;
    float press_at;  // 0..1 along the screen axis the slider lies on, from left or bottom
    // Worked from press_at: 0.253 * 10 = 2.53 rounds to 3, and a reversed slider counts from the
    // other end, so 0.61 top to bottom gives (1 - 0.61) * 10 = 3.9, rounded to 4.
    float want;      // value for a 0..10 slider
};

TEST_F(UiWorld, PressingAndDraggingASliderSetsItsValueAlongItsRect) {
    const SliderCase cases[] = {
        {"left to right", SliderDirection::leftToRight, false, 0.25f, 2.5f},
        {"whole numbers round", SliderDirection::leftToRight, true, 0.253f, 3.0f},
        {"right to left", SliderDirection::rightToLeft, false, 0.25f, 7.5f},
        {"bottom to top", SliderDirection::bottomToTop, false, 0.75f, 7.5f},
        {"top to bottom", SliderDirection::topToBottom, true, 0.61f, 4.0f},
    };
    for (const SliderCase& c : cases) {
        make(1440, 1080);
        const bool horizontal =
            c.direction == SliderDirection::leftToRight || c.direction == SliderDirection::rightToLeft;
        GameObject* o = box("slider", {0, 0}, horizontal ? Vec2(400, 40) : Vec2(40, 400));
        GameObject* fill = element("fill", o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        GameObject* handle = element("handle", o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {20, 20});
        auto* s = o->add<Slider>();
        s->maxValue = 10;
        s->wholeNumbers = c.whole;
        s->direction = c.direction;
        s->fillRect = fill;
        s->handleRect = handle;
        std::vector<float> heard;
        s->value_listeners.push_back([&](float v) { heard.push_back(v); });

        const UiRect r = o->get<RectTransform>()->screen_rect();
        // Turns a fraction along the slider into a screen point, using the measured screen rect so
        // the canvas scale needn't be known. Fractions above 1 give points beyond the right or top
        // end.
        auto at = [&](float f) {
            return horizontal ? Vec2(r.min.x + f * r.width(), r.center().y)
                              : Vec2(r.center().x, r.min.y + f * r.height());
        };
        // Index into a Vec2: 0 is x and 1 is y, so 1 - axis is the direction across the slider.
        const int axis = horizontal ? 0 : 1;
        const bool reversed =
            c.direction == SliderDirection::rightToLeft || c.direction == SliderDirection::topToBottom;
        auto* frt = fill->get<RectTransform>();
        auto* hrt = handle->get<RectTransform>();

        // The pointer stays down from here through the next two frames, which makes them a drag
        // rather than new presses.
        frame(at(c.press_at), true);
        EXPECT_NEAR(s->value, c.want, 1e-3f) << c.name;
        ASSERT_EQ(heard.size(), 1u) << c.name;
        // The handle sits on the value, where on screen it was pressed (give or take the rounding).
        EXPECT_NEAR(hrt->anchorMin[axis], reversed ? 1 - c.want / 10 : c.want / 10, 1e-5f) << c.name;
        EXPECT_EQ(hrt->anchorMin[axis], hrt->anchorMax[axis]) << c.name;

        frame(at(1.5f), true);  // dragged past the right or top end
        EXPECT_NEAR(s->value, reversed ? 0.0f : 10.0f, 1e-4f) << c.name;
        frame(at(1.6f), true);
        frame(at(1.6f), false);
        // Two calls in all: one for the press and one for reaching the end. Moving from 1.5 to 1.6
        // clamps to the same value, and the release changes nothing.
        EXPECT_EQ(heard.size(), 2u) << c.name << ": no change, no call";

        // The fill spans from the start of the slider to the value: all of it, or none of it when reversed.
        EXPECT_NEAR(frt->anchorMin[axis], reversed ? 1 : 0, 1e-6f) << c.name;
        EXPECT_NEAR(frt->anchorMax[axis], 1, 1e-6f) << c.name;
        EXPECT_NEAR(frt->anchorMin[1 - axis], 0, 1e-6f) << c.name;
        EXPECT_NEAR(frt->anchorMax[1 - axis], 1, 1e-6f) << c.name;
        // The drag ends at the right or top for every direction: value 10 puts the handle anchor
        // at 10 / 10 = 1, and a reversed slider at 0 puts it at 1 - 0 = 1.
        const Vec2 hc = hrt->screen_center();
        EXPECT_NEAR(horizontal ? hc.x : hc.y, horizontal ? r.max.x : r.max.y, 0.05f) << c.name;
    }
}

TEST_F(UiWorld, SettersFireOnlyWhenTheValueChanges) {
    GameObject* receiver = w->create_object("Receiver");
    auto* probe = receiver->add<UiProbe>();
    auto* toggle = box("toggle", {-200, 0}, {50, 50})->add<Toggle>();
    toggle->onValueChanged.push_back({receiver, "TakeBool", {}});
    auto* slider = box("slider", {200, 0}, {300, 30})->add<Slider>();
    slider->minValue = -1;
    slider->maxValue = 1;
    slider->onValueChanged.push_back({receiver, "TakeFloat", {}});

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> want;  // what the receiver hears
    };
    // The steps run in order on the same two controls. The first toggle step is silent because a
    // new toggle is already on, and the NaN step leaves the quiet -0.25 in place, which the last
    // step's new minimum of 0 then pulls up to 0.
    const Step steps[] = {
        {"toggle to its own value", [&] { toggle->set_is_on(true); }, {}},
        {"toggle off", [&] { toggle->set_is_on(false); }, {"TakeBool false"}},
        {"toggle on quietly", [&] { toggle->set_is_on_without_notify(true); }, {}},
        {"slider to its own value", [&] { slider->set_value(0); }, {}},
        {"slider moved", [&] { slider->set_value(0.5f); }, {"TakeFloat"}},
        {"slider past the top: clamped", [&] { slider->set_value(9); }, {"TakeFloat"}},
        {"slider past the top again: no change", [&] { slider->set_value(3); }, {}},
        {"slider moved quietly", [&] { slider->set_value_without_notify(-0.25f); }, {}},
        {"slider to NaN: refused", [&] { slider->set_value(std::nanf("")); }, {}},
        {"range narrowed under the value", [&] { slider->set_range(0, 0.5f); }, {"TakeFloat"}},
    };
    for (const Step& s : steps) {
        // Only events is cleared between steps; values keeps growing and is compared once after
        // the loop.
        probe->events.clear();
        s.act();
        EXPECT_EQ(probe->events, s.want) << s.what;
    }
    EXPECT_TRUE(toggle->isOn);
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
    EXPECT_EQ(probe->values, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_TRUE(logged("slider: Slider value must be a number"));
}

TEST_F(UiWorld, BadBindingsAreReportedAndTheRestOfTheControlLoads) {
    // Each binding is malformed in one way, paired with a piece of the message expected for it.
    // The last is valid JSON but a plain string instead of an object.
    struct Case {
        const char* binding;
        const char* error;
    } cases[] = {
        {R"({"target": "Receiver"})", "needs a method name"},
        {R"({"target": "Nobody", "method": "Fire"})", "no object at 'Nobody'"},
        {R"({"method": "Fire"})", "needs a target"},
        {R"({"target": "Receiver", "method": "Fire", "args": 1})", "no key 'args'"},
        {R"({"target": "Receiver", "method": "Fire", "arg": [1]})", "a binding arg is"},
        {R"("Receiver.Fire")", "a binding is"},
    };
    for (const Case& c : cases) {
        make(1920, 1080);
        json doc = json::parse(R"({"name": "Root", "children": [
            {"name": "Play", "components": [{"type": "Button", "interactable": false}]},
            {"name": "Receiver", "components": [{"type": "UiProbe"}]}]})");
        // Puts the bad binding into the Button of "Play", the first child, as the single entry of
        // its onClick list.
        doc["children"][0]["components"][0]["onClick"] = json::array({json::parse(c.binding)});
        GameObject* root = w->build(doc, &canvas->object(), "menu");
        ASSERT_NE(root, nullptr) << c.binding;
        auto* b = root->child("Play")->get<Button>();
        ASSERT_NE(b, nullptr) << c.binding;
        EXPECT_FALSE(b->interactable) << c.binding << ": the other fields still load";
        // The rejected entry is dropped rather than kept half filled, while the button itself
        // still exists.
        EXPECT_TRUE(b->onClick.empty()) << c.binding;
        EXPECT_TRUE(logged("Button.onClick")) << c.binding;
        EXPECT_TRUE(logged(c.error)) << c.binding << " should say: " << c.error;
    }
}

TEST_F(UiWorld, BindingsWriteBackAsTheyAreWritten) {
    GameObject* r = w->create_object("Receiver", &canvas->object());
    // The target is written as a path from the top of the scene, "Canvas/Receiver". An empty arg
    // leaves the key out altogether, as the second check shows.
    EXPECT_EQ(FieldCodec<UiBinding>::write({r, "TakeFloat", 0.5f}),
              json::parse(R"({"target": "Canvas/Receiver", "method": "TakeFloat", "arg": 0.5})"));
    EXPECT_EQ(FieldCodec<UiBinding>::write({r, "Fire", {}}),
              json::parse(R"({"target": "Canvas/Receiver", "method": "Fire"})"));

    // A bound object that is gone is reported when the control fires, not silently skipped.
    auto* b = box("b", {0, 0}, {100, 100})->add<Button>();
    b->onClick.push_back({r, "Fire", {}});
    // The binding stays in onClick after its target is destroyed, and a frame is stepped before
    // the click.
    w->destroy(r);
    w->step(kFrame);
    b->click();
    EXPECT_TRUE(logged("Canvas/b: Button binding to 'Fire' has no target"));
}

TEST_F(UiWorld, SnapshotsShowWhatThePlayerSees) {
    GameObject* o = box("hud", {12, -4}, {100, 100});
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->path = "ui/ammo";
    o->get<Image>()->sprite = sprite;
    o->get<Image>()->color = {1, 0.5f, 0, 1};
    o->add<Text>()->text = "AMMO 120";
    auto* t = o->add<Toggle>();
    t->isOn = false;
    o->add<Slider>()->value = 0.25f;
    json out;
    // The components all write into one JSON object, so the keys they use must not clash. The
    // numbers chosen, such as 0.5 and 0.25, are exact in binary, which lets the checks compare for
    // equality without a tolerance.
    for (const auto& c : o->components()) c->snapshot(out);
    EXPECT_EQ(out["text"], "AMMO 120");
    EXPECT_EQ(out["image"], json::parse(R"({"sprite": "ui/ammo", "color": [1, 0.5, 0, 1]})"));
    EXPECT_EQ(out["anchoredPosition"], json::parse("[12, -4]"));
    EXPECT_EQ(out["isOn"], false);
    EXPECT_EQ(out["value"], 0.25);
}

}  // namespace
}  // namespace fireline_test
