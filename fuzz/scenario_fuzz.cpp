// Scenario scripts: any text runs what it can and stops with a clear line and exit code. Commands that write
// files where the script says, and long runs, are left out.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common.h"
#include "platform/backend/headless/scenario.h"

namespace {

platform::SessionConfig config() {
    namespace fs = std::filesystem;
    const fs::path d = fuzz::scratch() / "scenario";
    fs::create_directories(d / "content/scenes");
    std::ofstream(d / "content/scenes/empty.json") << R"({"name": "empty", "objects": [
        {"name": "panel", "components": [{"type": "RectTransform"}],
         "children": [{"name": "button", "active": false}]}]})";
    platform::SessionConfig c;
    c.content_dir = d / "content";
    c.data_dir = d / "data";
    c.first_scene = "empty";
    return c;
}

// Keeps a script short to run and inside its own folders.
bool runnable(const std::string& script) {
    std::istringstream in(script);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (++lines > 64) return false;
        const auto args = platform::ScenarioRunner::split(line);
        if (args.empty()) continue;
        if (args[0] == "dump" || args[0] == "screenshot" || args[0] == "draw" || args[0] == "first-scene") return false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            char* end = nullptr;
            const double v = std::strtod(args[i].c_str(), &end);
            if (end != args[i].c_str() && (!std::isfinite(v) || std::fabs(v) > 200)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script = fuzz::text(data, size);
    if (!runnable(script)) return 0;
    static const platform::SessionConfig c = config();
    std::ostringstream err;
    platform::ScenarioRunner runner(c, err);
    runner.frame_cap = 20;
    const int rc = runner.run_text(script);
    if (rc < 0 || rc > 2) std::abort();
    return 0;
}
