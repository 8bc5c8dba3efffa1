/*
 * Keeps recent log lines in memory and copies each new one to standard output, standard error and
 * a file, as far as these are switched on. An output switched on late first gets the lines still
 * in memory, once, through replay. repeating thins out a message that keeps coming and sends what
 * is left through write, like any other line. write_file stamps each line with the time and
 * rotates the file when it is full.
 */
#include "platform/log/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <system_error>

namespace platform {

const char* to_string(LogLevel level) {
    switch (level) {
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    }
    return "info";
}

// The totals are written before the file closes, so they still reach it.
Log::~Log() {
    for (const auto& [key, r] : repeats_) write_repeat_total(r);
    close_file();
}

namespace {

std::string format_line(LogLevel level, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 10);
    if (level != LogLevel::info) {
        line += to_string(level);
        line += ": ";
    }
    line += text;
    line += '\n';
    return line;
}

// "2027-01-03T17:54:24.123Z ": when a line went into the file.
std::string time_stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // Only the part below a second, padded to three digits below: 7 ms becomes ".007".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[40];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ ", static_cast<int>(ms));
    return buf;
}

// Appending, and never through a link: one planted in the log's place could aim our writes at any file.
std::FILE* open_log(const std::filesystem::path& path, bool truncate) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (truncate ? O_TRUNC : O_APPEND), 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, truncate ? "wb" : "ab");
    // A failed fdopen leaves the descriptor with us, so it is closed here.
    if (!f) ::close(fd);
    return f;
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    // A copy, so the first error outlives its line being dropped from memory.
    if (level == LogLevel::error && !first_error_) first_error_ = lines_.back();
    memory_bytes_ += text.size();
    // The newest line stays even when it alone is over the byte limit.
    while (lines_.size() > kMemoryLines || (memory_bytes_ > kMemoryBytes && lines_.size() > 1)) {
        memory_bytes_ -= lines_.front().text.size();
        lines_.pop_front();
        ++dropped_;
    }
    const std::string line = format_line(level, text);
    if (to_stdout_) std::fwrite(line.data(), 1, line.size(), stdout);
    if (to_stderr_) std::fwrite(line.data(), 1, line.size(), stderr);
    if (file_) write_file(line);
}

void Log::repeating(LogLevel level, std::string_view key, std::string_view text) {
    auto it = repeats_.find(key);
    if (it == repeats_.end()) {
        // A few failures at a time are expected; past that the oldest-named one is closed with its count.
        constexpr std::size_t kMaxRepeats = 64;
        if (repeats_.size() >= kMaxRepeats) {
            // The total goes out before the erase, which destroys the entry. If that key comes
            // back, it counts from one again.
            write_repeat_total(repeats_.begin()->second);
            repeats_.erase(repeats_.begin());
        }
        repeats_.emplace(std::string(key), Repeat{level, std::string(text), 1, 1, 10});
        write(level, text);
        return;
    }
    Repeat& r = it->second;
    r.level = level;
    r.text = text;
    // Lines go out at the 1st, 10th, 100th time and so on. A run that ends at 25 was last written
    // at 10, so repeat_ended adds "25 times in all"; one that ends at exactly 10 adds nothing.
    if (++r.count < r.next) return;
    write(level, r.text + " (" + std::to_string(r.count) + " times so far)");
    r.written = r.count;
    r.next *= 10;
}

void Log::repeat_ended(std::string_view key) {
    auto it = repeats_.find(key);
    if (it == repeats_.end()) return;
    write_repeat_total(it->second);
    repeats_.erase(it);
}

void Log::write_repeat_total(const Repeat& r) {
    if (r.count > r.written) write(r.level, r.text + " (" + std::to_string(r.count) + " times in all)");
}

// done belongs to one output and is set before the first line, so switching that output off and on
// does not print old lines again.
void Log::replay(bool& done, const std::function<void(const std::string&)>& out) {
    if (done) return;
    done = true;
    for (const LogLine& l : lines_) out(format_line(l.level, l.text));
}

void Log::set_stderr(bool on) {
    to_stderr_ = on;
    if (on) replay(stderr_replayed_, [](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); });
}

void Log::set_stdout(bool on) {
    to_stdout_ = on;
    if (on) replay(stdout_replayed_, [](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); });
}

bool Log::open_file(const std::filesystem::path& path, std::size_t max_bytes) {
    close_file();
    std::error_code ec;
    // An error here is not acted on: if the folder is really missing, open_log fails next and that
    // is what the caller sees.
    std::filesystem::create_directories(path.parent_path(), ec);
    file_ = open_log(path, false);
    if (!file_) return false;
    file_path_ = path;
    file_max_ = max_bytes;
    // The file is appended to, so what it already holds counts towards the limit.
    file_bytes_ = static_cast<std::size_t>(std::filesystem::file_size(path, ec));
    if (ec) file_bytes_ = 0;
    // Comes last because write_file needs the path, limit and size set above. file_ is tested for
    // each line because a rotation during the replay may fail to reopen it.
    replay(file_replayed_, [this](const std::string& line) {
        if (file_) write_file(line);
    });
    return true;
}

void Log::close_file() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Callers check that file_ is open. The stamp is part of the counted length.
void Log::write_file(std::string_view text) {
    const std::string line = time_stamp() + std::string(text);
    if (file_bytes_ + line.size() > file_max_) {
        // Rotate: one old generation is kept, so the log never grows past twice the cap.
        std::fclose(file_);
        std::error_code ec;
        auto old = file_path_;
        old += ".1";
        std::filesystem::rename(file_path_, old, ec);
        file_ = open_log(file_path_, true);
        file_bytes_ = 0;
        // file_ is now null, so write skips the file until open_file succeeds again; memory and
        // the other outputs carry on.
        if (!file_) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed line by line, so a crash of the program does not lose lines already logged.
    std::fflush(file_);
    file_bytes_ += line.size();
}

}  // namespace platform
