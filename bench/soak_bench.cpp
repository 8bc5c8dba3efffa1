// The soak bench: peak memory (maximum resident size, getrusage) of a long headless session, each part in a process
// of its own so one part's peak does not hide the next one's.
//   fire:  bench/scenarios/soak.scn's set-up, then full-automatic fire, peak reported at 10, 100 and 300 minutes;
//   walks: bench/soak/menu.scn, then bench/soak/walk.scn (menu to gun view and back) 5,000 times, peak reported at
//          walks 100, 1,000 and 5,000.
// Each part is flat when its last peak is within 1 MB of its first; the exit code is 1 when one is not.
// --fire M,M,... and --walks N,N,... change the checkpoints; --only fire|walks runs one part.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "desktop_host/desktop_host.h"
#include "platform/backend/headless/scenario.h"
#include "platform/world.h"

namespace fs = std::filesystem;

namespace {

constexpr long kFlatKb = 1024;

long max_rss_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;  // kilobytes on Linux
}

std::string read(const fs::path& f) {
    std::ifstream in(f);
    if (!in) throw std::runtime_error("cannot read " + f.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<long> numbers(const std::string& list) {
    std::vector<long> out;
    std::stringstream ss(list);
    for (std::string n; std::getline(ss, n, ',');) out.push_back(std::stol(n));
    return out;
}

struct Part {
    platform::ScenarioRunner& runner;
    std::ostringstream& err;
    void run(const std::string& text, const std::string& what) {
        if (runner.run_text(text) != 0) throw std::runtime_error(what + ": " + err.str());
    }
};

// Prints one checkpoint and returns its peak.
long report(const char* part, long at, const char* unit, long first) {
    const long kb = max_rss_kb();
    std::printf("%-6s %7ld %-7s max RSS %8.1f MB", part, at, unit, static_cast<double>(kb) / 1024);
    if (first >= 0) std::printf("  (%+ld KB)", kb - first);
    std::printf("\n");
    std::fflush(stdout);
    return kb;
}

bool flat(const char* part, long first, long last) {
    const bool ok = last - first <= kFlatKb;
    std::printf("%-6s %s: %+ld KB from the first checkpoint to the last\n", part, ok ? "flat" : "GROWS", last - first);
    return ok;
}

int fire(platform::ScenarioRunner& runner, std::ostringstream& err, const std::vector<long>& minutes) {
    Part p{runner, err};
    const std::string script = read(fs::path(FIRELINE_BENCH_DIR) / "scenarios" / "soak.scn");
    const auto m = script.find("\nmeasure ");
    if (m == std::string::npos) throw std::runtime_error("soak.scn has no measure line");
    const auto tail = script.find('\n', m + 1);
    p.run(script.substr(0, m + 1), "soak set-up");
    const long per_minute = std::lround(60 / runner.frame_length());
    long done = 0, first = -1, last = 0;
    for (long at : minutes) {
        if (at > done) p.run("frames " + std::to_string((at - done) * per_minute) + "\n", "fire");
        done = std::max(done, at);
        last = report("fire", at, "minutes", first);
        if (first < 0) first = last;
    }
    if (tail != std::string::npos) p.run(script.substr(tail + 1), "soak's last lines");
    return flat("fire", first, last) ? 0 : 1;
}

int walks(platform::ScenarioRunner& runner, std::ostringstream& err, const std::vector<long>& counts) {
    Part p{runner, err};
    const fs::path dir = fs::path(FIRELINE_BENCH_DIR) / "soak";
    runner.desktop_host = [](platform::World& w) -> std::unique_ptr<platform::Host> {
        return std::make_unique<fireline::DesktopHost>(w, fireline::DesktopHostOptions{});
    };
    p.run(read(dir / "menu.scn"), "menu.scn");
    const std::string walk = read(dir / "walk.scn");
    long done = 0, first = -1, last = 0;
    for (long at : counts) {
        for (; done < at; ++done) p.run(walk, "walk " + std::to_string(done + 1));
        last = report("walks", at, "walks", first);
        if (first < 0) first = last;
    }
    return flat("walks", first, last) ? 0 : 1;
}

// Runs one part in a child process with a data folder of its own.
int in_child(const char* name, int (*part)(platform::ScenarioRunner&, std::ostringstream&, const std::vector<long>&),
             const std::vector<long>& at) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        const fs::path data = fs::temp_directory_path() / ("fireline-soak-" + std::to_string(::getpid()));
        int code = 2;
        try {
            std::ostringstream err;
            platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080}, err);
            code = part(runner, err, at);
        } catch (const std::exception& e) {
            std::printf("%-6s FAILED: %s\n", name, e.what());
        }
        std::error_code ec;
        fs::remove_all(data, ec);
        std::fflush(stdout);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> fire_at{10, 100, 300}, walks_at{100, 1000, 5000};
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--fire") fire_at = numbers(argv[i + 1]);
        else if (a == "--walks") walks_at = numbers(argv[i + 1]);
        else if (a == "--only") only = argv[i + 1];
        else {
            std::cerr << "usage: fireline_soak_bench [--fire M,M,...] [--walks N,N,...] [--only fire|walks]\n";
            return 2;
        }
    }
    int worst = 0;
    if (only.empty() || only == "walks") worst = std::max(worst, in_child("walks", walks, walks_at));
    if (only.empty() || only == "fire") worst = std::max(worst, in_child("fire", fire, fire_at));
    return worst;
}
