#pragma once
// The drills, chosen from a small card in the gun view while the range target is up: Ready (cold gun to the first
// hit), Reload (fired empty, to the first hit of the next magazine or belt), Bursts (five bursts of 3 to 5 rounds,
// scored by rings) and Stoppage (jams on: an induced stoppage cleared, then a hit). Each is timed in steps from its
// "go", filed in the drill results with the replay the run recorded, and shown on a result card.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/headless/replay.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

class range_target;

// Goes up with any change that alters where a replay ends.
inline constexpr int kReplayVersion = 1;
// A drill not done in this many steps after its start is given up.
inline constexpr int kDrillStepLimit = 90 * 60;
// The game time a drill starts at, live and in its replay.
inline constexpr double kDrillClock = 1000.0;
// Rounds further apart than this (game seconds) are two bursts.
inline constexpr double kBurstGap = 0.3;

class range_drills : public platform::Component {
public:
    platform::Ref<platform::GameObject> open_button, card, result, go, status;
    platform::Ref<range_target> range;

    // The last run's result and replay (the replay driver and tests read them); nothing while a drill runs.
    static inline std::optional<platform::ReplayResult> last_result;
    static inline std::string last_replay;

    static void describe(platform::Describe<range_drills>& d);
    void update() override;
    void on_disable() override;

    void open_card();
    void close_card();
    void close_result();
    void choose(const std::string& drill);
    // A replay's set-up: "Drill:seed".
    void begin_replay(const std::string& arg);

    // Scoring, for the card and the tests.
    // Ready, Reload and Stoppage: ten points a ring of the hit, one off for every tenth of a second.
    static int timed_score(int ring, int steps) { return ring * 10 - steps / 6; }
    // Bursts: the rings of every round, ten points off for each round beyond a burst's five.
    static int bursts_score(const std::vector<std::vector<int>>& bursts);

    // The replay header's set-up lines (for the driver), or a reason it cannot be played (std::runtime_error).
    static std::vector<std::string> preamble(const std::map<std::string, std::string>& header);

private:
    enum class Phase { idle, pending, setup, armed, running };
    void begin();
    void give_go();
    void finish(int steps, int hits, int score);
    void give_up();
    void say(const std::string& text);
    void record_input();
    std::string header();
    int rounds_left() const;

    Phase phase_ = Phase::idle;
    std::string drill_;
    std::string gun_;
    std::uint32_t seed_ = 0;
    std::uint64_t begun_ = 0, go_frame_ = 0;
    int setup_steps_ = 0;
    int total_at_begin_ = 0;
    int go_shown_ = 0;
    // The recording.
    std::vector<std::string> body_;
    int idle_frames_ = 0;
    std::set<std::string> keys_;
    bool held_ = false;
    platform::Vec2 pointer_{-1, -1};
};

}  // namespace fireline
