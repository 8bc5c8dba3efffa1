#pragma once
// Real time into whole game steps of 1/60 s, for the front ends that draw at the screen's pace.
//
//     StepClock clock;
//     const int steps = clock.advance(measured_frame_seconds);  // run this many World::step(kStep), draw once
//
// A screen near 60 Hz gets one step a frame despite its jitter (a step may start up to a quarter step early);
// a faster one gets none on some frames; a slow one several, up to kMaxSteps. A frame longer than that (a stall,
// a phone putting the page aside) drops the rest, so the game never races to catch up afterwards.

namespace platform {

class StepClock {
public:
    static constexpr double kStep = 1.0 / 60.0;
    // Frames of up to 8 steps (133 ms) keep game time on the wall clock.
    static constexpr int kMaxSteps = 8;

    // Adds a frame's real length; returns how many steps are due now, at least `at_least` (taken in advance
    // from the next frames, up to one step).
    int advance(double real_seconds, int at_least = 0);
    // Seconds until the next step is due.
    double until_next() const;
    // Forgets what is owed (the player was away).
    void reset() { owed_ = 0; }
    // Real time the clock has let go since it began: frames beyond kMaxSteps.
    double dropped() const { return dropped_; }

private:
    double owed_ = 0;
    double dropped_ = 0;
};

}  // namespace platform
