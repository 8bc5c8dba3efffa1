/*
 * Plays keyframe clips on small worlds and checks the pose, the events and the log after a known
 * stretch of time. Most tests follow one path: JSON text becomes a clip, the clip is added to an
 * Animation component, play() starts it, and run() steps the world in 1/60 s frames so that the
 * curves write to the object. Speed or start time is set on the clip's state before play(). Two
 * later tests build whole objects from JSON instead, and the last one checks that a clip survives
 * being written out and read back.
 */
#include <optional>
#include <vector>

#include "anim_support.h"
#include "platform/render/sprite_renderer.h"
#include "platform/res/resources.h"

namespace fireline_test {
namespace {

// Receives clip events by name.
struct Probe : Component {
    // The arguments in the order the events arrived, so a test can check order and repeats with
    // one comparison.
    std::vector<std::string> marks;
    // Clip events look their method up by this name, so the "method" entries in the JSON must
    // match it.
    static void describe(Describe<Probe>& d) { d.method("Mark", &Probe::Mark); }
    void Mark(const std::string& s) { marks.push_back(s); }
};
// Registration also lets object JSON ask for the component by type, as
// ClipsFromAFileAndInlineContent does.
FIRELINE_COMPONENT(Probe)

// Something with a colour that is not a sprite, reached through the colour hook, and a number of its own.
struct Tint : Component {
    // Driven by "color.a" curves once add_color_target<Tint>() has been called.
    Color color;
    // Reached through the "heat" property that the colour test registers with its own getter and
    // setter.
    float heat = 0;
    static void describe(Describe<Tint>&) {}
};
FIRELINE_COMPONENT(Tint)

std::string ramp(const std::string& wrap, const std::string& extra = "") {
    // Builds a one-second clip that moves x from 0 to 1, so x equals the normalized time and the
    // expected values can be read straight off the clock. The extra text goes in after the curves
    // and must begin with a comma, as the events list does.
    return R"({"name": "ramp", "length": 1, "wrap": ")" + wrap +
           R"(", "curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 1]]}])" + extra + "}";
}

// A world with one object and an Animation on it. The object needs a scene to live in, so
// create_scene() comes first; the two pointers are only good while the world lives.
struct Rig {
    World w;
    GameObject* o;
    Animation* a;
    explicit Rig(WorldConfig c = {}) : w(std::move(c)) {
        w.create_scene("test");
        o = w.create_object("gun");
        a = o->add<Animation>();
    }
    float x() const { return o->transform().local_position.x; }
};

TEST(Animation, NormalizedTimeFollowsScaledGameTime) {
    for (double scale : {1.0, 0.5, 0.0}) {
        Rig r;
        r.a->add_clip(clip_from(ramp("once")));
        ASSERT_TRUE(r.a->play("ramp"));
        // The scale is set after play() and before any frame runs, so the whole half second is
        // scaled: at 0.5 the clip reaches 0.25, at 0 it does not move.
        r.w.set_time_scale(scale);
        run(r.w, 0.5);
        EXPECT_NEAR(r.a->state("ramp")->normalized_time(), 0.5 * scale, 1e-6) << "time scale " << scale;
        EXPECT_NEAR(r.x(), 0.5 * scale, 1e-5) << "time scale " << scale;
    }
}

TEST(Animation, NegativeSpeedPlaysBackwardsFromTheEnd) {
    Rig r;
    r.a->add_clip(clip_from(ramp("once")));
    // The speed must be negative before play(), which then places the start at the end of the
    // clip. A quarter second later the time is 1 - 0.25 = 0.75, and a further second runs it past
    // 0, where it stops with x at 0.
    r.a->state("ramp")->speed = -1;
    r.a->play("ramp");
    EXPECT_DOUBLE_EQ(r.a->state("ramp")->normalized_time(), 1.0);
    run(r.w, 0.25);
    EXPECT_NEAR(r.a->state("ramp")->normalized_time(), 0.75, 1e-6);
    EXPECT_NEAR(r.x(), 0.75f, 1e-5);
    run(r.w, 1);
    EXPECT_FALSE(r.a->is_playing("ramp"));
    EXPECT_FLOAT_EQ(r.x(), 0);
}

TEST(Animation, WrapModes) {
    struct Case {
        const char* wrap;
        float x;  // after 1.25 s of a 1 s ramp
        bool playing;
    };
    // At 1.25 s the loop is 0.25 into its second lap, and pingpong is on its way back at 2 - 1.25
    // = 0.75. Both once and clampForever show the last value, but only clampForever still counts
    // as playing.
    const Case cases[] = {
        {"once", 1, false}, {"loop", 0.25f, true}, {"pingpong", 0.75f, true}, {"clampForever", 1, true}};
    for (const Case& c : cases) {
        Rig r;
        r.a->add_clip(clip_from(ramp(c.wrap)));
        r.a->play("ramp");
        run(r.w, 1.25);
        EXPECT_NEAR(r.x(), c.x, 1e-4) << c.wrap;
        EXPECT_EQ(r.a->is_playing(), c.playing) << c.wrap;
        json snap;
        r.a->snapshot(snap);
        // A finished clip is reported as null in the snapshot, not by its last name.
        EXPECT_EQ(snap["animation"]["clip"], c.playing ? json("ramp") : json(nullptr)) << c.wrap;
        // Once the pose is left alone it stays where the clip ended.
        r.o->transform().local_position.y = 3;
        // The clip has no curve for y, so the frames that follow must leave the hand-set 3 alone,
        // whether or not the clip is still playing.
        run(r.w, 0.1);
        EXPECT_FLOAT_EQ(r.o->transform().local_position.y, 3) << c.wrap;
    }
}

TEST(Animation, PlayRestartsUnlessTheStateWasPlaced) {
    Rig r;
    r.a->add_clip(clip_from(ramp("loop")));
    r.a->play("ramp");
    run(r.w, 0.3);
    // Playing a clip that is already running, at 0.3 here, takes it back to 0.
    r.a->play("ramp");
    EXPECT_DOUBLE_EQ(r.a->state("ramp")->normalized_time(), 0);

    for (bool fade : {false, true}) {
        r.a->stop();
        // A time set on a stopped state is where play() or cross_fade() begins: 0.5 plus 0.1 s
        // gives 0.6, where a restart would give 0.1.
        r.a->state("ramp")->set_normalized_time(0.5);
        fade ? r.a->cross_fade("ramp", 0.2f) : r.a->play("ramp");
        run(r.w, 0.1);
        EXPECT_NEAR(r.a->state("ramp")->normalized_time(), 0.6, 1e-6) << (fade ? "cross_fade" : "play");
    }
}

TEST(Animation, CrossFadeBlendsByWeightThenStopsTheOthers) {
    Rig r;
    // Both clips hold constant values, so the blended result depends on the weights alone and not
    // on the time in the clip.
    r.a->add_clip(clip_from(R"({"name": "low", "wrap": "loop", "length": 1,
        "curves": [{"property": "localPosition.x", "keys": [[0, 0]]}]})"));
    // y is only in the incoming clip: its missing share goes to the unanimated value.
    r.a->add_clip(clip_from(R"({"name": "high", "wrap": "loop", "length": 1,
        "curves": [{"property": "localPosition.x", "keys": [[0, 10]]},
                   {"property": "localPosition.y", "keys": [[0, 4]]}]})"));
    r.a->play("low");
    run(r.w, 0.1);
    ASSERT_TRUE(r.a->cross_fade("high", 0.5f));
    // Halfway through the 0.5 s fade both weights are 0.5: x is 0 * 0.5 + 10 * 0.5 = 5, and y is 4
    // * 0.5 plus half of its resting 0, which is 2.
    run(r.w, 0.25);
    EXPECT_NEAR(r.x(), 5, 1e-3);
    EXPECT_NEAR(r.o->transform().local_position.y, 2, 1e-3);
    EXPECT_TRUE(r.a->is_playing("low"));
    EXPECT_NEAR(r.a->state("high")->weight, 0.5f, 1e-4);
    // That makes 0.55 s in all, past the end of the fade, so the incoming clip has full weight and
    // the outgoing one has been stopped.
    run(r.w, 0.3);
    EXPECT_FLOAT_EQ(r.x(), 10);
    EXPECT_FLOAT_EQ(r.o->transform().local_position.y, 4);
    EXPECT_FALSE(r.a->is_playing("low"));
    EXPECT_TRUE(r.a->is_playing("high"));
}

TEST(Animation, StepAndLinearKeys) {
    struct Case {
        const char* interpolation;
        double at;
        float x;
    };
    // Halfway between the keys linear gives 5, while step keeps the earlier key's 0 until the next
    // key is reached. At 1.5 s the last key is behind, and both kinds hold its 10 up to the clip's
    // length of 2.
    const Case cases[] = {{"linear", 0.5, 5}, {"step", 0.5, 0}, {"step", 1.5, 10}, {"linear", 1.5, 10}};
    for (const Case& c : cases) {
        Rig r;
        r.a->add_clip(clip_from(std::string(R"({"name": "k", "length": 2, "curves": [{"property": "localPosition.x",
            "interpolation": ")") +
                                c.interpolation + R"(", "keys": [[0, 0], [1, 10]]}]})"));
        r.a->play("k");
        run(r.w, c.at);
        EXPECT_NEAR(r.x(), c.x, 1e-4) << c.interpolation << " at " << c.at;
    }
}

