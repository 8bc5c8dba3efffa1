#include "platform/store/settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Marks the file as ours in the SQLite header, so a stranger's database is never mistaken for settings.
constexpr int application_id = 0x46524C53;  // "FRLS"
constexpr int schema_version = 1;

// The type tag of a row; the numbers are on disk, never renumber them.
enum class Tag : int { integer = 0, real = 1, text = 2, ints = 3, bools = 4 };

constexpr const char* prefix = "settings store: ";

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    int step() { return rc_ = sqlite3_step(stmt_); }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool is_damage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string sqlite_error(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) {
            text += " (";
            text += msg;
            text += ")";
        }
    }
    return text;
}

// sqlite3_bind_text treats a null pointer as SQL NULL, so an empty view must still point somewhere.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

int bind_bytes(sqlite3_stmt* stmt, int index, const std::string& bytes) {
    // Same for blobs: a null pointer would store NULL instead of an empty array.
    if (bytes.empty()) return sqlite3_bind_zeroblob(stmt, index, 0);
    return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

// Arrays are stored as blobs with a fixed byte order so the file moves between machines.
std::string encode_ints(const std::vector<int>& v) {
    std::string out;
    out.reserve(v.size() * 4);
    for (int x : v) {
        auto u = static_cast<std::uint32_t>(x);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xff));
    }
    return out;
}

bool decode_ints(const unsigned char* p, std::size_t n, std::vector<int>& out) {
    if (n % 4 != 0) return false;
    out.resize(n / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t u = 0;
        for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(p[i * 4 + b]) << (8 * b);
        out[i] = static_cast<int>(u);
    }
    return true;
}

std::string encode_bools(const std::vector<bool>& v) {
    std::string out;
    out.reserve(v.size());
    for (bool b : v) out.push_back(b ? '\1' : '\0');
    return out;
}

bool decode_bools(const unsigned char* p, std::size_t n, std::vector<bool>& out) {
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] > 1) return false;
        out[i] = p[i] == 1;
    }
    return true;
}

// Looks at the raw bytes before SQLite touches them: SQLite may treat a short file as an empty database
// and write over it, which would lose what the player had.
std::string raw_damage(const fs::path& file, std::uintmax_t size) {
    if (size == 0) return {};
    if (size < 512) return "shorter than one database page";
    std::ifstream in(file, std::ios::binary);
    std::array<char, 16> magic{};
    if (!in.read(magic.data(), magic.size())) return {};  // unreadable is an I/O problem, SQLite will say so
    if (std::memcmp(magic.data(), "SQLite format 3", 16) != 0) return "not an SQLite database";
    return {};
}

// The name a damaged file is moved to: never one that already exists.
fs::path aside_name(const fs::path& file) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path candidate = file;
        candidate += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(candidate, ec) && !ec) return candidate;
        if (ec) return {};
    }
    return {};
}

// Whether this process may write the file and make files beside it (SQLite's journal and WAL).
bool writable(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return ::access(folder.c_str(), W_OK) == 0 && ::access(file.c_str(), W_OK) == 0;
}

