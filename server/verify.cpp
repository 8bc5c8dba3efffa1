/*
 * Judges replays in two stages. precheck() reads only the text, on the caller's thread, and turns
 * away what can't belong to the board; play() runs the whole replay and takes the score from the
 * outcome. Verifier puts one worker thread and a bounded queue in front of play(): submit() hands
 * back a future, and the worker fulfils it. One mutex guards the queue, the stop flag and the
 * totals, and is released during a play.
 */
#include "verify.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/backend/headless/replay.h"
#include "platform/backend/headless/scenario.h"
#include "state/drill_results.h"

namespace board {

namespace {

Verdict refused(const char* code, int status, std::string message) { return {code, status, std::move(message), {}}; }

}  // namespace

// Returns nullopt when the replay may go on to be played. The size is tested first, which bounds
// the work of the scans after it.
std::optional<Verdict> precheck(const std::string& replay, const BoardId& board) {
    if (replay.size() > fireline::kMaxReplayBytes)
        return refused("replay_too_large", 413,
                       "a replay is at most " + std::to_string(fireline::kMaxReplayBytes) + " bytes");
    if (static_cast<std::size_t>(std::count(replay.begin(), replay.end(), '\n')) > kMaxReplayLines)
        return refused("replay_too_large", 413, "a replay is at most " + std::to_string(kMaxReplayLines) + " lines");
    if (!fireline::keepable_replay(replay)) return refused("replay_forbidden", 422, "a replay is UTF-8 text");
    // Its game time, counted from its frames lines without playing it (the driver counts again as it plays).
    long long steps = 0;
    // The match starts with the newline, so the header line is never counted, and the number
    // begins 8 characters on. Lines of 120 and 60 frames add up to 180 steps. The limit is tested
    // after each addition, so the scan ends early.
    for (std::size_t at = replay.find("\nframes "); at != std::string::npos; at = replay.find("\nframes ", at + 1)) {
        steps += std::atoll(replay.c_str() + at + 8);
        if (steps > platform::kMaxReplaySteps)
            return refused("replay_too_long", 422,
                           "a replay runs at most " + std::to_string(platform::kMaxReplaySteps) + " steps");
    }
    const std::string first = replay.substr(0, replay.find('\n'));
    std::map<std::string, std::string> header;
    try {
        // Drops the carriage return of a CRLF line ending, which would otherwise become part of
        // the last header value.
        header = platform::parse_replay_header(
            first.empty() || first.back() != '\r' ? first : first.substr(0, first.size() - 1));
    } catch (const std::exception& e) {
        return refused("replay_forbidden", 422, std::string("no replay header: ") + e.what());
    }
    const platform::ReplayHooks& hooks = platform::replay_hooks();
    // Indexing the map gives an empty string for a field the header lacks, so a missing version is
    // refused like a wrong one. Without a content hash to compare with, no replay passes.
    if (header["version"] != std::to_string(hooks.version) || !hooks.content_hash ||
        header["content"] != hooks.content_hash())
        return refused("replay_version", 422,
                       "made by replay version " + header["version"] + " with content " + header["content"] +
                           "; this service plays version " + std::to_string(hooks.version));
    if (header["drill"] != board.header_drill() || header["gun"] != board.gun)
        return refused(
            "bad_board", 400,
            "the replay is of " + header["drill"] + " with the " + header["gun"] + ", not of " + board.text());
    return std::nullopt;
}

Verdict play(const platform::GameData& data, const std::string& replay) {
    platform::SessionConfig cfg;
    cfg.content_dir = data.content;
    cfg.asset_dir = data.assets;
    std::ostringstream err;
    platform::ScenarioRunner runner(cfg, err);
    runner.run_replay(replay);
    const platform::ReplayOutcome& o = runner.replay_outcome();
    using K = platform::ReplayRefusal;
    switch (o.refusal) {
    // Only this case reads o.reached. The refusals below use the same codes as precheck(), so a
    // client sees one set whichever stage refused.
    case K::none: return {"", 200, "", {o.reached->score, o.reached->steps, o.reached->hits}};
    case K::version:
    case K::content: return refused("replay_version", 422, o.message);
    case K::header:
    case K::forbidden: return refused("replay_forbidden", 422, o.message);
    case K::too_long: return refused("replay_too_long", 422, o.message);
    case K::mismatch: return refused("replay_mismatch", 422, o.message);
    case K::unplayable: break;
    }
    return refused("internal", 500, o.message);
}

Verifier::Verifier(platform::GameData data, std::size_t bound)
    : data_(std::move(data)), bound_(bound), worker_([this] { work(); }) {}

// The flag is set under the lock, so the worker can't miss it between testing its condition and
// going to sleep. The join lasts until the runs still queued have been played.
Verifier::~Verifier() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    worker_.join();
}

std::optional<std::future<Verdict>> Verifier::submit(std::string replay) {
    std::lock_guard lock(mu_);
    // Only waiting runs count, since the worker takes a job out before playing it: with a bound of
    // 4, one run can be playing and four waiting.
    if (jobs_.size() >= bound_) return std::nullopt;
    jobs_.emplace_back(std::move(replay), std::promise<Verdict>());
    // The future must be taken before the lock is released; after that the worker may remove the
    // job at any moment.
    std::future<Verdict> f = jobs_.back().second.get_future();
    cv_.notify_one();
    return f;
}

std::size_t Verifier::depth() const {
    std::lock_guard lock(mu_);
    return jobs_.size();
}

double Verifier::busy_seconds() const {
    std::lock_guard lock(mu_);
    return busy_;
}

long Verifier::played() const {
    std::lock_guard lock(mu_);
    return played_;
}

void Verifier::work() {
    for (;;) {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and every run waiting has its verdict
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Playing without the lock lets other threads submit runs and read the totals meanwhile.
        lock.unlock();
        const auto t0 = std::chrono::steady_clock::now();
        Verdict v;
        try {
            v = play(data_, job.first);
        } catch (const std::exception& e) {
            v = refused("internal", 500, e.what());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        lock.lock();
        busy_ += took.count();
        ++played_;
        lock.unlock();
        // The totals are updated first, so a caller that has its verdict finds the run already
        // counted.
        job.second.set_value(std::move(v));
    }
}

}  // namespace board
