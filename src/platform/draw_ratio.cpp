#include "platform/draw_ratio.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
double quarter(double r) { return std::round(r * 4) / 4; }
}  // namespace

DrawRatio::DrawRatio(double device_ratio) {
    if (!(device_ratio > 0) || !std::isfinite(device_ratio)) device_ratio = 1;
    cap_ = std::min(device_ratio, kCap);
    floor_ = std::min(1.0, cap_);
    ratio_ = cap_;
    window_.reserve(kWindow);
}

bool DrawRatio::frame(double interval, double now) {
    if (!(interval > 0) || interval > 1) return false;  // the first frame, or back from a hidden page
    window_.push_back(interval);
    if (static_cast<int>(window_.size()) < kWindow) return false;
    std::nth_element(window_.begin(), window_.begin() + kWindow / 2, window_.end());
    const double median = window_[kWindow / 2];
    window_.clear();
    const double was = ratio_;
    if (median > kLong && ratio_ > floor_) {
        too_slow_ = too_slow_ > 0 ? std::min(too_slow_, ratio_) : ratio_;
        too_slow_at_ = now;
        // Drawing cost grows with the pixels, the square of the ratio: aim under the budget in one go.
        const double aim = ratio_ * std::sqrt(kShort / median);
        ratio_ = std::max(floor_, std::min(ratio_ - 0.25, quarter(aim)));
    } else if (median <= kShort && ratio_ < cap_) {
        const double next = std::min(cap_, ratio_ + 0.25);
        if (too_slow_ > 0 && next >= too_slow_ && now - too_slow_at_ < kRetry) return false;
        ratio_ = next;
    }
    return ratio_ != was;
}

}  // namespace platform