TEST(Animation, SpriteKeysSwapTheSprite) {
    Rig r(fixture_world());
    auto* sprite = r.o->add<SpriteRenderer>();
    ClipParse p = parse_clip(json::parse(R"({"name": "flash", "length": 1, "curves": [{"property": "sprite",
        "keys": [[0, "sprites/flash0"], [0.5, "sprites/flash1"], [0.8, "sprites/nowhere"]]}]})"),
                             [&](std::string_view s) { return r.w.resources().sprite(s); });
    ASSERT_TRUE(p.clip) << p.error;
    ASSERT_EQ(error_count(r.w), 1) << "the missing sprite is reported once, when the clip is read";
    r.a->add_clip(p.clip);
    r.a->play("flash");
    run(r.w, 0.1);
    ASSERT_TRUE(sprite->sprite);
    EXPECT_EQ(sprite->sprite->path, "sprites/flash0");
    // The runs add up: 0.1 s, then 0.6 s, past the key at 0.5, then 0.9 s, past the key at 0.8
    // that has no sprite.
    run(r.w, 0.5);
    EXPECT_EQ(sprite->sprite->path, "sprites/flash1");
    run(r.w, 0.3);
    ASSERT_TRUE(sprite->sprite) << "a key whose sprite is missing keeps the one shown";
    EXPECT_EQ(sprite->sprite->path, "sprites/flash1");
    EXPECT_EQ(error_count(r.w), 1);
}