// A path as an SQLite URI path: the characters URIs give a meaning to are escaped.
std::string uri_path(const fs::path& file) {
    std::string out;
    for (unsigned char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += {'%', hex[c >> 4], hex[c & 15]};
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

fs::path with_suffix(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// True when p itself (not followed) is a link leading out of folder, with where it points in target. Like every
// file of the data folder, the store never reads or writes through one; a link within the folder is followed.
bool links_out_of(const fs::path& folder, const fs::path& p, std::string& target) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return false;
    const fs::path to = fs::read_symlink(p, ec);
    target = to.string();
    if (ec) return true;
    const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return true;
    // From the link's own text: a dangling link leads where a new file would be made.
    const fs::path real = fs::weakly_canonical(to.is_absolute() ? to : root / to, ec);
    if (ec) return true;
    return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end();
}

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

SettingsStore::SettingsStore(Log& log) : log_(log) {}

SettingsStore::~SettingsStore() { close_db(); }

void SettingsStore::close_db() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SettingsStore::close() {
    close_db();
    read_only_ = false;
    values_.clear();
    changed_.clear();
    cleared_ = false;
}

bool SettingsStore::open(const fs::path& file) {
    close();
    path_ = file;
    auto memory_only = [&](const std::string& why) {
        close();
        log_.warning(std::string(prefix) + "cannot open " + file.string() + ": " + why +
                     "; settings are kept in memory only this run");
        return false;
    };

    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) return memory_only("cannot create folder " + file.parent_path().string() + " (" + ec.message() + ")");
    }

    // SQLite's files beside the store are its alone: one that is a link out of the folder is moved aside (the
    // link, not what it points to) and the settings themselves are kept.
    for (const char* side : {"-wal", "-journal", "-shm"}) {
        const fs::path p = with_suffix(file, side);
        std::string target;
        if (!links_out_of(folder_of(file), p, target)) continue;
        const fs::path aside = aside_name(p);
        if (aside.empty() || (fs::rename(p, aside, ec), ec))
            return memory_only(p.string() + " is a link to " + target +
                               " outside its folder, and moving it aside failed");
        log_.warning(std::string(prefix) + p.string() + " is a link to " + target +
                     " outside its folder; moved aside to " + aside.string());
    }

    std::string reason;
    Attempt attempt = attempt_open(reason);
    if (attempt == Attempt::ok) return !read_only_;
    if (attempt == Attempt::failed) return memory_only(reason);

    // Damaged or foreign: keep the bytes under a new name (with any journal next to it) and start afresh.
    fs::path aside = aside_name(file);
    if (aside.empty()) return memory_only(reason + ", and no free name to move it aside");
    fs::rename(file, aside, ec);
    if (ec) return memory_only(reason + ", and moving it aside failed (" + ec.message() + ")");
    for (const char* side : {"-wal", "-journal"}) {
        std::error_code side_ec;
        if (fs::exists(with_suffix(file, side), side_ec))
            fs::rename(with_suffix(file, side), with_suffix(aside, side), side_ec);
    }
    fs::remove(with_suffix(file, "-shm"), ec);

    std::string fresh_reason;
    if (attempt_open(fresh_reason) != Attempt::ok)
        return memory_only(reason + "; moved aside to " + aside.string() + " but a fresh file failed: " + fresh_reason);
    log_.warning(std::string(prefix) + file.string() + " is unusable (" + reason + "); moved aside to " +
                 aside.string() + ", starting with empty settings");
    return true;
}

SettingsStore::Attempt SettingsStore::attempt_open(std::string& reason) {
    close_db();
    values_.clear();

    std::string target;
    if (links_out_of(folder_of(path_), path_, target)) {
        reason = "a link to " + target + " outside its folder";
        return Attempt::damaged;
    }
    std::error_code ec;
    auto status = fs::status(path_, ec);
    bool exists = fs::exists(status);
    ec.clear();  // "not found" comes back as an error too; a missing file is simply new
    if (exists && !fs::is_regular_file(status)) {
        reason = "not a regular file";
        return Attempt::failed;
    }
    std::uintmax_t size = 0;
    if (exists) size = fs::file_size(path_, ec);
    if (ec) {
        reason = ec.message();
        return Attempt::failed;
    }
    if (exists && size == 0)
        log_.info(std::string(prefix) + path_.string() + " is empty (0 bytes); starting with empty settings");
    if (size == 0) {
        // A WAL left without its database would be replayed into the new file; it belongs to nothing.
        fs::remove(with_suffix(path_, "-wal"), ec);
        fs::remove(with_suffix(path_, "-shm"), ec);
    }
    reason = raw_damage(path_, size);
    if (!reason.empty()) return Attempt::damaged;
    if (exists && !writable(path_)) return attempt_read_only(reason);

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = sqlite_error(db_, rc);
        close_db();
        return is_damage(rc) ? Attempt::damaged : Attempt::failed;
    }
    // Another copy of the game may hold the write lock for a moment; wait briefly rather than fail.
    sqlite3_busy_timeout(db_, 500);
    // Until the file is known to be ours, closing must not fold a stranger's WAL into its database.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool damaged = false;
    if (!load(reason, damaged, false)) {
        close_db();
        values_.clear();
        return damaged ? Attempt::damaged : Attempt::failed;
    }
    return Attempt::ok;
}

