/*
 * Drives a scripted pointer through the UI one frame at a time and checks who hears about it.
 * Probes record the events they receive by name, so a test can compare both the order and the
 * recipients after moving, pressing and releasing. The tests go from a single button to
 * overlapping elements and canvases, then to UI lying over a world object that has a collider.
 * Position and button state are given for each frame, and a press stays tied to the element it
 * began on.
 */
#include <functional>

#include "platform/input/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_events.h"
#include "ui_fixture.h"

namespace fireline_test {

FIRELINE_COMPONENT(UiProbe)

namespace {

// A world object's side of the pointer.
struct WorldProbe : Component {
    int downs = 0, overs = 0;
    // Ties the message names to the counters, so a test can read how often the pointer reached the
    // object without any UI event being involved.
    static void describe(Describe<WorldProbe>& d) {
        d.method("OnMouseDown", &WorldProbe::down);
        d.method("OnMouseOver", &WorldProbe::over);
    }
    void down() { ++downs; }
    void over() { ++overs; }
};
FIRELINE_COMPONENT(WorldProbe)

const Vec2 kCentre{960, 540};

TEST_F(UiWorld, ButtonClickCallsItsBindingsByNameThenTheListeners) {
    const json menu = json::parse(R"({
        "name": "Menu",
        "children": [
            {"name": "Play", "components": [
                {"type": "RectTransform", "sizeDelta": [300, 90]},
                {"type": "Image"},
                {"type": "Button", "onClick": [
                    {"target": "Receiver", "method": "Fire"},
                    {"target": "Receiver", "method": "TakeText", "arg": "go"}]}]},
            {"name": "Receiver", "components": [{"type": "UiProbe"}]}
        ]})");
    // The menu goes under the fixture's canvas, as its elements need one to have a place on the
    // screen. The button names its targets by text, and "Receiver" comes after it among the
    // children, so the name has to be found although its object is listed later.
    GameObject* root = w->build(menu, &canvas->object(), "menu");
    ASSERT_NE(root, nullptr);
    auto* button = root->child("Play")->get<Button>();
    auto* probe = root->child("Receiver")->get<UiProbe>();
    ASSERT_EQ(button->onClick.size(), 2u);
    std::vector<std::string> order;
    // Copies the probe's record at the moment the listener runs. If a listener ran before the
    // bindings, the copy would lack "Fire" or "TakeText go".
    button->click_listeners.push_back([&] { order = probe->events; });

    click(kCentre);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"Fire", "TakeText go"}));
    EXPECT_EQ(order, probe->events) << "listeners run after the bindings";

    button->interactable = false;
    click(kCentre);
    // Interactable is switched back on first, so that the next click is stopped by the disabled
    // component alone.
    button->interactable = true;
    button->set_enabled(false);
    click(kCentre);
    EXPECT_EQ(probe->count("Fire"), 1) << "neither a non-interactable nor a disabled button clicks";
    // The message after << is built only when the check fails, so front() is never called on an
    // empty log.
    EXPECT_TRUE(w->log().lines().empty()) << w->log().lines().front().text;
}

// Box "a" covers x from 560 to 760 and "b" from 1160 to 1360. A click needs press and release on
// the same element; the pressed one goes on getting drags and the final up even when the pointer
// has left it.
TEST_F(UiWorld, PressOnOneReleaseOnAnotherIsNoClick) {
    GameObject* a = box("a", {-300, 0}, {200, 200});
    GameObject* b = box("b", {300, 0}, {200, 200});
    auto* pa = a->add<UiProbe>();
    auto* pb = b->add<UiProbe>();
    frame({660, 540}, false);
    frame({660, 540}, true);
    frame({800, 540}, true);   // off a, over nothing
    frame({1260, 540}, true);  // over b
    frame({1260, 540}, false);
    // One drag for each held frame that moved, and the exit comes before the drag of the same
    // frame. The up arrives although the pointer is over "b", with no click after it.
    EXPECT_EQ(pa->events, (std::vector<std::string>{"enter", "down", "exit", "drag", "drag", "up"}));
    EXPECT_EQ(pb->events, (std::vector<std::string>{"enter"})) << "b was only passed over";

    // The pointer already rests on "b", so the click that follows brings no second enter.
    pb->events.clear();
    click({1260, 540});
    EXPECT_EQ(pb->events, (std::vector<std::string>{"down", "up", "click"}));
}

