#pragma once
// Measures a sound the way we judge the recipes: level over time and where the
// energy sits in the spectrum.

#include <span>
#include <string>
#include <vector>

namespace sfx {

struct Frame {
    double start = 0.0;        // seconds
    double rms_db = -200.0;    // dBFS
    double peak_db = -200.0;   // dBFS
    double centroid_hz = 0.0;  // magnitude-weighted mean frequency
    double low = 0.0, mid = 0.0,
           high = 0.0;  // share of power below 250 Hz, 250-2500 Hz, above 2500 Hz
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

// Where the sound starts: the first sample within 20 dB of the peak (0 for
// silence).
double onset_seconds(std::span<const float> mono, int sample_rate);
// RMS, in dBFS, of the `span` seconds from the onset: how loud a report lands,
// whatever its length.
double loudness_db(std::span<const float> mono, int sample_rate, double span = 0.1);

// The power spectrum of `span` seconds from the onset in `bands` log-spaced
// bands from lo_hz to hi_hz, each band's level in dB relative to the whole (so
// two sounds compare by colour, not level). Hann frames of 8192, half
// overlapping, averaged.
std::vector<double> band_levels_db(std::span<const float> mono, int sample_rate, double span = 0.4, int bands = 32,
                                   double lo_hz = 40.0, double hi_hz = 16000.0);

}  // namespace sfx
