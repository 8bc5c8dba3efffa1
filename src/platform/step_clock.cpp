/*
 * Keeps a balance of unspent real time, pays it out in whole steps and goes negative when steps
 * are taken early.
 */
#include "platform/step_clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kEarly = StepClock::kStep / 4;
}

int StepClock::advance(double real_seconds, int at_least) {
    if (!(real_seconds > 0)) real_seconds = 0;  // NaN and a clock that went back count as no time
    owed_ += real_seconds;
    // A 15 ms frame, with a quarter step added, makes one step and leaves about -1.67 ms owed.
    int steps = static_cast<int>(std::floor((owed_ + kEarly) / kStep));
    if (steps > kMaxSteps) {
        dropped_ += owed_ - kMaxSteps * kStep;
        steps = kMaxSteps;
        owed_ = kMaxSteps * kStep;
    }
    if (steps < at_least) steps = at_least;
    owed_ = std::max(-kStep, owed_ - steps * kStep);
    return steps;
}

double StepClock::until_next() const { return std::max(0.0, kStep - kEarly - owed_); }

}  // namespace platform
