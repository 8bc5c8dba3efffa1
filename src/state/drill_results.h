#pragma once
// Where a finished drill run is filed and read back: per profile, per gun and per drill, the best run (with its replay)
// and the last one. The desktop host lends its profile store through the world service DrillResultsSlot; without one
// the results are kept for this launch only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class World;
}

namespace fireline {

// The drills, in the order of the card and the boards.
inline constexpr std::array<std::string_view, 4> kDrills = {"Ready", "Reload", "Bursts", "Stoppage"};
bool is_drill(std::string_view name);
// A gun's name as the gun table spells its slug: 1 to 32 of a-z, 0-9, '_' and '-'.
bool is_gun_name(std::string_view name);

// A replay longer than this, or not UTF-8 text without NUL bytes, is not kept (the run's numbers still are).
// A drill's inputs take a few KB; the file keeps one replay per profile, gun and drill.
inline constexpr std::size_t kMaxReplayBytes = 256 * 1024;
// What a kept replay may be: at most kMaxReplayBytes of well-formed UTF-8 without NUL bytes.
bool keepable_replay(std::string_view text);

struct DrillRun {
    int steps = 0;  // fixed 1/60 s steps from the "go" signal to the end
    int hits = 0;
    int score = 0;       // higher is better
    std::string replay;  // the run's replay text, kept as given; only the best run's is stored
    double seconds() const { return steps / 60.0; }
    bool operator==(const DrillRun&) const = default;
};

// a ranks above b: the higher score, then the fewer steps, then the more hits.
bool better_run(const DrillRun& a, const DrillRun& b);

struct DrillRecord {
    DrillRun best;
    DrillRun last;  // its replay is empty unless it is the best
    int runs = 0;
    bool operator==(const DrillRecord&) const = default;
};

class DrillResults {
public:
    virtual ~DrillResults() = default;
    // Files a finished run under the current profile and returns that gun's and drill's record after it. A drill or gun
    // that is not one, or negative steps or hits, files nothing (a warning says why) and returns what there was; a
    // replay over kMaxReplayBytes is dropped with a warning and the numbers are kept.
    virtual DrillRecord record(const std::string& gun, const std::string& drill, const DrillRun& run) = 0;
    // The current profile's record for that gun and drill, if it has run it.
    virtual std::optional<DrillRecord> find(const std::string& gun, const std::string& drill) const = 0;
};

// The world's slot (a world service); the holder keeps the store alive.
struct DrillResultsSlot {
    std::weak_ptr<DrillResults> results;
    std::shared_ptr<DrillResults> for_this_launch;  // used while no store is lent
};

// The store in the slot, else one kept for this launch only.
DrillResults& drill_results(platform::World& w);

// The record after run joins it: the new best if it ranks above the old, always the new last.
DrillRecord with_run(std::optional<DrillRecord> had, DrillRun run);

}  // namespace fireline