// The folder or the file cannot be written (a read-only disk, someone else's folder): the values are read and
// served, nothing is ever written, and the file stays as it is.
SettingsStore::Attempt SettingsStore::attempt_read_only(std::string& reason) {
    // Without write access SQLite cannot make the WAL's index beside the file; immutable reads the file alone,
    // which holds every save once the last writer closed it.
    const std::string uri = "file:" + uri_path(path_) + "?mode=ro";
    for (const char* extra : {"", "&immutable=1"}) {
        close_db();
        values_.clear();
        int rc = sqlite3_open_v2((uri + extra).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool damaged = false;
        if (rc == SQLITE_OK && load(reason, damaged, true)) {
            close_db();  // save() then refuses quietly: the warning below is the one the player gets
            read_only_ = true;
            log_.warning(std::string(prefix) + path_.string() +
                         " cannot be written (read-only folder or file); its settings are used, but changes will "
                         "not be kept");
            return Attempt::ok;
        }
        if (rc != SQLITE_OK) reason = sqlite_error(db_, rc);
        if (damaged) break;
    }
    close_db();
    values_.clear();
    reason += " (and the folder cannot be written)";
    return Attempt::failed;
}

// Checks the file is an intact database of ours (or empty), sets it up and reads every row into memory.
// Nothing is written before the checks pass, so a foreign file is set aside with its bytes untouched.
bool SettingsStore::load(std::string& reason, bool& damaged, bool read_only) {
    auto fail = [&](int rc) {
        reason = sqlite_error(db_, rc);
        // Our statements are fixed; a plain SQL error while reading a file says the file is not one SQLite can
        // use (an unsupported schema format, say).
        damaged = is_damage(rc) || (rc & 0xff) == SQLITE_ERROR || (rc & 0xff) == SQLITE_FORMAT;
        return false;
    };
    auto scalar = [&](const char* sql, int& out) {
        Statement st(db_, sql);
        if (!st.ok()) return st.rc();
        int rc = st.step();
        if (rc == SQLITE_ROW) out = sqlite3_column_int(st.get(), 0);
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    };

    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check.ok()) return fail(check.rc());
        int rc = check.step();
        if (rc != SQLITE_ROW) return fail(rc);
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!text || std::strcmp(text, "ok") != 0) {
            reason = std::string("integrity check failed: ") + (text ? text : "?");
            damaged = true;
            return false;
        }
    }
    // Writable folder and file, yet SQLite opened it read-only (its header forbids writing): every save
    // would fail while the game ran on.
    if (!read_only && sqlite3_db_readonly(db_, "main") == 1) {
        reason = "it opens read-only although it could be written";
        damaged = true;
        return false;
    }

    int app_id = 0;
    if (int rc = scalar("PRAGMA application_id", app_id); rc != SQLITE_OK) return fail(rc);
    bool has_settings = false;
    {
        Statement tables(
            db_, "SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (!tables.ok()) return fail(tables.rc());
        int rc;
        while ((rc = tables.step()) == SQLITE_ROW) {
            auto name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
            if (app_id == application_id && name && std::strcmp(name, "settings") == 0) {
                has_settings = true;
                continue;
            }
            reason = std::string("foreign database with table '") + (name ? name : "") + "'";
            damaged = true;
            return false;
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }
    if (app_id != application_id && app_id != 0) {
        reason = "foreign database (application id " + std::to_string(app_id) + ")";
        damaged = true;
        return false;
    }

    if (read_only && !has_settings) return true;  // nothing stored yet, and nothing can be
    if (!read_only) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // Durability: WAL with synchronous=FULL fsyncs the log on every commit (and SQLite syncs the folder
    // when it creates the log), so a saved write survives power loss with one fsync per save.
    // DELETE mode would need synchronous=EXTRA for the same guarantee, since the commit there is the
    // unlink of the journal, which FULL does not sync. WAL also keeps a half-written save invisible.
    if (!read_only) {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        if (!mode.ok()) return fail(mode.rc());
        int rc = mode.step();
        if (rc != SQLITE_ROW) return fail(rc);
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
        bool wal = text && std::strcmp(text, "wal") == 0;
        // Some file systems cannot share memory for WAL; then the rollback journal with folder syncs.
        const char* sync = wal ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=EXTRA";
        if (int src = sqlite3_exec(db_, sync, nullptr, nullptr, nullptr); src != SQLITE_OK) return fail(src);
        if (!wal) log_.info(std::string(prefix) + "WAL unavailable, using a rollback journal");
    }
    if (!has_settings && !read_only) {
        std::string sql =
            "BEGIN IMMEDIATE;"
            "PRAGMA application_id=" +
            std::to_string(application_id) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(schema_version) +
            ";"
            "CREATE TABLE IF NOT EXISTS settings("
            "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
            "COMMIT;";
        if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc);
        }
    }

    Statement rows(db_, "SELECT key, type, value FROM settings");
    if (!rows.ok()) return fail(rows.rc());
    int skipped = 0;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        sqlite3_stmt* st = rows.get();
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
            ++skipped;
            continue;
        }
        auto key_ptr = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(key_ptr ? key_ptr : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        auto tag = static_cast<Tag>(sqlite3_column_int(st, 1));
        int value_type = sqlite3_column_type(st, 2);
        bool good = false;
        StoredValue value;
        switch (tag) {
        case Tag::integer:
        case Tag::real:
            if (value_type == SQLITE_INTEGER) {
                sqlite3_int64 raw = sqlite3_column_int64(st, 2);
                if (tag == Tag::integer && raw >= INT32_MIN && raw <= INT32_MAX) {
                    value = static_cast<int>(raw);
                    good = true;
                } else if (tag == Tag::real && raw >= 0 && raw <= UINT32_MAX) {
                    value = std::bit_cast<float>(static_cast<std::uint32_t>(raw));
                    good = true;
                }
            }
            break;
        case Tag::text:
            if (value_type == SQLITE_TEXT) {
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                value = std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
                good = true;
            }
            break;
        case Tag::ints:
        case Tag::bools:
            if (value_type == SQLITE_BLOB) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, 2));
                auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, 2));
                if (tag == Tag::ints) {
                    std::vector<int> v;
                    good = decode_ints(p, n, v);
                    value = std::move(v);
                } else {
                    std::vector<bool> v;
                    good = decode_bools(p, n, v);
                    value = std::move(v);
                }
            }
            break;
        }
        if (good) values_.emplace(std::move(key), std::move(value));
        else ++skipped;
    }
    if (rc != SQLITE_DONE) return fail(rc);
    // Rows we cannot read stay in the file untouched; only the readable ones are served.
    if (skipped > 0)
        log_.warning(std::string(prefix) + "skipped " + std::to_string(skipped) + " unreadable entries in " +
                     path_.string());
    return true;
}

