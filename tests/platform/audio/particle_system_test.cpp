/*
 * Runs particle systems built from JSON in a real World and checks how many particles were
 * emitted, how many live and where they are. A shared builder supplies defaults under which
 * nothing is emitted, moves or dies early, and each test overrides just the fields it is about.
 * Particles come from direct emits or from playing, then age and move as the world is stepped at
 * 60 frames a second. The last test hashes the whole simulation, so it guards exact arithmetic
 * where the others allow a tolerance.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "platform/particles/particle_system.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace {

using namespace platform;

constexpr double kFrame = 1.0 / 60;

void frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.step(kFrame);
}

// A system built from content the way scenes make them; `extra` overrides the quiet defaults below.
ParticleSystem* build(World& w, const nlohmann::json& extra, const std::string& name = "smoke") {
    nlohmann::json c = {{"type", "ParticleSystem"},  {"playOnAwake", false}, {"rateOverTime", 0},
                        {"startLifetime", {10, 10}}, {"startSpeed", {0, 0}}, {"seed", 7}};
    // Keys in `extra` replace the default value whole, so a test that passes "startLifetime" must
    // give both ends of the range.
    c.update(extra);
    GameObject* o = w.build({{"name", name}, {"components", {c}}}, nullptr, "test");
    return o ? o->get<ParticleSystem>() : nullptr;
}

bool logged_error(World& w, const std::string& part) {
    for (auto& l : w.log().lines())
        if (l.level == LogLevel::error && l.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(ParticleSystem, EmitRespectsMaxParticles) {
    struct Case {
        const char* name;
        int max_particles;
        std::vector<int> emits;
        std::size_t alive;
    };
    // An emit is cut to the room left: with 6 alive of 10, asking for 25 adds 4. Negative counts
    // do nothing and do not take particles away.
    const Case cases[] = {
        {"under the cap", 10, {4, 3}, 7},
        {"over the cap", 10, {6, 25}, 10},
        {"negative and zero counts", 10, {-3, 0}, 0},
        {"no room at all", 0, {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ParticleSystem* ps = build(w, {{"maxParticles", c.max_particles}});
        ASSERT_NE(ps, nullptr);
        for (int n : c.emits) ps->emit(n);
        EXPECT_EQ(ps->alive(), c.alive);
        // No frame runs in this test, so nothing can die and the two counts must agree.
        EXPECT_EQ(ps->emitted(), c.alive) << "dropped particles are not counted as emitted";
    }
}

TEST(ParticleSystem, RateAndBurstsFollowTheCycle) {
    struct Case {
        const char* name;
        const char* fields;
        std::vector<std::pair<int, int>> frames_and_emitted;  // after this many frames in total, emitted so far
        bool playing_at_end;
    };
    // Checkpoints lie well away from bursts. With bursts at 0 and 0.5 s of a 1 s loop, frame 45
    // (0.75 s) has 5 + 3 = 8, frame 75 (1.25 s) adds the second round's 5 for 13, and frame 105
    // adds 3 for 16. The single cycle gives 20 * 0.5 + 4 = 14 at frame 30, then stays at 20 + 4 =
    // 24 once its second is over.
    const Case cases[] = {
        {"rate over time", R"({"rateOverTime": 30})", {{30, 15}, {60, 30}}, true},
        {"bursts refire each loop",
         R"({"duration": 1, "bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 3}]})",
         {{1, 5}, {15, 5}, {45, 8}, {75, 13}, {105, 16}},
         true},
        {"a single cycle ends by itself",
         R"({"duration": 1, "looping": false, "rateOverTime": 20, "bursts": [{"time": 0.25, "count": 4}]})",
         {{30, 14}, {90, 24}, {150, 24}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ParticleSystem* ps = build(w, nlohmann::json::parse(c.fields));
        ASSERT_NE(ps, nullptr);
        ps->play();
        int done = 0;
        for (auto [at, emitted] : c.frames_and_emitted) {
            // The table counts frames from the start, so only the difference to the last
            // checkpoint is stepped.
            frames(w, at - done);
            done = at;
            // Frame times do not add up to round numbers exactly; rate emission may lag one particle.
            EXPECT_NEAR(static_cast<double>(ps->emitted()), emitted, 1) << "after " << at << " frames";
        }
        // The single cycle stops after one second although its particles live for ten, so playing
        // means still emitting and says nothing about live particles.
        EXPECT_EQ(ps->is_playing(), c.playing_at_end);
    }
}

TEST(ParticleSystem, ParticlesAgeOutAndChangeOverTheirLife) {
    World w;
    ParticleSystem* ps = build(w, {{"startLifetime", {0.5, 0.5}},
                                   {"startSize", {2, 2}},
                                   {"sizeOverLife", {1, 3}},
                                   {"startColor", {1, 0, 0, 1}},
                                   {"endColor", {0, 0, 1, 0}}});
    ps->emit(10);
    frames(w, 15);  // a quarter second: half the life
    ASSERT_EQ(ps->alive(), 10u);
    // A reference into the live array, so it is read before the next frames remove the particle.
    const Particle& p = ps->particles().front();
    EXPECT_NEAR(p.age, 0.25, 1e-4);
    // Size over life multiplies the start size: halfway from 1 to 3 is 2, and 2 * 2 = 4. The color
    // moves in a straight line from start to end, alpha included.
    EXPECT_NEAR(p.size, 4, 1e-3);
    EXPECT_NEAR(p.color.r, 0.5, 1e-3);
    EXPECT_NEAR(p.color.b, 0.5, 1e-3);
    EXPECT_NEAR(p.color.a, 0.5, 1e-3);
    // Frame 31 is about 0.517 s, just past the half-second life.
    frames(w, 16);
    EXPECT_EQ(ps->alive(), 0u);
    EXPECT_EQ(ps->emitted(), 10u);
}

TEST(ParticleSystem, StopLetsLiveParticlesFinishAndClearRemovesThem) {
    World w;
    ParticleSystem* ps = build(w, {{"rateOverTime", 60}, {"startLifetime", {1, 1}}, {"playOnAwake", true}});
    EXPECT_TRUE(ps->is_playing());
    // Half a second at 60 a second leaves about 30 alive, none yet old enough to die.
    frames(w, 30);
    ps->object().send("Stop");
    EXPECT_FALSE(ps->is_playing());
    const auto emitted = ps->emitted();
    const auto alive = ps->alive();
    EXPECT_GT(alive, 20u);
    frames(w, 45);  // the oldest have lived a second by now, the youngest not yet
    EXPECT_EQ(ps->emitted(), emitted);
    EXPECT_GT(ps->alive(), 0u);
    EXPECT_LT(ps->alive(), alive);
    // That makes 95 frames, about 1.58 s; the last particle was born by 0.5 s and had one second
    // to live.
    frames(w, 20);
    EXPECT_EQ(ps->alive(), 0u);

    ps->object().send("Play");
    frames(w, 10);
    ASSERT_GT(ps->alive(), 0u);
    // Clearing removes particles but does not stop the system, so the following frames fill it
    // again and the deactivation below has something to remove.
    ps->clear();
    EXPECT_EQ(ps->alive(), 0u);
    // Deactivation ends the effect: nothing is left on screen.
    frames(w, 10);
    ps->object().set_active(false);
    // Checked without a frame in between: deactivation itself empties the system.
    EXPECT_EQ(ps->alive(), 0u);
    EXPECT_FALSE(ps->is_playing());
    ps->object().set_active(true);
    // This differs from AudioSource, where playOnAwake starts a sound on the first enable only.
    EXPECT_TRUE(ps->is_playing()) << "playOnAwake plays again on every enable";
}

TEST(ParticleSystem, SameSeedRepeatsExactly) {
    const nlohmann::json fields = {{"rateOverTime", 40},
                                   {"startSpeed", {1, 3}},
                                   {"angle", {30, 150}},
                                   {"shapeRadius", 0.5},
                                   {"startSize", {0.1, 0.4}},
                                   {"startRotation", {0, 90}},
                                   {"angularVelocity", {-45, 45}},
                                   {"gravity", 2},
                                   {"drag", 0.5},
                                   {"playOnAwake", true}};
    // Each run gets its own world, so two runs share nothing but their fields, seed and name.
    auto run = [&](const nlohmann::json& seed, const std::string& name) {
        World w;
        nlohmann::json f = fields;
        f.update(seed);
        ParticleSystem* ps = build(w, f, name);
        frames(w, 45);
        // The plain auto return type makes this a copy, which is needed because the world and its
        // particles end with the lambda.
        return ps->particles();
    };
    // Compares exactly, without a tolerance, and in order: a repeat has to match to the last bit
    // of each value.
    auto same = [](const std::vector<Particle>& a, const std::vector<Particle>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].position != b[i].position || a[i].velocity != b[i].velocity || a[i].size != b[i].size ||
                a[i].rotation != b[i].rotation || a[i].lifetime != b[i].lifetime)
                return false;
        return true;
    };
    const auto first = run({{"seed", 11}}, "smoke");
    // Two empty lists would count as the same, so the run must first be shown to hold particles;
    // 45 frames at 40 a second give about 30.
    ASSERT_GT(first.size(), 20u);
    // With a seed other than 0 the object's name has no influence.
    EXPECT_TRUE(same(first, run({{"seed", 11}}, "other")));
    EXPECT_FALSE(same(first, run({{"seed", 12}}, "smoke")));
    // Without a seed the object's name decides.
    EXPECT_TRUE(same(run({{"seed", 0}}, "smoke"), run({{"seed", 0}}, "smoke")));
    EXPECT_FALSE(same(run({{"seed", 0}}, "smoke"), run({{"seed", 0}}, "sparks")));
}

TEST(ParticleSystem, WorldSimulationLeavesParticlesBehindWhenTheObjectMoves) {
    for (bool in_world : {true, false}) {
        SCOPED_TRACE(in_world ? "world" : "local");
        World w;
        ParticleSystem* ps = build(w, {{"simulateInWorld", in_world}, {"shapeBox", {1, 1}}});
        GameObject& o = ps->object();
        o.transform().local_position = {2, 1, 0};
        ps->emit(5);
        frames(w, 1);
        // Copied, because the next step changes the system's own array; the later look can be a
        // reference.
        const auto before = ps->particles();
        for (const Particle& p : before) {
            // The box is 1 wide and centered on the object, hence half a unit either way. It holds
            // in both modes, so particles() gives world positions even when the simulation is
            // local.
            EXPECT_NEAR(p.position.x, 2, 0.5 + 1e-4);
            EXPECT_NEAR(p.position.y, 1, 0.5 + 1e-4);
        }
        o.transform().local_position = {7, 1, 0};
        frames(w, 1);
        const auto& after = ps->particles();
        ASSERT_EQ(after.size(), before.size());
        // The object moved by 5 in x and the particles have no speed, so they shift by 5 in local
        // mode and by nothing in world mode.
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i].position.x - before[i].position.x, in_world ? 0 : 5, 1e-4);
    }
}

TEST(ParticleSystem, GravityPullsDownInTheWorldAndEmissionTurnsWithTheObject) {
    struct Case {
        const char* name;
        float gravity;
        float object_rotation;  // degrees about z
        bool in_world;
        Vec3 direction;  // expected world direction of travel
    };
    // The local, turned row is the telling one: were gravity applied along the object's own axes,
    // a 90 degree turn would send the particle along +x.
    const Case cases[] = {
        {"no gravity: along +x", 0, 0, true, {1, 0, 0}},
        {"turned object emits along its own x", 0, 90, false, {0, 1, 0}},
        {"gravity pulls down", 9.8f, 0, true, {0, -1, 0}},
        {"negative gravity lifts smoke", -9.8f, 0, false, {0, 1, 0}},
        {"gravity stays down in a turned, local system", 9.8f, 90, false, {0, -1, 0}},
        {"gravity stays down in a turned, world system", 9.8f, 90, true, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Gravity cases start at rest so only gravity moves them.
        const float speed = c.gravity == 0 ? 2.f : 0.f;
        ParticleSystem* ps = build(w, {{"gravity", c.gravity},
                                       {"angle", {0, 0}},
                                       {"startSpeed", {speed, speed}},
                                       {"simulateInWorld", c.in_world}});
        ps->object().set_local_euler({0, 0, c.object_rotation});
        ps->emit(1);
        frames(w, 30);
        const Particle& p = ps->particles().front();
        const Vec3 moved = p.position - ps->object().position();
        // Guards the normalize below, which has no meaning for a zero vector. In half a second
        // speed 2 covers 1 unit and gravity 9.8 about 1.2, so the limit is easily passed.
        ASSERT_GT(glm::length(moved), 0.1f);
        // The dot product of two unit vectors is 1 only when they point the same way, so distance
        // does not matter here.
        EXPECT_NEAR(glm::dot(glm::normalize(moved), c.direction), 1, 1e-4);
    }
}

TEST(ParticleSystem, BadContentIsReportedAndTheRestStillWorks) {
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"bursts", R"([{"time": 0}])", "needs a numeric \"count\""},
        {"bursts", R"([{"time": "soon", "count": 2}])", "\"time\" must be a number"},
        {"bursts", R"([{"time": 0, "count": -2}])", "cannot be negative"},
        {"bursts", "[3]", "a burst is"},
        {"bursts", R"({"time": 0, "count": 1})", "expected an array"},
        {"startSpeed", "3", "expected [x, y]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        World w;
        nlohmann::json fields = {{"maxParticles", 4}};
        // The values are JSON text, which lets a row give a field the wrong type altogether.
        fields[c.field] = nlohmann::json::parse(c.value);
        ParticleSystem* ps = build(w, fields);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(logged_error(w, std::string("ParticleSystem.") + c.field));
        EXPECT_TRUE(logged_error(w, c.message));
        // A bad burst leaves the list empty, and the startSpeed row passes because it sets no
        // bursts.
        EXPECT_TRUE(ps->bursts.empty());
        EXPECT_EQ(ps->maxParticles, 4) << "the other fields are still read";
        ps->emit(2);
        EXPECT_EQ(ps->alive(), 2u);
    }
}

TEST(ParticleSystem, SnapshotAndFieldDumpDescribeTheSystem) {
    World w;
    ParticleSystem* ps = build(w, nlohmann::json::parse(R"({"bursts": [{"time": 0.5, "count": 3}]})"));
    ps->object().send("Emit", 3);
    nlohmann::json out;
    ps->snapshot(out);
    // Emitting by hand does not start the system, so it reports three alive and not playing.
    EXPECT_EQ(out["particles"], nlohmann::json({{"alive", 3}, {"emitted", 3}, {"playing", false}}));
    const FieldInfo* bursts = ps->info()->field("bursts");
    ASSERT_NE(bursts, nullptr);
    // The field written back must equal the JSON it was read from.
    EXPECT_EQ(bursts->write(*ps), nlohmann::json::parse(R"([{"time": 0.5, "count": 3}])"));
}

// Every float of every live particle, in their order, over lives that end out of order in both spaces: any change
// to the step's arithmetic or to which particle takes a dead one's place moves the hash. Pinned from the
// one-particle-at-a-time step.
TEST(ParticleSystem, TheStepKeepsItsPinnedResults) {
    constexpr std::uint64_t kPinned = 0x770ae0605c10e927ull;
    std::uint64_t h = 14695981039346656037ull;
    // Works on the exact bits, so even 0 and -0 differ. Each value is xored in before the
    // multiply, which makes the result depend on order: two swapped particles give another hash.
    auto mix = [&](float v) {
        h ^= std::bit_cast<std::uint32_t>(v);
        h *= 1099511628211ull;
    };
    // One hash runs through both modes, so a mismatch does not tell which of them changed.
    for (bool in_world : {true, false}) {
        World w;
        ParticleSystem* ps = build(w, {{"rateOverTime", 90},
                                       {"bursts", {{{"time", 0.2}, {"count", 13}}}},
                                       {"duration", 0.7},
                                       {"startLifetime", {0.1, 0.9}},
                                       {"startSpeed", {0.5, 4}},
                                       {"startSize", {0.05, 0.3}},
                                       {"sizeOverLife", {0.5, 2.5}},
                                       {"startRotation", {-30, 30}},
                                       {"angularVelocity", {-200, 200}},
                                       {"angle", {10, 170}},
                                       {"shapeRadius", 0.3},
                                       {"gravity", 3.5},
                                       {"drag", 1.3},
                                       {"startColor", {1, 0.8, 0.2, 1}},
                                       {"endColor", {0.3, 0.3, 0.35, 0}},
                                       {"simulateInWorld", in_world},
                                       {"playOnAwake", true}});
        ASSERT_NE(ps, nullptr);
        GameObject& o = ps->object();
        std::size_t most = 0;
        for (int f = 0; f < 240; ++f) {
            // The object moves and turns on each frame; standing still at the origin, it would
            // make world and local simulation look alike.
            o.transform().local_position = {0.01f * static_cast<float>(f), 0.5f, 0};
            o.set_local_euler({0, 0, static_cast<float>(f)});
            w.step(kFrame);
            // Samples every tenth frame, 24 times in 240; a difference in between still shows up
            // later if it lasts in a live particle.
            if (f % 10 != 9) continue;
            most = std::max(most, ps->alive());
            for (const Particle& p : ps->particles())
                for (float v : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z,
                                p.size, p.rotation, p.age, p.lifetime, p.color.r, p.color.g, p.color.b, p.color.a,
                                p.start_size, p.angular_velocity})
                    mix(v);
        }
        EXPECT_GT(most, 40u) << "enough particles to fill several blocks";
    }
    // On a mismatch the message prints the new hash in hex, the form the pinned constant is
    // written in.
    EXPECT_EQ(h, kPinned) << "now 0x" << std::hex << h;
}

}  // namespace