// An event on a clip's edge must not be lost or doubled where the clip starts, wraps, turns or
// ends.
TEST(Animation, EventsFireOncePerCrossingInBothDirections) {
    struct Case {
        const char* wrap;
        float speed;
        double seconds;
        std::vector<std::string> marks;
    };
    // A loop fires "end" and then "start" at the wrap, so 2.25 s gives two full laps and a third
    // "start"; backwards, the wrap gives "start" and then "end". Pingpong fires "end" once at the
    // turn and passes "half" again on the way back. The clamped clip holds its last pose for two
    // more seconds without repeating "end".
    const Case cases[] = {
        {"once", 1, 1.5, {"start", "half", "end"}},
        {"once", -1, 1.5, {"end", "half", "start"}},
        {"loop", 1, 2.25, {"start", "half", "end", "start", "half", "end", "start"}},
        {"loop", -1, 1.25, {"end", "half", "start", "end"}},
        {"pingpong", 1, 2.25, {"start", "half", "end", "half", "start"}},
        {"clampForever", 1, 3, {"start", "half", "end"}},
    };
    // Listed out of time order on purpose: the marks have to follow the clock, not the order in
    // the JSON.
    const std::string events = R"(, "events": [{"time": 0.5, "method": "Mark", "arg": "half"},
        {"time": 0, "method": "Mark", "arg": "start"}, {"time": 1, "method": "Mark", "arg": "end"}])";
    for (const Case& c : cases) {
        Rig r;
        auto* probe = r.o->add<Probe>();
        r.a->add_clip(clip_from(ramp(c.wrap, events)));
        r.a->state("ramp")->speed = c.speed;
        r.a->play("ramp");
        run(r.w, c.seconds);
        EXPECT_EQ(probe->marks, c.marks) << c.wrap << " at speed " << c.speed;
        EXPECT_EQ(error_count(r.w), 0);
    }
}

