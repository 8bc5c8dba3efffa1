// Lifecycle rules when the game changes the world from inside a frame (a sequence, an update), where most
// game code does it: objects made start before they are drawn, a component disabled before its first frame
// never starts, and a wait never resumes in the frame it began.

#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "recorder.h"

namespace fireline_test {
namespace {

// Writes into the same journal as the recorders, so the place of "render" among their entries
// tells what ran before the drawing.
struct JournalRenderer : Renderer {
    void render(World&) override { journal().push_back("render"); }
};

// Gives the place of the first match, or j.size() when there is none. The tests therefore read
// "less than size" as "it happened" and "equal to size" as "it did not".
std::size_t index_of(const std::vector<std::string>& j, const std::string& what) {
    return static_cast<std::size_t>(std::find(j.begin(), j.end(), what) - j.begin());
}

class Maker : public Component {
public:
    static void describe(Describe<Maker>&) {}
    // What update does on the frame it is armed.
    std::function<void(Maker&)> on_update;
    void update() override {
        // The function is taken out before it is called, so it runs once for each arming, and it
        // may arm the next one without that being wiped afterwards.
        if (auto f = std::exchange(on_update, nullptr)) f(*this);
    }
    Recorder* make(const std::string& label, bool enabled = true) {
        GameObject* o = world().create_object(label);
        auto r = std::make_unique<Recorder>();
        r->label = label;
        // Set before add, so the component already has its enabled state when it joins the object.
        // The object then owns it, and the returned pointer is only borrowed.
        r->set_enabled(enabled);
        return static_cast<Recorder*>(o->add(std::move(r)));
    }
    Sequence make_after_a_frame() {
        co_await next_frame();
        journal().push_back("made in a sequence");
        make("made");
    }
    // Both parameters are taken by value because they must live in the coroutine's own frame: the
    // caller's temporaries are gone by the time it resumes.
    Sequence wait_then_note(WaitAwaiter wait, std::string what) {
        journal().push_back(what + " begins");
        co_await std::move(wait);
        journal().push_back(what + " resumes");
    }
};
FIRELINE_COMPONENT(Maker)

struct InsideFrame : ::testing::Test {
    World w;
    JournalRenderer renderer;
    Maker* maker = nullptr;
    void SetUp() override {
        w.create_scene("test");
        w.set_renderer(&renderer);
        maker = w.create_object("maker")->add<Maker>();
        // Gets the maker's own first frame over with and empties the journal, so a test sees only
        // entries from its own frames.
        w.step(kFrame);
        take_journal();
    }
    // Members are destroyed in reverse order, the renderer before the world, so the world must let
    // go of its pointer first.
    void TearDown() override { w.set_renderer(nullptr); }
};

TEST_F(InsideFrame, AnObjectMadeInASequenceStartsBeforeItIsDrawn) {
    maker->start_sequence(maker->make_after_a_frame());
    w.step(kFrame);
    const auto j = take_journal();
    ASSERT_LT(index_of(j, "made in a sequence"), j.size());
    ASSERT_LT(index_of(j, "made.start"), j.size()) << "it started in the frame it was made";
    EXPECT_LT(index_of(j, "made.start"), index_of(j, "render"));
    EXPECT_LT(index_of(j, "made.start"), index_of(j, "made.late_update"));
}

TEST_F(InsideFrame, AComponentDisabledBeforeItsFirstFrameNeverStarts) {
    Recorder* r = nullptr;
    // Added while enabled and disabled within the same update, so it is the start still pending
    // that has to be dropped.
    maker->on_update = [&](Maker& m) {
        r = m.make("idle");
        r->set_enabled(false);
    };
    for (int i = 0; i < 5; ++i) w.step(kFrame);
    auto j = take_journal();
    EXPECT_EQ(index_of(j, "idle.start"), j.size()) << "disabled before its first frame";
    EXPECT_EQ(index_of(j, "idle.update"), j.size());
    r->set_enabled(true);
    w.step(kFrame);
    j = take_journal();
    EXPECT_LT(index_of(j, "idle.start"), index_of(j, "idle.update")) << "enabled, it starts before its first update";
}

TEST_F(InsideFrame, AWaitNeverResumesInTheFrameItBegan) {
    // Apart from the plain next frame, these waits are already over when they begin, so only the
    // rule itself can hold them back until the next frame.
    const struct {
        const char* what;
        WaitAwaiter (*wait)();
    } cases[] = {
        {"zero seconds", [] { return wait_seconds(0); }},
        {"zero real seconds", [] { return wait_realtime(0); }},
        {"next frame", [] { return next_frame(); }},
        {"a true condition", [] { return wait_until([] { return true; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        maker->on_update = [&](Maker& m) { m.start_sequence(m.wait_then_note(c.wait(), c.what)); };
        w.step(kFrame);
        auto j = take_journal();
        EXPECT_LT(index_of(j, std::string(c.what) + " begins"), j.size());
        EXPECT_EQ(index_of(j, std::string(c.what) + " resumes"), j.size()) << "resumed in the frame it began";
        w.step(kFrame);
        j = take_journal();
        EXPECT_LT(index_of(j, std::string(c.what) + " resumes"), j.size()) << "and in the next one it does";
    }
}

}  // namespace
}  // namespace fireline_test
