#pragma once
// Key-value settings that outlive a run, kept in one SQLite file.
// Reads and writes go to memory; save() flushes every pending write in one durable transaction.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/log/log.h"

struct sqlite3;

namespace platform {

using StoredValue = std::variant<int, float, std::string, std::vector<int>, std::vector<bool>>;

class SettingsStore {
public:
    explicit SettingsStore(Log& log);
    // Does not flush: a crash loses unsaved writes just the same, and quit calls save().
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates the file (and its parent folders) and loads it, dropping whatever was in memory.
    // A damaged or foreign file is moved aside to "<name>.damaged" (".damaged.2", ... never overwriting),
    // one warning is logged and the store starts empty; so is a file that is a link leading out of its folder (the
    // link is moved, never what it points to). A file that cannot be written (read-only folder) is
    // read: its values are served and one warning says that changes will not be kept. Returns false when no
    // file can be saved to; the store then keeps settings in memory for this run and has said so once in the log.
    bool open(const std::filesystem::path& file);
    bool read_only() const { return read_only_; }
    // Drops the file and everything in memory without flushing.
    void close();
    bool is_open() const { return db_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // A key stored with another type reads as the default, like a missing key.
    int get_int(std::string_view key, int def = 0) const;
    float get_float(std::string_view key, float def = 0.f) const;
    std::string get_string(std::string_view key, std::string_view def = {}) const;
    std::vector<int> get_ints(std::string_view key, const std::vector<int>& def = {}) const;
    std::vector<bool> get_bools(std::string_view key, const std::vector<bool>& def = {}) const;
    bool has(std::string_view key) const;

    void set_int(std::string_view key, int v);
    void set_float(std::string_view key, float v);
    void set_string(std::string_view key, std::string_view v);
    void set_ints(std::string_view key, const std::vector<int>& v);
    void set_bools(std::string_view key, const std::vector<bool>& v);
    void remove(std::string_view key);
    void clear();

    // One transaction, durable when it returns true. On failure the pending writes stay for the next save.
    bool save();
    bool dirty() const { return cleared_ || !changed_.empty(); }
    // How many saves reached the file: a front end that must copy the file elsewhere (the browser) watches it.
    std::uint64_t saves() const { return saves_; }

    // Every key with its value, sorted by key (byte order).
    std::vector<std::pair<std::string, StoredValue>> all() const;

private:
    enum class Attempt { ok, damaged, failed };

    Attempt attempt_open(std::string& reason);
    Attempt attempt_read_only(std::string& reason);
    bool load(std::string& reason, bool& damaged, bool read_only);
    void set(std::string_view key, StoredValue v);
    void close_db();
    template <class T>
    const T* find(std::string_view key) const;

    Log& log_;
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::map<std::string, StoredValue, std::less<>> values_;
    // Keys written or removed since the last save; their current state is in values_.
    std::set<std::string, std::less<>> changed_;
    // clear() is pending: the file's table is emptied before the changed keys are written.
    bool cleared_ = false;
    // Opened from a file this process cannot write: values are served, saves refused.
    bool read_only_ = false;
    std::uint64_t saves_ = 0;
};

}  // namespace platform
