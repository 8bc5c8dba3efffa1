#pragma once
// Replays: a strict form of the scenario language that anyone may play safely. One header line (the replay
// version, the content hash, the seed and whatever the game needs to set the run up), then only input and frame
// commands, then the result the run reached. The driver sets the run up from the header with lines the game gives
// (never from the file), refuses every other command, and checks the result against the run it played.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class World;

// A replay's first line starts with this (a comment to anything older).
inline constexpr const char* kReplayMagic = "#fireline-replay";

struct ReplayResult {
    int score = 0;
    int steps = 0;
    int hits = 0;
    bool operator==(const ReplayResult&) const = default;
};

// Why the driver refused a replay, for callers that answer with a code rather than the message.
enum class ReplayRefusal {
    none,        // it reached its claimed result
    unplayable,  // this build plays no replays, or there was nowhere to play it
    version,     // made by another replay version
    content,     // made with other game content
    header,      // its header is damaged or names what the game does not have
    forbidden,   // a line that is not an input, frames or the closing result, or one in the wrong place
    too_long,    // over kMaxReplaySteps
    mismatch,    // the run does not reach its claimed result, or does not finish its drill
};

// What the last replay came to: the result the run reached (when it finished its drill) and why it was refused.
struct ReplayOutcome {
    ReplayRefusal refusal = ReplayRefusal::unplayable;
    std::optional<ReplayResult> reached;
    std::string message;
};

// What the game lends the driver; without them no replay plays.
struct ReplayHooks {
    int version = 0;
    std::function<std::string()> content_hash;
    // The trusted scenario lines that set the run up from the header's fields; throws std::runtime_error with a
    // reason when the header names something the game does not have.
    std::function<std::vector<std::string>(const std::map<std::string, std::string>&)> preamble;
    // The run's result once its drill has ended, else nothing.
    std::function<std::optional<ReplayResult>(World&)> result;
};
void set_replay_hooks(ReplayHooks hooks);
const ReplayHooks& replay_hooks();

// "#fireline-replay key=value ..." into its fields; throws std::runtime_error on anything else.
std::map<std::string, std::string> parse_replay_header(const std::string& line);
// "result score=S steps=T hits=H"; throws std::runtime_error on anything else.
ReplayResult parse_replay_result(const std::vector<std::string>& args);
std::string replay_result_line(const ReplayResult& r);

// The most steps a replay may run: ten minutes of play.
inline constexpr int kMaxReplaySteps = 60 * 60 * 10;

}  // namespace platform