template <class T>
const T* SettingsStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

int SettingsStore::get_int(std::string_view key, int def) const {
    auto v = find<int>(key);
    return v ? *v : def;
}

float SettingsStore::get_float(std::string_view key, float def) const {
    auto v = find<float>(key);
    return v ? *v : def;
}

std::string SettingsStore::get_string(std::string_view key, std::string_view def) const {
    auto v = find<std::string>(key);
    return v ? *v : std::string(def);
}

std::vector<int> SettingsStore::get_ints(std::string_view key, const std::vector<int>& def) const {
    auto v = find<std::vector<int>>(key);
    return v ? *v : def;
}

std::vector<bool> SettingsStore::get_bools(std::string_view key, const std::vector<bool>& def) const {
    auto v = find<std::vector<bool>>(key);
    return v ? *v : def;
}

bool SettingsStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::set(std::string_view key, StoredValue v) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Same value as memory means the file already has it or the write is already pending.
        // Floats compare by bits so that -0 and NaN payloads are kept exactly.
        bool same = it->second.index() == v.index() &&
                    (std::holds_alternative<float>(v) ? std::bit_cast<std::uint32_t>(std::get<float>(v)) ==
                                                            std::bit_cast<std::uint32_t>(std::get<float>(it->second))
                                                      : it->second == v);
        if (same) return;
        it->second = std::move(v);
    } else {
        it = values_.emplace(std::string(key), std::move(v)).first;
    }
    changed_.insert(it->first);
}

