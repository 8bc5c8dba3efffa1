/*
 * Checks, ranks and files finished drill runs. drill_results hands out the store lent through the
 * world's slot or, failing that, an in-memory one made on first need. That store's record refuses
 * bad names and negative counts, drops a replay that keepable_replay rejects, and has with_run
 * merge the run into the entry for its gun and drill.
 */
#include "state/drill_results.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/log/log.h"
#include "platform/world.h"

namespace fireline {

bool is_drill(std::string_view name) { return std::find(kDrills.begin(), kDrills.end(), name) != kDrills.end(); }

bool is_gun_name(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

bool keepable_replay(std::string_view text) {
    if (text.size() > kMaxReplayBytes) return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0) return false;
        // The length from the lead byte; overlong forms, surrogates and values past U+10FFFF are refused.
        const int len = b < 0x80                 ? 1
                        : b >= 0xc2 && b <= 0xdf ? 2
                        : b >= 0xe0 && b <= 0xef ? 3
                        : b >= 0xf0 && b <= 0xf4 ? 4
                                                 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) return false;
        // For longer sequences the mask strips the length bits from the lead byte. 0xe2 has length
        // 3, so 0x7f >> 3 = 0x0f leaves 2; the following 0x82 and 0xac then build 0x20ac.
        unsigned long cp = len == 1 ? b : b & (0x7f >> len);
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // Indexed by length: 0xe0 0x80 0x80 decodes to 0, below the 0x800 that three bytes must
        // reach.
        static constexpr unsigned long smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

bool better_run(const DrillRun& a, const DrillRun& b) {
    // Steps are negated so that fewer rank higher: 50 points in 600 steps beat 50 in 620. A tie on
    // all three is not better, so the older best stays.
    return std::tuple(a.score, -a.steps, a.hits) > std::tuple(b.score, -b.steps, b.hits);
}

DrillRecord with_run(std::optional<DrillRecord> had, DrillRun run) {
    DrillRecord r = had.value_or(DrillRecord{});
    // A record without runs holds only default zeros, which must not compete: a first run scoring
    // -5 still becomes the best.
    const bool best = !had || had->runs == 0 || better_run(run, r.best);
    if (best) r.best = run;
    // best has already taken its copy, replay included, so clearing it here only affects what last
    // gets when the run is not the best.
    run.replay.clear();
    r.last = best ? r.best : run;
    r.runs += 1;
    return r;
}

namespace {

// Kept in memory for this launch: the game's own when no host lends a store.
class LaunchDrillResults : public DrillResults {
public:
    explicit LaunchDrillResults(platform::Log& log) : log_(log) {}
    DrillRecord record(const std::string& gun, const std::string& drill, const DrillRun& run) override {
        if (!is_drill(drill) || !is_gun_name(gun) || run.steps < 0 || run.hits < 0) {
            log_.warning("drills: not a result to keep: gun '" + gun + "', drill '" + drill + "'");
            return find(gun, drill).value_or(DrillRecord{});
        }
        DrillRun kept = run;
        if (!keepable_replay(kept.replay)) {
            log_.warning("drills: the replay of a " + drill + " run cannot be kept (too long, or not text)");
            kept.replay.clear();
        }
        auto key = std::pair(gun, drill);
        auto it = records_.find(key);
        return records_[key] = with_run(it == records_.end() ? std::nullopt : std::optional(it->second), kept);
    }
    std::optional<DrillRecord> find(const std::string& gun, const std::string& drill) const override {
        auto it = records_.find(std::pair(gun, drill));
        return it == records_.end() ? std::nullopt : std::optional(it->second);
    }

private:
    platform::Log& log_;
    std::map<std::pair<std::string, std::string>, DrillRecord> records_;
};

}  // namespace

DrillResults& drill_results(platform::World& w) {
    auto& slot = w.service<DrillResultsSlot>();
    // The lock lasts only for this statement, so the returned reference is good only while the
    // lender keeps its store alive.
    if (auto lent = slot.results.lock()) return *lent;
    // Kept in the slot so that later calls find the same results. A store lent afterwards takes
    // over without receiving the runs filed here.
    if (!slot.for_this_launch) slot.for_this_launch = std::make_shared<LaunchDrillResults>(w.log());
    return *slot.for_this_launch;
}

}  // namespace fireline
