// Content with a wrong-typed entry: the entry is logged with its file and place and skipped, the rest builds.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/res/resources.h"
#include "recorder.h"

namespace fireline_test {
namespace {

// Searches the log from its first line, so a line left by an earlier case in the same World counts
// too. Both fragments must stand in one error line. An empty fragment is found at position 0 of
// any text, so passing "" drops that condition.
bool logged_error_with(World& w, const std::string& a, const std::string& b) {
    for (auto& l : w.log().lines())
        if (l.level == LogLevel::error && l.text.find(a) != std::string::npos && l.text.find(b) != std::string::npos)
            return true;
    return false;
}

// Both ways a scene loads: in one go (headless) and in time-budgeted slices (a window), one object a slice here.
TEST(Content, AWrongTypedEntryIsLoggedAndSkippedAndTheRestOfTheSceneBuilds) {
    for (const double budget_ms : {0.0, 1e-6}) {
        // std::to_string prints six decimals, just enough for 1e-6 to show as 0.000001 and be told
        // apart from the unbudgeted run.
        SCOPED_TRACE("build budget " + std::to_string(budget_ms) + " ms");
        WorldConfig cfg{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080};
        cfg.build_budget_ms = budget_ms;
        World w(cfg);
        auto op = w.load_scene_async("mistyped");
        // A budgeted load reads its file on a worker thread: frames go on meanwhile, for at most ten seconds.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Gives up only once both limits are spent, 1000 frames and ten seconds: a fast machine
        // could run through the frames alone before the worker has read the file. Past the
        // thousandth frame a turn sleeps a millisecond, so the wait does not spin.
        for (int frames = 0; !op->done() && (frames < 1000 || std::chrono::steady_clock::now() < give_up); ++frames) {
            w.step(1.0 / 60);
            if (frames > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(op->done());
        ASSERT_TRUE(op->error().empty()) << op->error();
        w.step(1.0 / 60);
        GameObject* good = w.find("good");
        ASSERT_NE(good, nullptr);
        EXPECT_EQ(good->child_count(), 1u) << "only kid2 is well formed";
        EXPECT_NE(good->child("kid2"), nullptr);
        EXPECT_NE(w.find("kid2"), nullptr);
        ASSERT_NE(good->get("Recorder"), nullptr);
        EXPECT_EQ(static_cast<Recorder*>(good->get("Recorder"))->hits, 0) << "an int out of range keeps its default";
        EXPECT_EQ(w.find("after"), nullptr);
        EXPECT_EQ(w.find("last"), nullptr);
        const std::string file = "scenes/mistyped";
        for (const char* where : {"objects/0", "objects/1/children/0", "objects/1/children/1", "objects/1/components/1",
                                  "objects/1/components/2", "objects/2", "objects/3", "objects/4"})
            EXPECT_TRUE(logged_error_with(w, file, where)) << where;
        EXPECT_TRUE(logged_error_with(w, file, "hits")) << "the out-of-range field is named";
    }
}

TEST(Content, ABuildOfAWrongTypedObjectIsRefusedWithoutAnException) {
    World w(WorldConfig{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080});
    struct Case {
        const char* doc;
        bool built;  // a bad list or component leaves the object without it
    } cases[] = {{R"({"name": 5})", false},
                 {R"({"active": "yes"})", false},
                 {R"({"tag": 1})", false},
                 {R"({"persistent": 0})", false},
                 {R"([1, 2])", false},
                 {R"({"components": [{"type": ["Recorder"]}, {"type": "Recorder", "enabled": 1}]})", true},
                 {R"({"children": {"a": 1}})", true},
                 {R"({"components": 1})", true}};
    for (const Case& c : cases) {
        const std::size_t before = w.log().lines().size();
        GameObject* o = nullptr;
        EXPECT_NO_THROW(o = w.build(json::parse(c.doc), nullptr, "templates/odd")) << c.doc;
        EXPECT_EQ(o != nullptr, c.built) << c.doc;
        if (o) {
            // In the case with two component entries both are dropped: a list is no type name, and
            // a number for enabled costs the whole component. An int out of range is milder: the
            // component stays and only the field keeps its default.
            EXPECT_EQ(o->get("Recorder"), nullptr) << c.doc;
        }
        // All cases share one World and the name templates/odd, so an earlier case's line could
        // satisfy the search below; the grown log shows that this build wrote a line of its own.
        EXPECT_GT(w.log().lines().size(), before) << c.doc;
        EXPECT_TRUE(logged_error_with(w, "templates/odd", "")) << c.doc;
    }
}

TEST(Content, IntFieldsOutOfRangeAreRefusedWithALogLine) {
    World w(WorldConfig{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080});
    struct Case {
        // Text, spliced into the JSON so that the parser sees the number as written. 5.7 loses its
        // fraction and becomes 5; -2147483648 is the lowest int and still fits, while 2147483648
        // is one past the highest. Converting a double outside the int range is undefined in C++,
        // so such a value must not reach the cast.
        const char* hits;
        int want;
        bool refused;
    } cases[] = {{"5", 5, false},         {"5.7", 5, false},   {"-2147483648", INT_MIN, false},
                 {"2147483648", 0, true}, {"3.4e39", 0, true}, {"-1e300", 0, true},
                 {"1e12", 0, true}};
    for (const Case& c : cases) {
        const std::size_t before = w.log().lines().size();
        GameObject* o =
            w.build(json::parse(std::string(R"({"components": [{"type": "Recorder", "hits": )") + c.hits + "}]}"),
                    nullptr, "templates/numbers");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(static_cast<Recorder*>(o->get("Recorder"))->hits, c.want) << c.hits;
        // Compared both ways: a refused number must add a line, and an accepted one, 5.7 included,
        // must add none.
        EXPECT_EQ(w.log().lines().size() > before, c.refused) << c.hits;
    }
}

// A window's build reads what a component names on worker threads: the results are those of a read in the
// frame, none of them counts as a sound decoded in the frame, and a missing one is reported as before.
TEST(Content, PrefetchedSoundsAndTemplatesMatchOnesReadInTheFrame) {
    // The json library takes a braced list as an object when each entry is a pair starting with a
    // string, as here; the inner list holds plain strings and stays an array.
    const json doc = {{"clip", "sfx/soft_click"},
                      {"list", {"ambient/wind", "Prefab/ShellAnimHold"}},
                      {"name", "no folder, no look-up"},
                      {"gone", "sfx/none_such"}};
    World ahead(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 1920, 1080});
    World inline_(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 1920, 1080});
    Resources& r = ahead.resources();
    bool done = r.prefetch(doc);
    EXPECT_FALSE(done) << "the reads have only begun";
    // The same call starts the reads and reports on them, so it is repeated with the same document
    // until it returns true, for up to 5000 sleeps of a millisecond.
    for (int i = 0; !done && i < 5000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = r.prefetch(doc);
    }
    ASSERT_TRUE(done);
    for (const char* sound : {"sfx/soft_click", "ambient/wind"}) {
        SCOPED_TRACE(sound);
        const auto a = r.audio(sound), b = inline_.resources().audio(sound);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(a->sound->steps.empty()) << "read from a 16-bit file, kept as 16-bit steps";
        EXPECT_EQ(a->sound->steps, b->sound->steps);
        EXPECT_EQ(a->seconds, b->seconds);
    }
    EXPECT_EQ(r.sounds_decoded(), 0u);
    // This World was asked for the same two sounds in the loop and decoded both itself, so the
    // counter does count and the 0 above means something.
    EXPECT_EQ(inline_.resources().sounds_decoded(), 2u);
    const auto t = r.json_doc("Prefab/ShellAnimHold");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(*t, *inline_.resources().json_doc("Prefab/ShellAnimHold"));
    EXPECT_EQ(r.audio("sfx/none_such"), nullptr);
    EXPECT_TRUE(r.prefetch(doc)) << "all read: nothing is read again";
}

}  // namespace
}  // namespace fireline_test