void SettingsStore::set_int(std::string_view key, int v) { set(key, v); }
void SettingsStore::set_float(std::string_view key, float v) { set(key, v); }
void SettingsStore::set_string(std::string_view key, std::string_view v) { set(key, std::string(v)); }
void SettingsStore::set_ints(std::string_view key, const std::vector<int>& v) { set(key, v); }
void SettingsStore::set_bools(std::string_view key, const std::vector<bool>& v) { set(key, v); }

void SettingsStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;  // absent in memory: absent in the file too, or its removal is pending
    changed_.insert(it->first);
    values_.erase(it);
}

void SettingsStore::clear() {
    values_.clear();
    changed_.clear();
    cleared_ = true;
}

bool SettingsStore::save() {
    if (!db_) return false;  // memory-only or read-only: open() has already said so
    if (!dirty()) return true;

    auto failed = [&](int rc) {
        std::string why = sqlite_error(db_, rc);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        log_.warning(std::string(prefix) + "save to " + path_.string() + " failed: " + why +
                     "; changes kept for the next save");
        return false;
    };

    // IMMEDIATE takes the write lock up front, so a busy file fails here rather than halfway.
    if (int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) return failed(rc);
    if (cleared_) {
        if (int rc = sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return failed(rc);
    }
    Statement upsert(db_, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)");
    Statement erase(db_, "DELETE FROM settings WHERE key = ?1");
    if (!upsert.ok()) return failed(upsert.rc());
    if (!erase.ok()) return failed(erase.rc());

    for (const std::string& key : changed_) {
        auto it = values_.find(key);
        Statement& st = it == values_.end() ? erase : upsert;
        st.reset();
        int rc = bind_text(st.get(), 1, key);
        if (rc == SQLITE_OK && it != values_.end()) {
            sqlite3_stmt* s = st.get();
            rc = std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    auto tag = [&](Tag t) { return sqlite3_bind_int(s, 2, static_cast<int>(t)); };
                    int r;
                    if constexpr (std::is_same_v<T, int>) {
                        if ((r = tag(Tag::integer)) == SQLITE_OK) r = sqlite3_bind_int(s, 3, v);
                    } else if constexpr (std::is_same_v<T, float>) {
                        // SQLite stores NaN as NULL and may fold -0.0, so a float goes in as its 32 bits.
                        if ((r = tag(Tag::real)) == SQLITE_OK)
                            r = sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(v)));
                    } else if constexpr (std::is_same_v<T, std::string>) {
                        if ((r = tag(Tag::text)) == SQLITE_OK) r = bind_text(s, 3, v);
                    } else if constexpr (std::is_same_v<T, std::vector<int>>) {
                        if ((r = tag(Tag::ints)) == SQLITE_OK) r = bind_bytes(s, 3, encode_ints(v));
                    } else {
                        if ((r = tag(Tag::bools)) == SQLITE_OK) r = bind_bytes(s, 3, encode_bools(v));
                    }
                    return r;
                },
                it->second);
        }
        if (rc != SQLITE_OK) return failed(rc);
        if ((rc = st.step()) != SQLITE_DONE) return failed(rc);
    }
    upsert.reset();
    erase.reset();
    if (int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) return failed(rc);

    changed_.clear();
    cleared_ = false;
    ++saves_;
    return true;
}

std::vector<std::pair<std::string, StoredValue>> SettingsStore::all() const { return {values_.begin(), values_.end()}; }

}  // namespace platform
