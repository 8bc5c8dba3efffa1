#pragma once
// The runtime's plain text log: three levels, to stderr, to a size-bounded file and to a bounded memory.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { info, warning, error };

const char* to_string(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(LogLevel::info, text); }
    void warning(std::string_view text) { write(LogLevel::warning, text); }
    void error(std::string_view text) { write(LogLevel::error, text); }
    void write(LogLevel level, std::string_view text);

    // A failure that can come back every frame or slide (a cache write on a full disk, a server that is down).
    // The first is written as any line. Later ones under the same key are counted, not written, except the 10th,
    // 100th, 1000th, ... as "<latest text> (N times so far)". The key names the failure, so a text that changes
    // (another file's name) is still the same one. repeat_ended(key) says it is over: "<latest text> (N times in
    // all)" when some were held back since the last line, and the next failure under that key is news again. A
    // failure still repeating when the log goes is written with its count the same way.
    void repeating(LogLevel level, std::string_view key, std::string_view text);
    void repeat_ended(std::string_view key);

    // Memory sink: what the snapshot reports. It keeps the latest lines only: at most kMemoryLines of them and
    // kMemoryBytes of text (always the newest line, however long); dropped() counts the older ones let go. So a
    // long session (a walk between menu and gun view logs its host calls) holds the same memory at its thousandth
    // walk as at its hundredth.
    static constexpr std::size_t kMemoryLines = 1024;
    static constexpr std::size_t kMemoryBytes = 4u << 20;
    const std::deque<LogLine>& lines() const { return lines_; }
    std::size_t dropped() const { return dropped_; }
    void clear_memory() {
        lines_.clear();
        memory_bytes_ = 0;
        first_error_.reset();
    }
    // The first error since the last clear_memory, kept when the memory sink has let go of its line.
    const std::optional<LogLine>& first_error() const { return first_error_; }

    // A sink attached for the first time also gets the lines written before it (the settings store opens and
    // may warn before the front end attaches its sinks).
    void set_stderr(bool on);
    // Also echo to stdout (the headless driver prints the game log there).
    void set_stdout(bool on);

    // The file sink keeps at most max_bytes: when full, the file is rotated to "<name>.1". Each of its lines
    // starts with the time it was written (UTC, to the millisecond); the other sinks stay without, so a headless
    // run prints the same every time. A link in the file's place is refused, not followed.
    bool open_file(const std::filesystem::path& path, std::size_t max_bytes = 1 << 20);
    void close_file();

private:
    void write_file(std::string_view line);
    void replay(bool& done, const std::function<void(const std::string&)>& out);

    struct Repeat {
        LogLevel level;
        std::string text;  // the latest
        std::uint64_t count = 0, written = 0, next = 10;
    };
    void write_repeat_total(const Repeat& r);

    std::deque<LogLine> lines_;
    std::optional<LogLine> first_error_;
    std::size_t memory_bytes_ = 0, dropped_ = 0;
    std::map<std::string, Repeat, std::less<>> repeats_;
    bool to_stderr_ = false;
    bool to_stdout_ = false;
    std::FILE* file_ = nullptr;
    std::filesystem::path file_path_;
    std::size_t file_bytes_ = 0;
    std::size_t file_max_ = 0;
    bool stderr_replayed_ = false, stdout_replayed_ = false, file_replayed_ = false;
};

}  // namespace platform
