// fireline: play in a window, or run headless (scenarios, tests).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/backend/headless/scenario.h"
#include "platform/files/data_folder.h"
#include "platform/session.h"

#ifndef FIRELINE_VERSION
#define FIRELINE_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: fireline [--headless] [--scenario FILE] [--data-dir DIR] [--screen WxH] [--help] [--version]\n"
    "  --headless        run without a window (with --scenario: play the script and print the game log)\n"
    "  --scenario FILE   the scenario script to play\n"
    "  --data-dir DIR    where settings and files live (headless default: a fresh temporary folder)\n"
    "  --screen WxH      screen size in pixels (default 1920x1080 headless)\n";

struct Options {
    bool headless = false;
    std::optional<fs::path> scenario;
    std::optional<fs::path> data_dir;
    int width = 1920, height = 1080;
    bool screen_given = false;
};

[[noreturn]] void usage_error(const std::string& message) {
    std::cerr << "fireline: " << message << " (try --help)\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) usage_error(std::string(name) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "fireline " << FIRELINE_VERSION << "\n";
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scenario") {
            o.scenario = value("--scenario");
        } else if (a == "--data-dir") {
            o.data_dir = value("--data-dir");
        } else if (a == "--screen") {
            const std::string v = value("--screen");
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w <= 0 ||
                h <= 0 || w > 16384 || h > 16384)
                usage_error("--screen wants WxH, such as 1280x720, got '" + v + "'");
            o.width = w, o.height = h, o.screen_given = true;
        } else {
            usage_error("unknown argument '" + a + "'");
        }
    }
    if (o.scenario && !o.headless) usage_error("--scenario needs --headless");
    return o;
}

// A headless run without --data-dir never touches the player's own data.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "fireline-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

platform::SessionConfig session_config(const Options& o, const fs::path& data_dir) {
    platform::SessionConfig c;
    c.content_dir = FIRELINE_CONTENT_DIR;
    c.asset_dir = FIRELINE_ASSET_DIR;
    c.data_dir = data_dir;
    c.screen_width = o.width;
    c.screen_height = o.height;
    return c;
}

int run_headless(const Options& o) {
    TempFolder temp;
    const fs::path data = o.data_dir ? *o.data_dir : temp.path;
    auto cfg = session_config(o, data);
    cfg.log_to_stdout = true;
    platform::ScenarioRunner runner(cfg, std::cerr);
    if (o.scenario) {
        const int code = runner.run_file(*o.scenario);
        std::cout.flush();
        return code;
    }
    // No script: boot, play five seconds, quit.
    return runner.run_text("boot\nseconds 5\nquit\n");
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    if (o.headless) return run_headless(o);
    std::cerr << "fireline: the window front end is not part of this build; run with --headless\n";
    return 1;
}
