// Plays bench scripts (bench/scenarios/*.scn, or the files named) for their whole length and reports the frames
// their `measure` lines timed: the median, 95th percentile and worst frame, and how many times faster than real
// time the measured frames ran. --each lists every measured frame.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend/headless/scenario.h"
#include "platform/backend/sdl/offscreen.h"
#include "platform/backend/sdl/sdl_front_end.h"

namespace fs = std::filesystem;

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

bool each = false;  // --each: every measured frame's milliseconds too

int play(const fs::path& file) {
    const fs::path data = fs::temp_directory_path() / ("fireline-bench-" + std::to_string(::getpid()));
    platform::SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080};
    std::ostringstream err;
    int code = 0;
    std::vector<double> t;
    double frame_length = 0;
    {
        platform::ScenarioRunner runner(c, err);
        runner.draw_hook = platform::offscreen_drawing(platform::window_renderer_options());  // as a window draws
        code = runner.run_file(file);
        t = runner.measured();
        frame_length = runner.frame_length();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    const std::string name = file.stem().string();
    if (code != 0) {
        std::printf("%-16s FAILED (exit %d): %s", name.c_str(), code, err.str().c_str());
        return code;
    }
    double total = 0;
    for (double x : t) total += x;
    const double n = static_cast<double>(t.size());
    std::printf("%-16s %7zu %9.1f %9.3f %9.3f %9.3f %9.0f\n", name.c_str(), t.size(), t.empty() ? 0 : total / n * 1e6,
                percentile(t, 0.5) * 1e3, percentile(t, 0.95) * 1e3,
                t.empty() ? 0 : *std::max_element(t.begin(), t.end()) * 1e3, total > 0 ? n * frame_length / total : 0);
    if (each)
        for (std::size_t i = 0; i < t.size(); ++i) std::printf("  frame %zu: %.3f ms\n", i, t[i] * 1e3);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--each") each = true;
        else files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        for (auto& e : fs::directory_iterator(fs::path(FIRELINE_BENCH_DIR) / "scenarios"))
            if (e.path().extension() == ".scn") files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    std::printf("%-16s %7s %9s %9s %9s %9s %9s\n", "script", "frames", "mean us", "median ms", "p95 ms", "worst ms",
                "x real");
    int worst = 0;
    for (auto& f : files) worst = std::max(worst, play(f));
    return worst;
}
