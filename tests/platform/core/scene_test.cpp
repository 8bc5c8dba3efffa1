#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "recorder.h"

namespace fireline_test {
namespace {

TEST(Scenes, AsyncLoadHoldsActivationBackAndNeverBuildsEverythingInOneFrame) {
    World w(WorldConfig{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080});
    ASSERT_TRUE(w.load_scene("first"));
    take_journal();
    auto op = w.load_scene_async("big");
    op->allow_activation = false;
    int frames = 0;
    while (op->progress() < 0.9f && frames < 100) {
        w.step(kFrame);
        ++frames;
    }
    EXPECT_GT(frames, 3) << "600 objects are built over several frames";
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    EXPECT_FALSE(op->done());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(w.find("o1"), nullptr) << "nothing of the new scene shows before activation";
    EXPECT_NE(w.find("old"), nullptr);
    auto j = take_journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "n1.awake"), 0);

    op->allow_activation = true;
    w.step(kFrame);
    EXPECT_TRUE(op->done());
    EXPECT_EQ(w.active_scene()->name(), "big");
    EXPECT_NE(w.find("o599"), nullptr);
    w.step(kFrame);
    EXPECT_EQ(w.find("old"), nullptr) << "the scene before is gone";
    EXPECT_NE(w.find("keeper"), nullptr) << "objects kept across loads stay";
    j = take_journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "old.on_destroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "keeper.on_destroy"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "n599.start"), 1);
}

struct Waiter : Component {
    bool loaded = false;
    static void describe(Describe<Waiter>&) {}
    Sequence load() {
        auto op = world().load_scene_async("big");
        co_await op;
        loaded = true;
    }
};
FIRELINE_COMPONENT(Waiter)

// Files that arrive after the start: the load waits for them, then goes on as any other.
TEST(Scenes, AGatedLoadWaitsForItsFiles) {
    World w(WorldConfig{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080});
    ASSERT_TRUE(w.load_scene("first"));
    bool arrived = false;
    w.set_load_gate([&] { return arrived; });
    auto op = w.load_scene_async("big");
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_FLOAT_EQ(op->progress(), 0.0f) << "nothing is read before the files are in";
    EXPECT_NE(w.find("old"), nullptr);
    arrived = true;
    for (int i = 0; i < 100 && !op->done(); ++i) w.step(kFrame);
    EXPECT_TRUE(op->done());
    EXPECT_NE(w.find("o1"), nullptr);
}

TEST(Scenes, ASequenceCanAwaitALoad) {
    World w(WorldConfig{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080});
    ASSERT_TRUE(w.load_scene("first"));
    GameObject* keeper = w.find("keeper");
    auto* waiter = keeper->add<Waiter>();
    waiter->start_sequence(waiter->load());
    for (int i = 0; i < 60 && !waiter->loaded; ++i) w.step(kFrame);
    EXPECT_TRUE(waiter->loaded);
    EXPECT_NE(w.find("o10"), nullptr);
    // References inside a scene resolve across its roots.
    auto* counter = w.find("panel")->get("Counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->info()->field("target")->write(*counter), "panel/label");
}

TEST(Scenes, AMissingSceneIsAnErrorNotACrash) {
    World w(WorldConfig{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080});
    EXPECT_FALSE(w.load_scene("nowhere"));
    auto op = w.load_scene_async("nowhere");
    w.step(kFrame);
    EXPECT_TRUE(op->done());
    EXPECT_FALSE(op->error().empty());
}

// A window's load builds a slice of objects a frame within its time budget (at least one, however small the
// budget): the scene it ends with is the one a headless load builds, every object and lifecycle call in order.
TEST(Scenes, ABudgetedLoadBuildsTheSameSceneInMoreSlices) {
    struct Run {
        std::vector<std::string> objects, journal;
        int frames = 0;
    };
    auto load = [](double budget_ms) {
        WorldConfig cfg{FIRELINE_FIXTURE_DIR "/core", {}, {}, 1920, 1080};
        cfg.build_budget_ms = budget_ms;
        World w(cfg);
        EXPECT_TRUE(w.load_scene("first"));
        take_journal();
        Run r;
        auto op = w.load_scene_async("big");
        // A budgeted load reads its file on a worker thread: frames go on meanwhile, for at most ten seconds.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!op->done() && (r.frames < 5000 || std::chrono::steady_clock::now() < give_up)) {
            w.step(kFrame);
            ++r.frames;
            if (r.frames > 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        w.step(kFrame);
        w.each_object([&](GameObject& o) { r.objects.push_back(o.path() + "#" + std::to_string(o.id())); });
        // Every frame's updates of the scene before differ with the number of frames; the rest must not.
        for (auto& e : take_journal())
            if (e.find(".update") == std::string::npos && e.find(".late_update") == std::string::npos)
                r.journal.push_back(e);
        return r;
    };
    const Run fixed = load(0), budgeted = load(1e-6);
    EXPECT_EQ(budgeted.objects, fixed.objects);
    EXPECT_EQ(budgeted.journal, fixed.journal);
    EXPECT_GT(budgeted.frames, 600) << "one object a frame on a budget too small for two";
    EXPECT_LT(fixed.frames, 20);
}

}  // namespace
}  // namespace fireline_test