TEST(Animation, ActiveCurveSwitchesADescendant) {
    Rig r;
    GameObject* flash = r.w.create_object("flash", r.w.create_object("muzzle", r.o));
    // Starts inactive, so the first check proves that the key at 0 switched it on. The path
    // "muzzle/flash" has to find the object while it is switched off.
    flash->set_active(false);
    r.a->add_clip(clip_from(R"({"name": "shot", "length": 1, "curves": [{"path": "muzzle/flash",
        "property": "active", "keys": [[0, true], [0.5, false], [0.8, true]]}]})"));
    r.a->play("shot");
    // The seconds are steps and not clock times: the checks fall at 0.1, 0.6 and 0.9, one after
    // each key.
    const std::pair<double, bool> expected[] = {{0.1, true}, {0.5, false}, {0.3, true}};
    for (auto [seconds, active] : expected) {
        run(r.w, seconds);
        EXPECT_EQ(flash->active_self(), active) << "at " << r.a->state("shot")->time();
    }
}

TEST(Animation, EulerCurvesKeepTheOtherAngles) {
    struct Case {
        Vec3 start;
        int axis;
        float to;  // over one second, from 0
    };
    // x past 90 reads back from the quaternion as (180 - x, y + 180, z + 180); the curve must not follow that.
    const Case cases[] = {{{10, 20, 0}, 2, 90}, {{0, 30, 0}, 0, 170}, {{15, 0, 40}, 1, -120}};
    const char* const names[] = {"localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z"};
    for (const Case& c : cases) {
        Rig r;
        r.o->set_local_euler(c.start);
        r.a->add_clip(clip_from(std::string(R"({"name": "turn", "length": 1, "curves": [{"property": ")") +
                                names[c.axis] + R"(", "keys": [[0, 0], [1, )" + std::to_string(c.to) + "]]}]}"));
        r.a->play("turn");
        // Checked on each frame, because a curve that took its other two angles from the
        // quaternion would go wrong only once x has passed 90, somewhere in the middle of the turn
        // to 170.
        for (int frame = 1; frame <= 60; ++frame) {
            r.w.step(kFrame);
            Vec3 expected = c.start;
            expected[c.axis] = c.to * static_cast<float>(r.a->state("turn")->time());
            // Rotations are compared as quaternions because different angle triples can mean the
            // same turn. A quaternion and its negative are also the same rotation, so the absolute
            // dot product is 1 when they match.
            const float dot = glm::dot(r.o->transform().local_rotation, quat_from_euler(expected));
            ASSERT_NEAR(std::abs(dot), 1, 1e-5) << names[c.axis] << " at frame " << frame;
        }
    }
}

