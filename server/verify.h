#pragma once
// Replay verification: the game's own headless driver plays the replay and says what the run reaches. The runtime
// keeps process-wide state (the replay hooks, the game's static drill result, its switches), so replays play one
// at a time, on one worker thread per process; a process is one core of verification and the service scales by
// processes. Runs wait in a bounded queue; submit() refuses past it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "boards.h"
#include "platform/files/game_data.h"

namespace board {

inline constexpr std::size_t kMaxReplayLines = 20000;

struct Verdict {
    std::string error;  // empty: reproduced; else the contract's code
    int status = 200;
    std::string message;
    Run run;  // what the replay reached
};

// The checks before a replay is worth playing: size, lines, header form, version, content and board.
// Returns the refusal, else nothing.
std::optional<Verdict> precheck(const std::string& replay, const BoardId& board);

// Plays a replay now, on the calling thread; only one thread of a process may play at a time.
Verdict play(const platform::GameData& data, const std::string& replay);

class Verifier {
public:
    Verifier(platform::GameData data, std::size_t bound);
    ~Verifier();

    // The verdict to come, or nothing when the queue is full.
    std::optional<std::future<Verdict>> submit(std::string replay);
    std::size_t depth() const;
    // Seconds spent playing and replays played, for the metrics.
    double busy_seconds() const;
    long played() const;

private:
    void work();
    platform::GameData data_;
    std::size_t bound_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::pair<std::string, std::promise<Verdict>>> jobs_;
    bool stopping_ = false;
    double busy_ = 0;
    long played_ = 0;
    std::thread worker_;
};

}  // namespace board
