#pragma once
// Measures a sound the way we judge the recipes: level over time and where the energy sits in the spectrum.

#include <span>
#include <string>
#include <vector>

namespace sfx {

struct Frame {
    double start = 0.0;        // seconds
    double rms_db = -200.0;    // dBFS
    double peak_db = -200.0;   // dBFS
    double centroid_hz = 0.0;  // magnitude-weighted mean frequency
    double low = 0.0, mid = 0.0, high = 0.0;  // share of power below 250 Hz, 250-2500 Hz, above 2500 Hz
};

struct Analysis {
    double seconds = 0.0;
    double peak_db = -200.0;
    double rms_db = -200.0;
    double dc = 0.0;
    double audible_until = 0.0;  // end of the last frame whose RMS is above -60 dBFS
    std::vector<Frame> frames;
};

Analysis analyze(std::span<const float> mono, int sample_rate, double window_seconds);
std::string to_text(const Analysis& a);

}  // namespace sfx