TEST(Animation, ColorCurvesAndRegisteredPropertiesReachOtherComponents) {
    // Both registrations come before the clip is read, since a clip that names an unknown property
    // is rejected.
    add_color_target<Tint>();
    register_animated_property(
        "heat",
        [](GameObject& o) -> std::optional<float> {
            auto* t = o.get<Tint>();
            // An empty result says that the object has no such property; the setter below says the
            // same by returning false.
            return t ? std::optional<float>(t->heat) : std::nullopt;
        },
        [](GameObject& o, float v) {
            auto* t = o.get<Tint>();
            if (t) t->heat = v;
            return t != nullptr;
        });
    Rig r;
    auto* sprite = r.o->add<SpriteRenderer>();
    GameObject* tinted = r.w.create_object("tinted", r.o);
    auto* tint = tinted->add<Tint>();
    // Has nothing that takes a colour, so its curve finds no target.
    r.w.create_object("bare", r.o);
    r.a->add_clip(clip_from(R"({"name": "fade", "length": 1, "curves": [
        {"property": "color.a", "keys": [[0, 1], [1, 0]]},
        {"path": "tinted", "property": "color.a", "keys": [[0, 1], [1, 0]]},
        {"path": "tinted", "property": "heat", "keys": [[0, 0], [1, 100]]},
        {"path": "bare", "property": "color.a", "keys": [[0, 1], [1, 0]]}]})"));
    r.a->play("fade");
    run(r.w, 0.5);
    EXPECT_NEAR(sprite->color.a, 0.5f, 1e-4);
    EXPECT_NEAR(tint->color.a, 0.5f, 1e-4);
    EXPECT_NEAR(tint->heat, 50, 1e-3);
    // Animating alpha alone must leave the other channels as they were.
    EXPECT_FLOAT_EQ(sprite->color.r, 1);
    // Half a second is 30 frames, so a warning given on each frame would show up as a much larger
    // count.
    int warnings = 0;
    for (auto& l : r.w.log().lines()) warnings += l.level == LogLevel::warning;
    EXPECT_EQ(warnings, 1) << "the object with nothing to colour is reported once";
}

TEST(Animation, ClipsFromAFileAndInlineContent) {
    World w(fixture_world());
    w.create_scene("test");
    // Mixes a clip named by path with one written in place. "clip" picks the one to play at the
    // start, and the fixture folder has to be the content root for "clips/slide" to be found.
    GameObject* o = w.build(json::parse(R"({"name": "gun",
        "components": [{"type": "Probe"},
                       {"type": "Animation", "clip": "slide", "clips": ["clips/slide",
                          {"name": "blink", "curves": [{"property": "localScale.y", "keys": [[0, 1], [0.2, 0]]}]}]}],
        "children": [{"name": "flash"}]})"),
                            nullptr, "test");
    ASSERT_TRUE(o);
    auto* a = o->get<Animation>();
    EXPECT_EQ(a->clip_names(), (std::vector<std::string>{"slide", "blink"}));
    EXPECT_TRUE(a->is_playing("slide")) << "played automatically when first enabled";
    run(w, 0.6);
    EXPECT_NEAR(o->transform().local_position.x, 1.2f, 1e-4);
    EXPECT_FALSE(o->child("flash")->active_self());
    EXPECT_EQ(o->get<Probe>()->marks, std::vector<std::string>{"half"});
    json snap;
    a->snapshot(snap);
    EXPECT_EQ(snap["animation"]["clip"], "slide");
    EXPECT_NEAR(snap["animation"]["normalizedTime"].get<double>(), 0.6, 1e-6);

    // The bound method, as a button would call it.
    EXPECT_TRUE(o->send("Play", std::string("blink")));
    // The clip gives no length, so it ends at its last key, 0.2 s, and 0.3 s is enough to finish
    // it.
    run(w, 0.3);
    EXPECT_FALSE(a->is_playing()) << "blink took over from slide and has run to its end";
    EXPECT_FLOAT_EQ(o->transform().local_scale.y, 0);
    EXPECT_EQ(error_count(w), 0) << last_error(w);
}

