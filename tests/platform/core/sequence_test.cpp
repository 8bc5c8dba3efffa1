/*
 * Checks how coroutine sequences and delayed calls behave as a world is stepped frame by frame.
 * The test component's coroutines append words to a log as they run, so the order of the entries
 * shows when each stretch of code ran. The fixture builds a scene holding one such component and
 * steps one frame before the test body begins. Tests then start sequences, step the world, and
 * compare the log or the world's count of live sequences.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "recorder.h"

namespace fireline_test {
namespace {

class Seq : public Component {
public:
    // The call by name through send needs Routine registered here.
    static void describe(Describe<Seq>& d) { d.method("Routine", &Seq::Routine); }
    std::vector<std::string> log;
    double resumed_at = -1;

    Sequence steps(double seconds, bool real) {
        log.push_back("begin");
        if (real) co_await wait_realtime(seconds);
        else co_await wait_seconds(seconds);
        resumed_at = world().time().time;
        log.push_back("after");
    }
    // The name is taken by value because the coroutine frame keeps its own copy of a value
    // parameter; a reference to the caller's temporary string would dangle by the time the frame
    // is resumed. Each entry is followed by a wait, so n = 2 logs entry 0 at the start, entry 1 a
    // frame later, and ends one frame after that.
    Sequence counter(std::string name, int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back(name + std::to_string(i));
            co_await next_frame();
        }
    }
    Sequence parent(int child_frames = 2) {
        log.push_back("parent begin");
        co_await counter("child", child_frames);
        log.push_back("parent end");
    }
    Sequence Routine() {
        log.push_back("routine");
        co_await next_frame();
        log.push_back("routine done");
    }
    Sequence thrower() {
        // This wait moves the throw out of start_sequence and into a later step of the world.
        co_await next_frame();
        throw std::runtime_error("boom");
    }
};
FIRELINE_COMPONENT(Seq)

struct SeqWorld : ::testing::Test {
    World w;
    Seq* s = nullptr;
    void SetUp() override {
        w.create_scene("test");
        s = w.create_object("o")->add<Seq>();
        w.step(kFrame);
    }
    // Steps first and looks afterwards, so 1 means that a single step was enough. The whole log is
    // searched, so an entry written before the call also gives 1. The limit keeps a sequence that
    // never gets there from hanging the test.
    int frames_until(const std::string& entry, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            w.step(kFrame);
            if (std::find(s->log.begin(), s->log.end(), entry) != s->log.end()) return i;
        }
        return -1;
    }
};

TEST_F(SeqWorld, RunsToItsFirstWaitAtOnce) {
    s->start_sequence(s->steps(0.5, false));
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"}));
}

struct TimeCase {
    double time_scale;
    bool realtime;
    int expected_frames;  // of 1/60 s for a 0.5 s wait
};

// SeqWorld already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SeqTimeScale : public SeqWorld, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(SeqTimeScale, GameWaitsFollowTheTimeScaleRealWaitsDoNot) {
    const TimeCase c = GetParam();
    w.set_time_scale(c.time_scale);
    s->start_sequence(s->steps(0.5, c.realtime));
    const int frames = frames_until("after");
    EXPECT_NEAR(frames, c.expected_frames, 1);
}

// At scale 0.25 a frame of 1/60 s moves game time by 1/240 s, so 0.5 s takes 120 frames. The
// real-time cases stay at 30 whatever the scale.
INSTANTIATE_TEST_SUITE_P(Scales, SeqTimeScale,
                         ::testing::Values(TimeCase{1.0, false, 30}, TimeCase{0.5, false, 60},
                                           TimeCase{0.25, false, 120}, TimeCase{0.5, true, 30},
                                           TimeCase{0.1, true, 30}));

TEST_F(SeqWorld, ZeroWaitStillWaitsAFrame) {
    s->start_sequence(s->steps(0, false));
    EXPECT_EQ(s->log.size(), 1u);
    EXPECT_EQ(frames_until("after"), 1);
}

TEST_F(SeqWorld, SeveralRunSideBySide) {
    s->start_sequence(s->counter("a", 3));
    s->start_sequence(s->counter("b", 3));
    w.step(kFrame);
    w.step(kFrame);
    // The first pair was logged by the two start calls, before any step. After two steps both
    // counters have written their last entry but still sit in the wait that follows it, hence a
    // count of 2 until the third step.
    EXPECT_EQ(s->log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
    EXPECT_EQ(w.sequence_count(), 2u);
    w.step(kFrame);
    EXPECT_EQ(w.sequence_count(), 0u);
}

TEST_F(SeqWorld, DeactivationStopsEverySequenceAndReactivationDoesNotResume) {
    s->start_sequence(s->counter("a", 100));
    s->start_sequence(s->steps(0.2, false));
    w.step(kFrame);
    s->object().set_active(false);
    EXPECT_EQ(w.sequence_count(), 0u);
    s->object().set_active(true);
    // Thirty frames are 0.5 s, well past the 0.2 s wait, so a sequence that had survived would
    // have logged by now.
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "after"), 0);
    EXPECT_EQ(s->log.back(), "a1");
}

TEST_F(SeqWorld, StoppedByHandleOrAllAtOnce) {
    auto a = s->start_sequence(s->counter("a", 100));
    s->start_sequence(s->counter("b", 100));
    s->stop_sequence(a);
    w.step(kFrame);
    EXPECT_EQ(s->log, (std::vector<std::string>{"a0", "b0", "b1"}));
    s->stop_all_sequences();
    w.step(kFrame);
    EXPECT_EQ(s->log.size(), 3u);
}

TEST_F(SeqWorld, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    s->object().set_active(false);
    // Calling counter only creates the sequence; its body runs once it is started. A refused start
    // therefore leaves no "a0" behind.
    auto h = s->start_sequence(s->counter("a", 3));
    EXPECT_FALSE(h);
    EXPECT_TRUE(s->log.empty());
    EXPECT_EQ(w.log().lines().back().level, LogLevel::error);
}

TEST_F(SeqWorld, AwaitingAChildWaitsForItToEnd) {
    s->start_sequence(s->parent());
    EXPECT_EQ(s->log, (std::vector<std::string>{"parent begin", "child0"}));
    // The child is resumed in steps 1 and 2 and ends in the second; the parent goes on in step 3.
    EXPECT_EQ(frames_until("parent end"), 3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"parent begin", "child0", "child1", "parent end"}));
}

TEST_F(SeqWorld, AChildThatEndsAtOnceCostsTheParentNoFrame) {
    s->start_sequence(s->parent(0));
    EXPECT_EQ(s->log, (std::vector<std::string>{"parent begin", "parent end"}));
    EXPECT_EQ(w.sequence_count(), 0u);
}

TEST_F(SeqWorld, ConditionWaits) {
    bool open = false;
    // The pointers are parameters, not captures: parameters are copied into the coroutine frame,
    // while captures would stay in the lambda object and die with it.
    auto seq = [](Seq* self, bool* flag) -> Sequence {
        co_await wait_until([flag] { return *flag; });
        self->log.push_back("opened");
    };
    s->start_sequence(seq(s, &open));
    for (int i = 0; i < 5; ++i) w.step(kFrame);
    EXPECT_TRUE(s->log.empty());
    open = true;
    w.step(kFrame);
    EXPECT_EQ(s->log, (std::vector<std::string>{"opened"}));
}

TEST_F(SeqWorld, AMethodReturningASequenceStartsItWhenCalledByName) {
    s->object().send("Routine");
    EXPECT_EQ(s->log, (std::vector<std::string>{"routine"}));
    w.step(kFrame);
    EXPECT_EQ(s->log.back(), "routine done");
}

TEST_F(SeqWorld, AThrowingSequenceIsLoggedAndEnds) {
    s->start_sequence(s->thrower());
    w.step(kFrame);
    EXPECT_EQ(w.sequence_count(), 0u);
    EXPECT_NE(w.log().lines().back().text.find("boom"), std::string::npos);
}

TEST_F(SeqWorld, DelayedAndRepeatingCalls) {
    int once = 0, repeat = 0;
    s->invoke([&] { ++once; }, 0.5);
    s->invoke_repeating([&] { ++repeat; }, 0.1, 0.1);
    // 29 frames are about 0.483 s, just short of the 0.5 s delay; three more make 0.533 s, by
    // which time the repeating call has been due five times.
    for (int i = 0; i < 29; ++i) w.step(kFrame);
    EXPECT_EQ(once, 0);
    for (int i = 0; i < 3; ++i) w.step(kFrame);
    EXPECT_EQ(once, 1);
    EXPECT_NEAR(repeat, 5, 1);
    s->object().set_active(false);
    EXPECT_FALSE(s->is_invoking()) << "delayed calls end with the object's activity";
}

// 0.11 s is 6.6 frames: each call comes in the first frame at or after k * 0.11 s from the start, so the calls
// keep to the period instead of drifting by the part of a frame each one waited.
TEST_F(SeqWorld, RepeatingCallsKeepToTheirPeriodOverWholeFrames) {
    constexpr double rate = 0.11;
    const double start = w.time().time;
    std::vector<double> at;
    s->invoke_repeating([&] { at.push_back(w.time().time - start); }, rate, rate);
    for (int i = 0; i < 600; ++i) w.step(kFrame);
    // 599 frames are 9.983 s, and 9.983 / 0.11 = 90.76, so 90 calls. Rounding every period up to 7
    // whole frames would give only 85 in 600 frames. The 1e-9 keeps a quotient a hair under a
    // whole number from losing a call.
    ASSERT_EQ(at.size(), static_cast<std::size_t>(std::floor(599 * kFrame / rate + 1e-9)));
    for (std::size_t k = 0; k < at.size(); ++k) {
        const double due = static_cast<double>(k + 1) * rate;
        EXPECT_GE(at[k], due - 1e-9) << "call " << k;
        EXPECT_LT(at[k], due + kFrame - 1e-9) << "call " << k << " came a frame or more after it was due";
    }
}

}  // namespace
}  // namespace fireline_test
