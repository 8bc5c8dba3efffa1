#pragma once
// How many drawn pixels a browser canvas gets per CSS pixel, chosen for the frame budget. A phone's screen may
// have three pixels to the CSS pixel; drawing them all can take longer than a frame. We start at a capped
// ratio, step down while frames run long and up again while they are short, never below one drawn pixel per
// CSS pixel, so the interface stays as sharp as on an ordinary screen.
//
//     DrawRatio ratio(device_pixel_ratio);
//     if (ratio.frame(interval_seconds, now_seconds)) resize the canvas to css size * ratio.ratio();

#include <vector>

namespace platform {

class DrawRatio {
public:
    static constexpr double kCap = 2;         // past two, a phone's picture barely changes and costs 2.25x
    static constexpr double kLong = 0.021;    // a frame interval median above this is too slow (under ~48 Hz)
    static constexpr double kShort = 0.0185;  // one at or below this keeps up with a 60 Hz screen
    static constexpr int kWindow = 30;        // frames judged together
    static constexpr double kRetry = 20;      // seconds before trying again a ratio found too slow

    explicit DrawRatio(double device_ratio);
    double ratio() const { return ratio_; }
    double floor() const { return floor_; }
    double ceiling() const { return cap_; }
    // One frame interval; true when the ratio changed.
    bool frame(double interval_seconds, double now_seconds);

private:
    double cap_, floor_, ratio_;
    double too_slow_ = 0, too_slow_at_ = 0;  // the lowest ratio found too slow, and when
    std::vector<double> window_;
};

}  // namespace platform