// Box "a" is the later sibling and lies on top, so it takes the press. Once it is gone the pointer
// is over "under", which must not inherit the rest of that press.
TEST_F(UiWorld, APressedElementDestroyedMidPressIsForgotten) {
    GameObject* under = box("under", {0, 0}, {400, 400});
    GameObject* a = box("a", {0, 0}, {200, 200});
    auto* pu = under->add<UiProbe>();
    frame(kCentre, true);
    w->destroy(a);
    // A frame with the button still held lets the pointer handling meet the destroyed element
    // before the release.
    frame(kCentre, true);
    frame(kCentre, false);
    EXPECT_EQ(pu->count("up"), 0);
    EXPECT_EQ(pu->count("click"), 0) << "the release belongs to the press, not to what is under it now";
    // A fresh press and release shows that the forgotten press leaves nothing behind that blocks
    // later clicks.
    click(kCentre);
    EXPECT_EQ(pu->count("click"), 1);
}

TEST_F(UiWorld, TheTopmostTargetTakesThePointer) {
    struct Case {
        const char* name;
        // Builds the elements in the fixture's world; returns the name of the one that should get the click.
        std::function<std::string(UiWorld&)> setup;
    };
    const Case cases[] = {
        {"a later sibling is on top",
         [](UiWorld& t) {
             // Both cover the centre of the screen, so only their order among siblings can decide.
             t.box("first", {0, 0}, {300, 300}), t.box("second", {0, 0}, {200, 200});
             return "second";
         }},
        {"a child is on top of its parent",
         [](UiWorld& t) {
             GameObject* parent = t.box("parent", {0, 0}, {300, 300});
             t.box("child", {0, 0}, {100, 100}, parent);
             t.box("beside", {600, 0}, {100, 100});  // later, but not under the pointer
             return "child";
         }},
        {"raycastTarget off lets the pointer through",
         [](UiWorld& t) {
             t.box("below", {0, 0}, {300, 300});
             t.box("overlay", {0, 0}, {300, 300})->get<Image>()->raycastTarget = false;
             return "below";
         }},
        {"text takes no pointer unless asked",
         [](UiWorld& t) {
             t.box("below", {0, 0}, {300, 300});
             GameObject* label = t.element("label", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false);
             // The label is stretched over the whole canvas and made last, so it lies under the
             // pointer and would win if text took it.
             label->add<Text>()->text = "LOADING";
             return "below";
         }},
        {"an inactive element takes nothing",
         [](UiWorld& t) {
             t.box("below", {0, 0}, {300, 300});
             t.box("hidden", {0, 0}, {300, 300})->set_active(false);
             return "below";
         }},
        {"a disabled image takes nothing",
         [](UiWorld& t) {
             t.box("below", {0, 0}, {300, 300});
             t.box("off", {0, 0}, {300, 300})->get<Image>()->set_enabled(false);
             return "below";
         }},
        {"a higher sorting order wins whatever the creation order",
         [](UiWorld& t) {
             GameObject* front = t.w->create_object("Front");
             // This canvas is made before the "hud" box, so going by age alone would pick the
             // wrong one.
             front->add<Canvas>()->sortingOrder = 5;
             t.box("popup", {0, 0}, {300, 300}, front);
             t.box("hud", {0, 0}, {300, 300});  // on the fixture's canvas, order 0, made later
             return "popup";
         }},
        {"a disabled canvas takes nothing",
         [](UiWorld& t) {
             t.box("below", {0, 0}, {300, 300});
             GameObject* front = t.w->create_object("Front");
             auto* c = front->add<Canvas>();
             c->sortingOrder = 5;
             t.box("popup", {0, 0}, {300, 300}, front);
             // Switched off last, with its popup complete and in front, so nothing but the
             // canvas's own state can keep it from winning.
             c->set_enabled(false);
             return "below";
         }},
    };
    for (const Case& c : cases) {
        make(1920, 1080);
        const std::string want = c.setup(*this);
        std::vector<UiProbe*> probes;
        // Probes go on after the setup, so they cover whatever the case has built. A loser that
        // hears the click as well, such as the parent behind a child, is then caught too.
        w->each_object([&](GameObject& o) {
            if (o.get<RectTransform>()) probes.push_back(o.add<UiProbe>());
        });
        click(kCentre);
        for (UiProbe* p : probes) {
            const bool winner = p->object().name() == want;
            EXPECT_EQ(p->count("click"), winner ? 1 : 0) << c.name << ": " << p->object().name();
        }
        // The direct query has to name the same element as the click did, so the two can't drift
        // apart.
        Graphic* top = ui_raycast(*w, kCentre);
        ASSERT_NE(top, nullptr) << c.name;
        EXPECT_EQ(top->object().name(), want) << c.name;
    }
}

