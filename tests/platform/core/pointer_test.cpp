#include <gtest/gtest.h>

#include "platform/input/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "recorder.h"

namespace fireline_test {
namespace {

struct MouseProbe : Component {
    std::vector<std::string> events;
    static void describe(Describe<MouseProbe>& d) {
        d.method("OnMouseDown", &MouseProbe::down);
        d.method("OnMouseUp", &MouseProbe::up);
        d.method("OnMouseDrag", &MouseProbe::drag);
        d.method("OnMouseOver", &MouseProbe::over);
        d.method("OnMouseUpAsButton", &MouseProbe::click);
    }
    void down() { events.push_back("down"); }
    void up() { events.push_back("up"); }
    void drag() { events.push_back("drag"); }
    void over() { events.push_back("over"); }
    void click() { events.push_back("click"); }
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};
FIRELINE_COMPONENT(MouseProbe)

// What a part sees of the pointer when it is told of a press or a drag.
struct PointerReader : Component {
    struct Seen {
        Vec2 position, delta;
        bool pressed, held;
    };
    std::vector<Seen> seen;
    static void describe(Describe<PointerReader>& d) {
        d.method("OnMouseDown", &PointerReader::read);
        d.method("OnMouseDrag", &PointerReader::read);
    }
    void read() {
        const Input& in = world().input();
        seen.push_back({in.pointer_position(), in.pointer_delta(), in.pointer_pressed(), in.pointer_held()});
    }
};
FIRELINE_COMPONENT(PointerReader)

// A 1920x1080 screen with a camera of size 5: 108 pixels per world unit, the origin at the centre.
struct PointerWorld : ::testing::Test {
    World w{WorldConfig{{}, {}, {}, 1920, 1080}};
    void SetUp() override {
        w.create_scene("test");
        GameObject* cam = w.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform().local_position = {0, 0, -10};
        cam->add<Camera>()->orthographicSize = 5;
    }
    // Sprite bounds are turned off because these objects have no sprite; the collider then uses
    // the given size, in world units, centred on pos. The returned probe belongs to the object.
    MouseProbe* box(const std::string& name, Vec3 pos, Vec2 size) {
        GameObject* o = w.create_object(name);
        o->transform().local_position = pos;
        auto* c = o->add<BoxCollider>();
        c->useSpriteBounds = false;
        c->size = size;
        return o->add<MouseProbe>();
    }
    // The pointer is set before the step, which is where the messages are sent. Screen y grows
    // upwards here: 540 + 108 is one unit above the centre.
    void frame(Vec2 p, bool held) {
        w.input().set_pointer(p, held);
        w.step(kFrame);
    }
};

TEST_F(PointerWorld, DownDragAndUpGoToThePressedObjectWhereverThePointerEnds) {
    MouseProbe* handle = box("handle", {0, 0, 0}, {1, 1});
    MouseProbe* other = box("other", {3, 0, 0}, {1, 1});
    const Vec2 centre{960, 540};
    frame(centre, true);
    // 100 pixels are 0.93 units, already outside the handle, whose edge is 0.5 from its centre.
    frame(centre + Vec2(100, 0), true);
    frame(Vec2(960 + 3 * 108, 540), true);  // now over the other object
    frame(Vec2(960 + 3 * 108, 540), false);
    EXPECT_EQ(handle->count("down"), 1);
    // Two held frames follow the press, and both count as drags although the pointer has left the
    // handle.
    EXPECT_EQ(handle->count("drag"), 2);
    EXPECT_EQ(handle->count("up"), 1);
    EXPECT_EQ(other->count("down"), 0);
    EXPECT_EQ(other->count("up"), 0);
    EXPECT_GE(other->count("over"), 1) << "over is reported for the object under the pointer, pressed or not";
}

// A press is a click only when the finger comes up over the object it went down on.
TEST_F(PointerWorld, UpAsButtonOnlyWhenLiftedOverThePressedObject) {
    struct Case {
        Vec2 lifted_at;
        int clicks;
    };
    for (const Case c : {Case{{960, 540}, 1}, Case{{960 + 3 * 108, 540}, 0}, Case{{960 + 2 * 108, 540}, 0}}) {
        MouseProbe* b = box("button", {0, 0, 0}, {1, 1});
        box("other", {3, 0, 0}, {1, 1});
        frame({960, 540}, true);
        frame(c.lifted_at, true);
        frame(c.lifted_at, false);
        EXPECT_EQ(b->count("up"), 1) << c.lifted_at.x;
        EXPECT_EQ(b->count("click"), c.clicks) << "lifted at x " << c.lifted_at.x;
        w.destroy(&b->object());
        w.destroy(w.find("other"));
        w.step(kFrame);
    }
}

// One thumb holds one part, the other taps a second part: the second finger's press, drag and release reach the
// part it touches, each reading the pointer as that finger, while the first finger's part goes on being held.
TEST_F(PointerWorld, ASecondFingerReachesThePartItTouches) {
    MouseProbe* trigger = box("trigger", {0, 0, 0}, {1, 1});
    MouseProbe* magazine = box("magazine", {3, 0, 0}, {1, 1});
    const Vec2 on_trigger{960, 540}, on_magazine{960 + 3 * 108, 540};
    auto finger = [&](TouchPhase phase, Vec2 at, Vec2 delta = {0, 0}) {
        Touch t;
        t.id = 1;
        t.phase = phase;
        t.position = at;
        t.delta = delta;
        w.input().set_extra_touches({t});
    };
    frame(on_trigger, true);
    finger(TouchPhase::began, on_magazine);
    frame(on_trigger, true);
    EXPECT_EQ(magazine->count("down"), 1);
    finger(TouchPhase::moved, on_magazine + Vec2(10, 0), {10, 0});
    frame(on_trigger, true);
    EXPECT_EQ(magazine->count("drag"), 1);
    finger(TouchPhase::ended, on_magazine + Vec2(10, 0));
    frame(on_trigger, true);
    w.input().set_extra_touches({});
    frame(on_trigger, true);
    EXPECT_EQ(magazine->count("up"), 1);
    EXPECT_EQ(magazine->count("click"), 1) << "lifted over the part it went down on: a tap";
    EXPECT_EQ(trigger->count("down"), 1) << "the first finger's part saw only its own press";
    EXPECT_EQ(trigger->count("up"), 0);
    EXPECT_EQ(trigger->count("drag"), 4);
    EXPECT_EQ(w.input().pointer_position().x, on_trigger.x) << "the pointer is the first finger's again";

    // A second finger that lands on nothing, or leaves the part before it lifts, taps nothing.
    finger(TouchPhase::began, on_magazine);
    frame(on_trigger, true);
    finger(TouchPhase::moved, {960 + 6 * 108, 540}, {3 * 108, 0});
    frame(on_trigger, true);
    finger(TouchPhase::ended, {960 + 6 * 108, 540});
    frame(on_trigger, true);
    EXPECT_EQ(magazine->count("up"), 2);
    EXPECT_EQ(magazine->count("click"), 1);
}

// A part reading the pointer during a second finger's press and drag reads that finger: where it is, that it
// went down this frame, that it is held.
TEST_F(PointerWorld, ThePartReadsTheSecondFingerAsThePointer) {
    GameObject* o = w.create_object("handle");
    o->transform().local_position = {3, 0, 0};
    auto* c = o->add<BoxCollider>();
    c->useSpriteBounds = false;
    c->size = {1, 1};
    auto* reader = o->add<PointerReader>();
    frame({100, 100}, true);  // the first finger on nothing
    Touch t;
    t.id = 2;
    t.position = {960 + 3 * 108, 540};
    w.input().set_extra_touches({t});
    frame({100, 100}, true);
    t.phase = TouchPhase::moved;
    t.delta = {-20, 0};
    t.position.x -= 20;
    w.input().set_extra_touches({t});
    frame({100, 100}, true);
    ASSERT_EQ(reader->seen.size(), 2u);
    EXPECT_EQ(reader->seen[0].position.x, 960 + 3 * 108);
    EXPECT_TRUE(reader->seen[0].pressed && reader->seen[0].held);
    EXPECT_EQ(reader->seen[1].position.x, 960 + 3 * 108 - 20);
    EXPECT_EQ(reader->seen[1].delta.x, -20);
    EXPECT_TRUE(!reader->seen[1].pressed && reader->seen[1].held);
}

// With two cameras the one tagged MainCamera draws and aims the pointer, whichever woke first.
TEST(MainCamera, TheTaggedOneWinsOverTheFirstAwake) {
    for (bool tagged_first : {false, true}) {
        World w{WorldConfig{{}, {}, {}, 1920, 1080}};
        w.create_scene("test");
        auto camera = [&](const std::string& name, float x, bool tagged) {
            GameObject* o = w.create_object(name);
            if (tagged) o->set_tag("MainCamera");
            o->transform().local_position = {x, 0, -10};
            Camera* c = o->add<Camera>();
            c->orthographicSize = 5;
            return c;
        };
        Camera* main = nullptr;
        if (tagged_first) main = camera("tagged", 10, true), camera("plain", 0, false);
        else camera("plain", 0, false), main = camera("tagged", 10, true);
        EXPECT_EQ(w.main_camera(), main) << "tagged first: " << tagged_first;
        GameObject* seen = w.create_object("seen");
        seen->transform().local_position = {10, 0, 0};
        auto* col = seen->add<BoxCollider>();
        col->useSpriteBounds = false;
        col->size = {1, 1};
        MouseProbe* probe = seen->add<MouseProbe>();
        w.step(kFrame);
        EXPECT_EQ(w.main_camera(), main) << "inside the frame's loop too; tagged first: " << tagged_first;
        w.input().set_pointer({960, 540}, true);
        w.step(kFrame);
        EXPECT_EQ(probe->count("down"), 1)
            << "the screen's centre is the tagged camera's; tagged first: " << tagged_first;
    }
}

TEST_F(PointerWorld, OverEveryFrameWhileHeld) {
    MouseProbe* b = box("b", {0, 0, 0}, {1, 1});
    for (int i = 0; i < 5; ++i) frame({960, 540}, true);
    EXPECT_EQ(b->count("over"), 5);
}

TEST_F(PointerWorld, NearestColliderToTheCameraWins) {
    // The camera stands at z = -10, so this box is 11 units away and the front one 9. The farther
    // box is created first, so picking by creation order would fail.
    MouseProbe* back = box("back", {0, 0, 1}, {2, 2});
    MouseProbe* front = box("front", {0, 0, -1}, {2, 2});
    frame({960, 540}, true);
    frame({960, 540}, false);
    EXPECT_EQ(front->count("down"), 1);
    EXPECT_EQ(back->count("down"), 0);
}

TEST_F(PointerWorld, MissesOutsideAndFollowsRotationAndMirror) {
    MouseProbe* bar = box("bar", {0, 0, 0}, {4, 0.5f});
    frame({960, 540 + 108}, true);  // 1 unit above: outside a 0.5-high bar
    // The release matters: without it the next held frame would continue this press, and no new
    // down could be expected.
    frame({960, 540 + 108}, false);
    EXPECT_EQ(bar->count("down"), 0);
    // Turned a quarter, the 4-unit side is vertical and reaches 2 units up, so the same pixel now
    // hits.
    bar->object().set_local_euler({0, 0, 90});  // now standing up
    frame({960, 540 + 108}, true);
    frame({960, 540 + 108}, false);
    EXPECT_EQ(bar->count("down"), 1);

    MouseProbe* right = box("right", {4, 0, 0}, {1, 1});
    w.main_camera()->projectionScaleX = -1;  // mirrored: the object on the right shows on the left
    // The box at x = 4 would show at pixel 1392; mirrored, it shows at 528.
    frame({960 - 4 * 108, 540}, true);
    frame({960 - 4 * 108, 540}, false);
    EXPECT_EQ(right->count("down"), 1);
}

TEST_F(PointerWorld, SpriteBoundsAreTheDefaultCollider) {
    GameObject* o = w.create_object("sprite");
    auto* sr = o->add<SpriteRenderer>();
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->path = "x";
    // Sprite pixels are not screen pixels: 2 units cover 216 pixels on screen, 108 to each side of
    // the centre. So 90 is inside and 130 outside.
    sprite->width = 200;  // 2 x 1 units
    sprite->height = 100;
    sr->sprite = sprite;
    o->add<BoxCollider>();
    auto* probe = o->add<MouseProbe>();
    frame({960 + 90, 540}, true);  // 0.83 units right: inside the 2-unit-wide sprite
    frame({960 + 90, 540}, false);
    frame({960 + 130, 540}, true);  // 1.2 units right: outside
    frame({960 + 130, 540}, false);
    EXPECT_EQ(probe->count("down"), 1);
}

}  // namespace
}  // namespace fireline_test
