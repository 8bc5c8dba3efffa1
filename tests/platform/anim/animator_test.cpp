/*
 * Drives an Animator frame by frame through a real World and reads back the state name, the clock
 * and the x position it wrote. One JSON document is built into a new world for each test or table
 * row, so nothing carries over between them. Bools set between frames are acted on in the next
 * step, which is why a step comes before the state is checked.
 */
#include "anim_support.h"

namespace fireline_test {
namespace {

// Three states that each hold x at their own value, so the pose tells which state (or blend) is showing.
const char* const kGun = R"({"name": "gun", "components": [{"type": "Animator",
    "clips": [
      {"name": "idle", "wrap": "loop", "length": 1, "curves": [{"property": "localPosition.x", "keys": [[0, 0]]}]},
      {"name": "fire", "wrap": "loop", "length": 0.5, "curves": [{"property": "localPosition.x", "keys": [[0, 8]]}]},
      {"name": "dead", "length": 1, "curves": [{"property": "localPosition.x", "keys": [[0, -4]]}]}],
    "states": [{"name": "idle"}, {"name": "fire"}, {"name": "down", "clip": "dead"}],
    "bools": {"firing": false, "dead": false},
    "transitions": [
      {"from": "idle", "to": "fire", "when": {"firing": true}, "blend": BLEND},
      {"from": "fire", "to": "idle", "when": {"firing": false}, "exitTime": 1},
      {"from": "any", "to": "down", "when": {"dead": true}}]}]})";

struct Gun {
    World w;
    GameObject* o = nullptr;
    Animator* a = nullptr;
    // The tail goes in front of the last "]}]}", which closes the transitions array, so it must
    // begin with a comma, and its entries count on from index 3. BLEND is replaced before parsing
    // because the bare word is not JSON. If the build fails, `a` stays null.
    explicit Gun(float blend = 0, const std::string& tail = "") {
        w.create_scene("test");
        std::string doc = kGun;
        doc.replace(doc.find("BLEND"), 5, std::to_string(blend));
        if (!tail.empty()) doc.insert(doc.rfind("]}]}"), tail);
        o = w.build(json::parse(doc), nullptr, "test");
        a = o ? o->get<Animator>() : nullptr;
    }
    float x() const { return o->transform().local_position.x; }
};

TEST(Animator, TransitionsFollowBoolsAndExitTime) {
    Gun g;
    ASSERT_TRUE(g.a);
    g.w.step(kFrame);
    EXPECT_EQ(g.a->state_name(), "idle");

    g.a->set_bool("firing", true);
    g.w.step(kFrame);
    EXPECT_EQ(g.a->state_name(), "fire");
    EXPECT_FLOAT_EQ(g.x(), 8);

    // Back to idle only once fire has played through (exitTime 1 of a 0.5 s clip).
    g.a->set_bool("firing", false);
    // This wait leaves fire about halfway through its 0.5 s clip; the next one brings the total to
    // 0.55 s, just past the exit.
    run(g.w, 0.25);
    EXPECT_EQ(g.a->state_name(), "fire");
    run(g.w, 0.3);
    EXPECT_EQ(g.a->state_name(), "idle");
    EXPECT_FLOAT_EQ(g.x(), 0);

    // "any" reaches down from every state, and does not keep re-entering it.
    g.a->set_bool("dead", true);
    g.w.step(kFrame);
    EXPECT_EQ(g.a->state_name(), "down");
    EXPECT_FLOAT_EQ(g.x(), -4);
    // The clip lasts 1 s, so half a second reads 0.5; re-entering on each frame would hold the
    // clock near zero.
    run(g.w, 0.5);
    EXPECT_NEAR(g.a->normalized_time(), 0.5, 1e-6);

    json snap;
    g.a->snapshot(snap);
    EXPECT_EQ(snap["animator"]["state"], "down");
    EXPECT_EQ(snap["animator"]["bools"], json::parse(R"({"dead": true, "firing": false})"));
    EXPECT_EQ(error_count(g.w), 0);
}

TEST(Animator, BlendedTransitionMixesTheTwoStates) {
    struct Case {
        float blend;
        double after;  // seconds after the frame that took the transition
        float x;
    };
    // Halfway through a 0.5 s blend x is 0 * 0.5 + 8 * 0.5 = 4. With blend 0 the new pose shows in
    // the frame that takes the transition.
    const Case cases[] = {{0, 0, 8}, {0.5f, 0.25, 4}, {0.5f, 0.5, 8}};
    for (const Case& c : cases) {
        Gun g(c.blend);
        g.w.step(kFrame);
        g.a->set_bool("firing", true);
        g.w.step(kFrame);
        EXPECT_EQ(g.a->state_name(), "fire");
        run(g.w, c.after);
        EXPECT_NEAR(g.x(), c.x, 1e-3) << "blend " << c.blend << " after " << c.after;
    }
}

TEST(Animator, SpeedsScaleTheNormalizedTime) {
    struct Case {
        float overall, state;
        double seconds;
        double normalized;
    };
    // Normalized time is seconds * overall * state over the 1 s clip. The last row gives 1 * 2 * 2
    // = 4, so a looping clip counts its rounds and does not wrap below 1.
    const Case cases[] = {{1, 1, 0.25, 0.25}, {2, 1, 0.25, 0.5}, {1, 0.5, 0.5, 0.25}, {2, 2, 1, 4}};
    for (const Case& c : cases) {
        Gun g;
        g.a->speed = c.overall;
        g.a->states[0].speed = c.state;
        run(g.w, c.seconds);
        EXPECT_NEAR(g.a->normalized_time(), c.normalized, 1e-6) << c.overall << " x " << c.state;
    }
}

TEST(Animator, DisabledLeavesTheObjectToScripts) {
    Gun g;
    g.a->play("fire");
    g.w.step(kFrame);
    EXPECT_FLOAT_EQ(g.x(), 8);
    g.a->set_enabled(false);
    g.o->transform().local_position.x = 42;
    run(g.w, 0.5);
    EXPECT_FLOAT_EQ(g.x(), 42);
    // The "firing" bool is still false, so had the clock run on through the disabled half second,
    // fire would have exited to idle and x would be 0.
    g.a->set_enabled(true);
    g.w.step(kFrame);
    EXPECT_FLOAT_EQ(g.x(), 8);
}

TEST(Animator, BadEntriesAreReportedAndTheRestWorks) {
    // One broken transition (read error) and one to a state that does not exist (found on the first frame).
    Gun g(0, R"(, {"from": "idle", "to": "fire", "exitTime": "soon"}, {"from": "any", "to": "reload"})");
    ASSERT_TRUE(g.a);
    run(g.w, 0.1);
    // The count stays at two after several frames, so the unknown state is reported once and not
    // on each step.
    EXPECT_EQ(error_count(g.w), 2);
    bool read = false, unknown = false;
    for (auto& l : g.w.log().lines()) {
        read |= l.text.find("transition 3: exitTime must be a number") != std::string::npos;
        unknown |= l.text.find("unknown state 'reload'") != std::string::npos;
    }
    EXPECT_TRUE(read && unknown);
    g.a->set_bool("firing", true);
    g.w.step(kFrame);
    EXPECT_EQ(g.a->state_name(), "fire");

    g.a->set_bool("jammed", true);
    EXPECT_FALSE(g.a->get_bool("jammed"));
    EXPECT_EQ(last_error(g.w), "Animator on gun: no bool named 'jammed'");
}

}  // namespace
}  // namespace fireline_test