// The hit lands on a child, and the event climbs to the first ancestor that takes it. Icon and
// label therefore act as one button: crossing from one to the other gives no exit and no second
// enter.
TEST_F(UiWorld, TheNearestAncestorTakingAnEventGetsIt) {
    GameObject* button = box("button", {0, 0}, {300, 100});
    button->get<Image>()->raycastTarget = false;  // only its parts take the pointer
    auto* b = button->add<Button>();
    auto* probe = button->add<UiProbe>();
    int clicks = 0;
    b->click_listeners.push_back([&] { ++clicks; });
    box("icon", {-100, 0}, {80, 80}, button);
    // The box's Image is what the pointer hits here. The Text added next takes none by itself.
    GameObject* label = box("label", {50, 0}, {150, 80}, button);
    label->add<Text>()->text = "FIRE";

    frame({860, 540}, false);   // onto the icon
    frame({1010, 540}, false);  // onto the label: still the same button
    click({1010, 540});
    frame({1500, 540}, false);  // away
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

struct UiOverWorld : UiWorld {
    WorldProbe* target = nullptr;
    void SetUp() override {
        // The base setup has to run first: it provides the world that the camera and the crate are
        // created in.
        UiWorld::SetUp();
        GameObject* cam = w->create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform().local_position = {0, 0, -10};
        cam->add<Camera>()->orthographicSize = 5;
        GameObject* o = w->create_object("crate");
        auto sprite = std::make_shared<SpriteAsset>();
        sprite->path = "test/crate";
        sprite->width = sprite->height = 200;  // 2 x 2 units round the centre of the screen
        o->add<SpriteRenderer>()->sprite = sprite;
        o->add<BoxCollider>();
        target = o->add<WorldProbe>();
    }
};

TEST_F(UiOverWorld, UiOverAWorldObjectTakesThePointerFirst) {
    click(kCentre);
    // Proves that the crate can be reached at all. Without this the later "covers" check could
    // pass for the wrong reason.
    ASSERT_EQ(target->downs, 1) << "with no UI in the way the crate is pressed";

    GameObject* panel = box("panel", {0, 0}, {100, 100});
    auto* probe = panel->add<UiProbe>();
    click(kCentre);
    EXPECT_EQ(target->downs, 1) << "the panel covers the crate";
    EXPECT_EQ(probe->count("down"), 1);

    // The panel reaches 50 pixels from the centre, so 80 is past its edge but still on the crate.
    click(kCentre + Vec2(80, 0));  // on the crate beside the small panel
    EXPECT_EQ(target->downs, 2);

    panel->get<Image>()->raycastTarget = false;
    click(kCentre);
    EXPECT_EQ(target->downs, 3) << "a picture that takes no pointer does not block";
}

TEST_F(UiOverWorld, AUiPressKeepsThePointerUntilReleased) {
    box("panel", {-600, 0}, {200, 200});
    frame({360, 540}, true);  // press on the panel
    // Taken after the press, so that only the dragged frames count against it.
    const int overs = target->overs;
    for (int i = 0; i < 3; ++i) frame(kCentre, true);  // dragged over the crate
    EXPECT_EQ(target->overs, overs) << "the crate hears nothing while the UI press lasts";
    EXPECT_EQ(target->downs, 0);
    frame(kCentre, false);
    // The first frame is the release itself and may still belong to the UI press; the second is
    // plain hovering.
    frame(kCentre, false);
    EXPECT_GT(target->overs, overs) << "hovering reaches the crate again once released";
}

}  // namespace
}  // namespace fireline_test
