// One fixed walk through the game (tests/fixtures/determinism/walk.scn) whose dumps hash to a pinned value, so a
// change in frame order, randomness or any game state it reaches cannot pass unnoticed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/headless/scenario.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// FNV-1a 64 of the canonical dumps. Re-pinning is a commit of its own that says why the walk's state changed.
constexpr const char* kPinnedHash = "131cd9f1bfea79e0";

// The walk's dumps, in the order the script writes them.
const std::vector<std::string> kDumps = {"1-menu.json", "2-mg1.json", "3-r30.json", "4-r30-later.json"};

std::uint64_t fnv1a64(std::string_view text, std::uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    std::ostringstream s;
    s << std::hex;
    s.width(16);
    s.fill('0');
    s << v;
    return s.str();
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Floats to 4 decimals (so the last bits of a sum or a sine, which compilers and flags may round differently, do
// not count) and the data folder's path, which is the build folder's, out of every string.
void canonicalise(json& j, const std::string& data_dir) {
    if (j.is_object() || j.is_array()) {
        for (auto& v : j) canonicalise(v, data_dir);
    } else if (j.is_number_float()) {
        const double x = j.get<double>();
        if (std::isfinite(x)) {
            double r = std::round(x * 1e4) / 1e4;
            if (r == 0) r = 0;  // no -0
            j = r;
        }
    } else if (j.is_string()) {
        std::string s = j.get<std::string>();
        replace_all(s, data_dir, "<data>");
        j = s;
    }
}

// A folder the test owns under the build folder; the dumps are written in it as the script names them.
struct CurrentFolder {
    fs::path before = fs::current_path();
    explicit CurrentFolder(const fs::path& to) { fs::current_path(to); }
    ~CurrentFolder() { fs::current_path(before); }
};

TEST(Determinism, TheWalkKeepsItsPinnedHash) {
    const fs::path root = fs::path(FIRELINE_BINARY_DIR) / "determinism";
    const fs::path run = root / "run", latest = root / "latest", pinned = root / "pinned";
    fs::remove_all(run);
    fs::remove_all(latest);
    fs::create_directories(run / "data");
    fs::create_directories(latest);
    const fs::path data = run / "data";

    std::ostringstream err;
    {
        CurrentFolder in(run);
        platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1280, 720}, err);
        ASSERT_EQ(runner.run_file(fs::path(FIRELINE_FIXTURE_DIR) / "determinism" / "walk.scn"), 0) << err.str();
    }

    std::uint64_t h = 14695981039346656037ull;
    std::vector<std::pair<std::string, std::string>> canonical;
    for (const std::string& name : kDumps) {
        std::ifstream in(run / name);
        ASSERT_TRUE(in) << "the walk wrote no " << name;
        json j = json::parse(in);
        canonicalise(j, data.string());
        const std::string text = j.dump(1) + "\n";
        h = fnv1a64(name + "\n", h);
        h = fnv1a64(text, h);
        std::ofstream(latest / name) << text;
        canonical.emplace_back(name, text);
    }

    const std::string got = hex(h);
    if (got == kPinnedHash) {
        // The last passing run's dumps stay beside the next one's, to diff against after a change.
        fs::create_directories(pinned);
        for (auto& [name, text] : canonical) std::ofstream(pinned / name) << text;
        return;
    }
    ADD_FAILURE() << "the determinism walk hashes to " << got << ", pinned " << kPinnedHash << ".\n"
                  << "Its canonical dumps are in " << latest.string() << "; the last passing run's, if this build "
                  << "folder had one, in " << pinned.string() << " (diff -r them).\n"
                  << "If the change is meant, re-pin: set kPinnedHash in " << __FILE__ << " to " << got
                  << " in a commit of its own that says why the walk's state changed.";
}

}  // namespace