TEST(Animation, BadClipsAreOneClearErrorAndTheGoodOnesStay) {
    struct Case {
        const char* clip;  // the second entry of "clips"
        const char* says;
    };
    // Each entry is broken in one way, at a different stage: finding the file, reading its JSON,
    // or checking members, key order and ranges. The large numbers are valid JSON but don't fit
    // their target: 2.2e62 and 1e300 exceed a float, and 8589934592 is 2 to the power of 33,
    // beyond a 32-bit integer.
    const Case cases[] = {
        {R"("clips/unknown_property")", "unknown property 'localPosition.w'"},
        {R"("clips/truncated")", "not valid JSON"},
        {R"("clips/nowhere")", "not found: clips/nowhere"},
        {R"({"name": "back", "curves": [{"property": "localPosition.x", "keys": [[1, 0], [0, 1]]}]})",
         "key 1: time must not be before"},
        {R"({"name": "typo", "curvs": []})", "unknown member 'curvs'"},
        {R"({"name": "late", "length": 0.5, "events": [{"time": 0.7, "method": "Mark"}]})", "after the clip's end"},
        {R"({"name": "pair", "curves": [{"property": "localPosition.x", "keys": [[0, 1, 2]]}]})", "[time, value]"},
        {"42", "expected a resource path or a clip object"},
        {R"({"name": "huge", "curves": [{"property": "localPosition.x", "keys": [[0, 2.2e62], [1, 2]]}]})",
         "out of range"},
        {R"({"name": "big", "length": 1, "events": [{"time": 0.5, "method": "Mark", "arg": 1e300}]})", "out of range"},
        {R"({"name": "wide", "length": 1, "events": [{"time": 0.5, "method": "Mark", "arg": 8589934592}]})",
         "out of range"},
    };
    for (const Case& c : cases) {
        World w(fixture_world());
        w.create_scene("test");
        // The good clip stands first and no "clip" is named, so the movement checked below also
        // shows that it is played automatically beside a rejected neighbour.
        const std::string doc = std::string(R"({"name": "gun", "components": [{"type": "Animation", "clips": [
            {"name": "ok", "length": 1, "curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]},
            )") + c.clip + "]}]}";
        GameObject* o = w.build(json::parse(doc), nullptr, "test");
        ASSERT_TRUE(o);
        run(w, 0.5);
        // Exactly one error: a bad clip must be neither passed over in silence nor reported again
        // on later frames.
        EXPECT_EQ(error_count(w), 1) << c.clip;
        EXPECT_NE(last_error(w).find(c.says), std::string::npos) << last_error(w);
        auto* a = o->get<Animation>();
        EXPECT_EQ(a->clip_names(), std::vector<std::string>{"ok"}) << c.clip;
        EXPECT_NEAR(o->transform().local_position.x, 0.5f, 1e-4) << c.clip;
    }
}

TEST(AnimationClip, WrittenClipsReadBackTheSame) {
    // The sample mixes a nested path, step keys, boolean keys and events with an integer, a
    // fraction and no argument, since each of these could be lost in writing.
    const ClipHandle c = clip_from(R"({"name": "all", "length": 2, "wrap": "pingpong", "curves": [
        {"path": "a/b", "property": "localEulerAngles.z", "interpolation": "step", "keys": [[0, 1.5], [1, -3]]},
        {"property": "active", "keys": [[0, false], [0.5, true]]}],
        "events": [{"time": 1, "method": "Mark", "arg": 3}, {"time": 0.5, "method": "Mark", "arg": 0.25},
                   {"time": 2, "method": "Mark"}]})");
    ASSERT_TRUE(c);
    // Goes through text and not just a JSON value, so the number formatting is part of the round
    // trip.
    const ClipHandle back = clip_from(clip_to_json(*c).dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(clip_to_json(*back), clip_to_json(*c));
    // Events come sorted, and each argument keeps its kind.
    ASSERT_EQ(back->events.size(), 3u);
    // The event at 0.5 was written second and comes first after sorting. Comparing with Arg(0.25f)
    // and Arg(3) checks the stored type too, so an integer that came back as a float would fail.
    EXPECT_EQ(back->events[0].arg, Arg(0.25f));
    EXPECT_EQ(back->events[1].arg, Arg(3));
    EXPECT_TRUE(arg_empty(back->events[2].arg));
}

}  // namespace
}  // namespace fireline_test
