/*
 * Tests SettingsStore, a typed key-value store kept in an SQLite file, through its own calls and
 * by inspecting or damaging the file. Most tests save with one store and open another on the same
 * path, so the values checked have been through the disk. The fixture gives each test a temporary
 * folder with file_ as the usual path, and warnings() shows what the store complained about.
 * Forked children stand in for killed games and for a user without write access; they report
 * through pipes and exit codes, since their memory is not shared with the parent.
 */
#include "platform/store/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::SettingsStore;
using platform::StoredValue;

std::string read_bytes(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, so callers that need content check
    // for that themselves.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string random_bytes(std::size_t n, unsigned seed) {
    // A fixed seed gives the same bytes on each run, so a failing case can be repeated.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Collects each line that is not info, so errors count as warnings here and a test for an empty
// result rules out both.
std::vector<std::string> warnings(const Log& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.level != LogLevel::info) out.push_back(line.text);
    return out;
}

// Floats compare by bits: -0 must stay -0 and NaN must stay the same NaN.
bool same(const StoredValue& a, const StoredValue& b) {
    // Different alternatives are never the same, and this check is what lets std::get<float>(b)
    // below succeed without throwing.
    if (a.index() != b.index()) return false;
    if (auto fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// Text for failure messages. Floats print as bits because decimal output would hide which NaN it
// was, and arrays print only their length.
std::string describe(const StoredValue& v) {
    std::ostringstream os;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, float>)
                os << "float bits 0x" << std::hex << std::bit_cast<std::uint32_t>(x);
            else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string>) os << x;
            else os << "array of " << x.size();
        },
        v);
    return os.str();
}

// Calls the setter that matches the type held in the variant. The last branch takes the one
// alternative left, std::vector<bool>.
void put(SettingsStore& s, const std::string& key, const StoredValue& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int>) s.set_int(key, x);
            else if constexpr (std::is_same_v<T, float>) s.set_float(key, x);
            else if constexpr (std::is_same_v<T, std::string>) s.set_string(key, x);
            else if constexpr (std::is_same_v<T, std::vector<int>>) s.set_ints(key, x);
            else s.set_bools(key, x);
        },
        v);
}

// Reads a key back through the getter of its own type.
StoredValue get_as(const SettingsStore& s, const std::string& key, std::size_t type) {
    // The numbers are StoredValue's variant indexes, so value.index() picks the matching getter.
    // The defaults must stay equal to type_defaults, which the tests compare against.
    switch (type) {
    case 0: return s.get_int(key, -77);
    case 1: return s.get_float(key, -77.f);
    case 2: return s.get_string(key, "default");
    case 3: return s.get_ints(key, {-77});
    default: return s.get_bools(key, {true, false, true});
    }
}

// Indexed by the same type number as get_as(). These values differ from the ones the type-mismatch
// test stores, so a default cannot be mistaken for a stored value there.
const StoredValue type_defaults[] = {-77, -77.f, std::string("default"), std::vector<int>{-77},
                                     std::vector<bool>{true, false, true}};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "fireline-store-XXXXXX").string();
        // mkdtemp() creates the folder and overwrites the X's in place, so tmpl holds the real
        // path afterwards. It needs a writable buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "settings.db";
    }
    void TearDown() override {
        // With an error code, a failed cleanup does not throw out of TearDown().
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path sibling(const char* suffix) const {
        fs::path p = file_;
        // += appends without a separator, so "-wal" gives settings.db-wal beside the file, where /
        // would give a path below it. An empty suffix gives the file itself.
        p += suffix;
        return p;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(SettingsStoreTest, EveryTypeRoundTripsThroughTheFileSortedByKey) {
    // 5000 values from -2500 to 2499, so one array is far longer than the hand-written ones.
    std::vector<int> long_ints(5000);
    std::iota(long_ints.begin(), long_ints.end(), -2500);
    // Keys and strings with quotes and SQL text would break a statement that pasted them in as
    // text. The explicit length 3 keeps the NUL and the b after it, and nine bools are one more
    // than fit in eight bits.
    const std::pair<std::string, StoredValue> cases[] = {
        {"", 7},
        {"int.min", INT_MIN},
        {"int.max", INT_MAX},
        {"float.third", 1.f / 3.f},
        {"float.minus_zero", -0.f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.inf", -std::numeric_limits<float>::infinity()},
        {"float.nan_payload", std::bit_cast<float>(std::uint32_t{0x7fc12345})},
        {"text.empty", std::string()},
        {"text.nul", std::string("a\0b", 3)},
        {"text.unicode", std::string("värde ✓ 🔫")},
        {"it's \"quoted\"'); DROP TABLE settings; --", std::string("'; DELETE FROM settings; --")},
        {"ключ/键", std::string("\"\\'%_")},
        {"ints.empty", std::vector<int>{}},
        {"ints.edges", std::vector<int>{0, -1, INT_MIN, INT_MAX, 42}},
        {"ints.long", long_ints},
        {"bools.empty", std::vector<bool>{}},
        {"bools", std::vector<bool>{true, false, true, true, false, false, false, true, true}},
    };
    {
        // The inner scope destroys the writing store before the reading one opens, so the values
        // below can come only from the file.
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        for (const auto& [key, value] : cases) put(store, key, value);
        EXPECT_TRUE(store.dirty());
        ASSERT_TRUE(store.save());
        EXPECT_FALSE(store.dirty());
        EXPECT_TRUE(warnings(log).empty());
    }
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    EXPECT_FALSE(store.dirty());
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store.has(key)) << key;
        EXPECT_TRUE(same(get_as(store, key, value.index()), value))
            << key << ": " << describe(get_as(store, key, value.index()));
    }
    auto all = store.all();
    std::vector<std::pair<std::string, StoredValue>> expected(std::begin(cases), std::end(cases));
    // std::string orders by bytes, with the empty key first; all() has to return the same order.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Stops the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].first, expected[i].first);
        EXPECT_TRUE(same(all[i].second, expected[i].second)) << all[i].first;
    }
    EXPECT_TRUE(warnings(log).empty());
}

TEST_F(SettingsStoreTest, KeyOfAnotherTypeReadsAsDefault) {
    // The value at position t has variant index t, which is what lets the loop below compare
    // getter with t.
    const StoredValue stored[] = {5, 2.5f, std::string("five"), std::vector<int>{5}, std::vector<bool>{false}};
    {
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        for (std::size_t t = 0; t < std::size(stored); ++t) put(store, "key" + std::to_string(t), stored[t]);
        ASSERT_TRUE(store.save());
    }
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    for (std::size_t t = 0; t < std::size(stored); ++t) {
        std::string key = "key" + std::to_string(t);
        // Five keys read through five getters make 25 reads: 5 return the stored value and the
        // other 20 the getter's default.
        for (std::size_t getter = 0; getter < std::size(type_defaults); ++getter) {
            StoredValue want = getter == t ? stored[t] : type_defaults[getter];
            EXPECT_TRUE(same(get_as(store, key, getter), want)) << key << " read as type " << getter;
        }
    }
    // A missing key reads the same way.
    for (std::size_t getter = 0; getter < std::size(type_defaults); ++getter)
        EXPECT_TRUE(same(get_as(store, "missing", getter), type_defaults[getter]));
    EXPECT_FALSE(store.has("missing"));

    // Writing a key with a new type replaces it; the old type now reads as default.
    store.set_string("key0", "now text");
    ASSERT_TRUE(store.save());
    SettingsStore again(log);
    ASSERT_TRUE(again.open(file_));
    EXPECT_EQ(again.get_int("key0", -1), -1);
    EXPECT_EQ(again.get_string("key0"), "now text");
}

TEST_F(SettingsStoreTest, RemoveAndClearReachTheFileOnlyOnSave) {
    // Reads the keys through a store of its own while the first one is still open, so it shows
    // what the file holds and not what is pending in memory.
    auto reopen_keys = [&] {
        Log log;
        SettingsStore s(log);
        EXPECT_TRUE(s.open(file_));
        std::vector<std::string> keys;
        for (const auto& kv : s.all()) keys.push_back(kv.first);
        return keys;
    };
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    store.set_int("a", 1);
    store.set_int("b", 2);
    store.set_int("c", 3);
    ASSERT_TRUE(store.save());

    store.remove("b");
    EXPECT_FALSE(store.has("b"));
    EXPECT_EQ(store.get_int("b", -1), -1);
    // The open store already hides b, but the file keeps it until save().
    EXPECT_EQ(reopen_keys(), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(store.save());
    EXPECT_EQ(reopen_keys(), (std::vector<std::string>{"a", "c"}));

    // clear() then new writes: only the new writes survive the save.
    store.clear();
    // clear() is pending as well: memory is empty at once, while the file still lists a and c
    // below.
    EXPECT_TRUE(store.all().empty());
    store.set_int("d", 4);
    EXPECT_EQ(reopen_keys(), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(store.save());
    EXPECT_EQ(reopen_keys(), (std::vector<std::string>{"d"}));

    // Removing and re-adding a key in one batch keeps the latest state.
    store.remove("d");
    store.set_float("d", 1.5f);
    ASSERT_TRUE(store.save());
    SettingsStore check(log);
    ASSERT_TRUE(check.open(file_));
    EXPECT_EQ(check.get_float("d"), 1.5f);
}

TEST_F(SettingsStoreTest, UnsavedWritesAreLostOnReopen) {
    {
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        store.set_int("kept", 1);
        store.set_string("name", "saved");
        ASSERT_TRUE(store.save());

        // Writing what is already there needs no save.
        store.set_int("kept", 1);
        EXPECT_FALSE(store.dirty());

        // Queues each kind of change, a new key, an overwrite, a removal and a clear, so that all
        // of them are shown to be dropped with the store.
        store.set_int("new", 2);
        store.set_string("name", "unsaved");
        store.remove("kept");
        store.clear();
        store.set_bools("late", {true});
        EXPECT_TRUE(store.dirty());
    }  // destroyed without save()
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    auto all = store.all();
    // Just kept and name. A third entry would mean that new or late had leaked into the file, a
    // smaller count that the clear had.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(store.get_int("kept"), 1);
    EXPECT_EQ(store.get_string("name"), "saved");

    // close() drops pending writes the same way.
    store.set_int("kept", 9);
    store.close();
    EXPECT_FALSE(store.is_open());
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.get_int("kept"), 1);
}

// The child saves, writes once more without saving and is killed: what save() confirmed must be there.
TEST_F(SettingsStoreTest, SavedWritesSurviveSigkillAndUnsavedOnesDoNot) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Log log;
        SettingsStore store(log);
        // The child leaves through _exit(), which skips the test runner's and the fixture's
        // cleanup that belong to the parent. The code tells which step failed: 2 for open, 3 for
        // save, 4 if the signal did not end it.
        if (!store.open(file_)) _exit(2);
        store.set_int("shots", 250);
        store.set_float("recoil", 0.35f);
        store.set_string("callsign", "kept");
        store.set_ints("belt", {1, 2, 3});
        store.set_bools("unlocked", {true, false});
        if (!store.save()) _exit(3);
        store.set_int("shots", 999);
        store.set_int("unsaved", 1);
        // SIGKILL cannot be caught, so no destructor runs and SQLite gets no chance to close the
        // file properly.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Any other ending means the child failed before the kill, and the values below would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.get_int("shots"), 250);
    EXPECT_EQ(store.get_float("recoil"), 0.35f);
    EXPECT_EQ(store.get_string("callsign"), "kept");
    EXPECT_EQ(store.get_ints("belt"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(store.get_bools("unlocked"), (std::vector<bool>{true, false}));
    EXPECT_FALSE(store.has("unsaved"));
    EXPECT_TRUE(warnings(log).empty());
}

// A kill in the middle of a stream of saves: every acknowledged save is there, and a save is all or nothing.
TEST_F(SettingsStoreTest, KillDuringSavesKeepsEveryAcknowledgedSaveWhole) {
    for (int acks_before_kill : {1, 7, 25}) {
        std::error_code ec;
        // Each round starts without a store. SQLite's -wal and -shm files go too, since a leftover
        // log belongs to the database that was just deleted.
        for (const char* s : {"", "-wal", "-shm"}) fs::remove(sibling(s), ec);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log log;
            SettingsStore store(log);
            if (!store.open(file_)) _exit(2);
            for (int i = 1;; ++i) {
                store.set_int("counter", i);
                store.set_string("counter.text", std::to_string(i));
                // All three keys follow from i, so a save that was only half applied would show as
                // a disagreement between them. For i = 65 the history is one element holding 65;
                // for i = 64 it is empty.
                store.set_ints("history", std::vector<int>(static_cast<std::size_t>(i % 64), i));
                if (!store.save()) _exit(3);
                // The number goes out only after save() returned true, so each value in the pipe
                // is a save that was confirmed.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        // The parent must drop its own write end. Otherwise the read loop after the kill would
        // wait for more data instead of reaching the end of the pipe.
        close(fds[1]);
        int acked = 0;
        // Blocks until the child has confirmed this many saves, so the kill lands in a running
        // stream of saves. If the child exits early, read() returns 0 and the assertion fails.
        for (int seen = 0; seen < acks_before_kill; ++seen)
            ASSERT_EQ(read(fds[0], &acked, sizeof acked), static_cast<ssize_t>(sizeof acked));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        // Acks still in the pipe were confirmed too.
        for (int i; read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i);) acked = i;
        close(fds[0]);

        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        int counter = store.get_int("counter");
        // If the child commits 8 and dies before writing it to the pipe, acked is 7 and counter is
        // 8. A counter of 6 would be a lost save, and 9 could not happen because 8 has to be
        // reported first.
        EXPECT_GE(counter, acked);
        EXPECT_LE(counter, acked + 1);  // committed, killed before it could say so
        EXPECT_EQ(store.get_string("counter.text"), std::to_string(counter));
        EXPECT_EQ(store.get_ints("history"), std::vector<int>(static_cast<std::size_t>(counter % 64), counter));
        EXPECT_TRUE(warnings(log).empty());
    }
}

// A game killed at any moment, many times over: each launch carries on from what the last one saved, every save
// a launch reported is there afterwards, and the file always opens without a warning.
TEST_F(SettingsStoreTest, AHundredAndTwentyKillsAtRandomMomentsLoseNoReportedSave) {
    // The seed fixes the sequence of delays, though where each kill lands still depends on how
    // fast the child runs.
    std::mt19937 rng(20261225);
    int reported = 0;  // the highest counter a child said it saved
    for (int round = 0; round < 120; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log log;
            SettingsStore store(log);
            // A warning on opening also ends the child with 2. The parent then sees a normal exit
            // instead of a signal and fails the round.
            if (!store.open(file_) || !warnings(log).empty()) _exit(2);
            // The file is not removed between rounds, so each child continues from the saved
            // counter. On the first launch the key is missing and counting starts at 1.
            for (int i = store.get_int("counter") + 1;; ++i) {
                store.set_int("counter", i);
                store.set_string("counter.text", std::to_string(i));
                store.set_ints("history", std::vector<int>(static_cast<std::size_t>(i % 50), i));
                if (!store.save()) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        close(fds[1]);
        // Anywhere from before the store opens to a good many saves in.
        ::usleep(static_cast<useconds_t>(rng() % 40000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child exited with " << WEXITSTATUS(status);
        // Drains what the dead child had sent and keeps the last number. If it was killed before
        // its first report, reported stays at the previous round's value.
        for (int i; read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i);) reported = i;
        close(fds[0]);

        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_)) << "round " << round;
        EXPECT_TRUE(warnings(log).empty()) << "round " << round << ": " << warnings(log).front();
        const int counter = store.get_int("counter");
        ASSERT_GE(counter, reported) << "round " << round << ": a reported save is gone";
        ASSERT_LE(counter, reported + 1) << "round " << round;  // committed, killed before it could say so
        // A counter of 0 means that no round has saved yet, so the text key is missing as well and
        // reads as an empty string.
        EXPECT_EQ(store.get_string("counter.text"), counter ? std::to_string(counter) : "") << "round " << round;
        EXPECT_EQ(store.get_ints("history"), std::vector<int>(static_cast<std::size_t>(counter % 50), counter));
        // Takes over the value found on disk, which may be one above the last report. With 41
        // reported and 42 on disk the next child starts at 43, and an unreported 43 would break
        // the upper bound if reported were still 41.
        reported = counter;
    }
    EXPECT_GT(reported, 60) << "the kills came after some saves, not only before the first";
    RecordProperty("saves", reported);
}

// One way to spoil the file. bytes builds the content, using scratch for any database it needs,
// and name becomes part of the test's name, where only letters, digits and underscores are
// accepted.
struct DamageCase {
    const char* name;
    std::function<std::string(const fs::path& scratch)> bytes;
};

std::string real_store_bytes(const fs::path& scratch, int keys) {
    fs::path p = scratch / "real.db";
    Log log;
    SettingsStore s(log);
    s.open(p);
    for (int i = 0; i < keys; ++i) s.set_string("key" + std::to_string(i), std::string(200, 'x'));
    s.save();
    // Closing before the read lets SQLite move anything still in its write-ahead log into the main
    // file, so these bytes are the whole store.
    s.close();
    return read_bytes(p);
}

std::string foreign_database(const fs::path& scratch, const char* sql) {
    fs::path p = scratch / "foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // Closed first for the same reason: the file must be complete before its bytes are taken.
    sqlite3_close(db);
    return read_bytes(p);
}

// An SQLite header is 100 bytes long, so a cut at 60 falls inside it. The torn case keeps 4096 +
// 1000 bytes, one page and part of the next, out of some 40000 bytes of values. The garbage case
// keeps the header and adds 8092 random bytes, 8192 in total or two such pages.
const DamageCase damage_cases[] = {
    {"RandomBytes", [](const fs::path&) { return random_bytes(4096, 1); }},
    {"FewRandomBytes", [](const fs::path&) { return random_bytes(37, 2); }},
    {"TruncatedHeader", [](const fs::path& d) { return real_store_bytes(d, 3).substr(0, 60); }},
    {"TornAfterFirstPage", [](const fs::path& d) { return real_store_bytes(d, 200).substr(0, 4096 + 1000); }},
    {"HeaderThenGarbage",
     [](const fs::path& d) { return real_store_bytes(d, 3).substr(0, 100) + random_bytes(8092, 3); }},
    {"ForeignDatabase",
     [](const fs::path& d) {
         return foreign_database(d, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1);");
     }},
    {"HeaderForbidsWriting",  // SQLite would open it read-only and every save would fail
     [](const fs::path& d) {
         std::string b = real_store_bytes(d, 3);
         // Byte 18 is the header's write version. SQLite knows 1 and 2, and treats a larger number
         // as a file it may only read.
         b[18] = 3;
         return b;
     }},
    {"UnsupportedSchemaFormat",  // SQLite refuses it with a plain SQL error, not as corrupt
     [](const fs::path& d) {
         std::string b = real_store_bytes(d, 3);
         // Bytes 44 to 47 hold the schema format as a big-endian number. This makes it 0xfcffffff,
         // far above 4, the highest format SQLite defines.
         b[44] = static_cast<char>(0xfc), b[45] = b[46] = b[47] = static_cast<char>(0xff);
         return b;
     }},
    {"ForeignDatabaseWithSettingsTable",
     [](const fs::path& d) {
         // A table called settings is not enough to pass for a store; this file must be set aside
         // like the others.
         return foreign_database(
             d, "CREATE TABLE settings(key TEXT, type INT, value); INSERT INTO settings VALUES('k', 0, 1);");
     }},
};

class DamagedFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsSetAsideWithItsBytesAndTheStoreStartsEmpty) {
    // The source databases are built in a folder of their own, so they leave nothing beside file_
    // that could affect the names of the copies set aside.
    fs::path scratch = dir_ / "scratch";
    fs::create_directories(scratch);
    const std::string original = GetParam().bytes(scratch);
    // An empty file counts as a new store and not as a damaged one, so a case that produced no
    // bytes would test something else.
    ASSERT_FALSE(original.empty());
    write_bytes(file_, original);

    {
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        EXPECT_TRUE(store.is_open());
        auto w = warnings(log);
        ASSERT_EQ(w.size(), 1u);
        // rfind() from position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(w[0].rfind("settings store: ", 0), 0u) << w[0];
        EXPECT_TRUE(store.all().empty());
        // The copy must match byte for byte, which also shows that the attempt to open it changed
        // nothing.
        EXPECT_EQ(read_bytes(sibling(".damaged")), original);

        store.set_string("after", "works");
        ASSERT_TRUE(store.save());
    }
    {
        // The replacement has to be an ordinary store: it opens without a warning and holds what
        // was saved after the damage.
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        EXPECT_EQ(store.get_string("after"), "works");
        EXPECT_TRUE(warnings(log).empty());
    }

    // A second damaged file gets the next name; the first copy is left as it was.
    const std::string second = random_bytes(2048, 99);
    write_bytes(file_, second);
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(warnings(log).size(), 1u);
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(read_bytes(sibling(".damaged")), original);
    EXPECT_EQ(read_bytes(sibling(".damaged.2")), second);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::ValuesIn(damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs body in a child that cannot write dir (as root: a child that gives up root, since root writes
// anywhere); the child's exit code is body's failure count.
int in_child_without_write_access(const fs::path& dir, const std::function<int()>& body) {
    pid_t pid = fork();
    // Negative results are not failure counts: -1 means that fork() failed and -2 that a signal
    // ended the child. An exit code of 100 means that root could not be given up.
    if (pid < 0) return -1;
    if (pid == 0) {
        if (geteuid() == 0) {
            // The group goes first, because after setuid() the process no longer has the right to
            // change it.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        } else {
            // Without the owner's write bit no file can be created, renamed or deleted in the
            // folder, which also stops SQLite from making its side files.
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const int failures = body();
        _exit(failures);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The child changed the folder itself, not just its own view of it. The write bit has to come
    // back or TearDown() could not delete the contents.
    fs::permissions(dir, fs::perms::owner_all);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST_F(SettingsStoreTest, AReadOnlyFolderServesTheSavedValuesAndWarnsOnceThatChangesAreNotKept) {
    {
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        store.set_int("shots", 250);
        store.set_string("callsign", "kept");
        ASSERT_TRUE(store.save());
    }
    const std::string before = read_bytes(file_);
    // mkdtemp() makes a folder that its owner alone can enter. A child that gives up root is
    // another user, so it needs read and enter rights here and read rights on the file.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file_,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const int failures = in_child_without_write_access(dir_, [&] {
        // Failed checks are counted by hand, since an EXPECT failure in the child would not reach
        // the parent. Each comparison adds 1 when it is true, so each one is written as the wrong
        // outcome.
        int bad = 0;
        Log log;
        SettingsStore store(log);
        store.open(file_);
        bad += store.get_int("shots") != 250;
        bad += store.get_string("callsign") != "kept";
        store.set_int("shots", 251);
        bad += store.get_int("shots") != 251;  // the run goes on with its changes in memory
        // A save that succeeds adds 1, so both must fail. The second call is there to show that
        // the warning is not repeated.
        bad += store.save();
        bad += store.save();
        const auto w = warnings(log);
        bad += w.size() != 1;
        bad += w.empty() || w[0].find("not be kept") == std::string::npos;
        return bad;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(read_bytes(file_), before) << "nothing moved aside, nothing changed";
    EXPECT_FALSE(fs::exists(sibling(".damaged")));
}

TEST_F(SettingsStoreTest, NewFoldersAndEmptyFilesOpenWithoutWarning) {
    const fs::path nested = dir_ / "a" / "b" / "settings.db";
    const fs::path empty = dir_ / "empty.db";
    write_bytes(empty, "");
    // The nested path has two missing folders that open() must create; the other file exists with
    // zero bytes. Both must end up as working stores.
    for (const fs::path& p : {nested, empty}) {
        {
            Log log;
            SettingsStore store(log);
            ASSERT_TRUE(store.open(p)) << p;
            EXPECT_TRUE(warnings(log).empty()) << p;
            store.set_int("x", 1);
            ASSERT_TRUE(store.save());
        }
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(p));
        EXPECT_EQ(store.get_int("x"), 1) << p;
    }
}

// A zero-length file opens as a new one, as it must (SQLite's own first step leaves one), but the log names it:
// a store that was there and is now empty should not be a silent reset.
TEST_F(SettingsStoreTest, AZeroLengthFileIsNamedInTheLog) {
    write_bytes(file_, "");
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    // Searches every log line and not just the warnings, because an empty file has to open without
    // a warning.
    bool named = false;
    for (const auto& l : log.lines())
        named |= l.text.find(file_.string()) != std::string::npos && l.text.find("empty") != std::string::npos;
    EXPECT_TRUE(named) << (log.lines().empty() ? "nothing logged" : log.lines().front().text);

    // A log of its own, so the line about the empty file cannot be counted against the new one.
    Log fresh_log;
    SettingsStore fresh(fresh_log);
    ASSERT_TRUE(fresh.open(dir_ / "new" / "settings.db"));
    EXPECT_TRUE(fresh_log.lines().empty()) << "a file that was never there is simply new";
}

// The settings file, like every file of the data folder, is never read or written through a link that leads out
// of its folder: the link is moved aside (the link, not what it points to) as a damaged file is, and the store
// starts with the defaults. Such a link beside it (SQLite's log) is moved aside alone and the settings stay. A
// link to a file inside the folder is followed, as the folder's other files allow.
TEST_F(SettingsStoreTest, ALinkLeavingTheFolderIsMovedAsideAndNeverWrittenThrough) {
    std::string tmpl = (fs::temp_directory_path() / "fireline-outside-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path outside = tmpl;
    {
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(outside / "real.db"));
        store.set_int("volume", 7);
        ASSERT_TRUE(store.save());
    }
    // Taken once the store is closed; each case compares against it to show that the target of the
    // link was not touched.
    const std::string outside_bytes = read_bytes(outside / "real.db");
    struct Case {
        const char* name;
        const char* link;  // which of the store's files is the link
        fs::path target;
        const char* aside;  // where the link is moved
        bool kept;          // whether the settings beside it stay
    } cases[] = {{"to-a-store-outside", "", outside / "real.db", ".damaged", false},
                 {"dangling-outside", "", outside / "missing.db", ".damaged", false},
                 {"wal-outside", "-wal", outside / "wal", "-wal.damaged", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left, so the link's name and the .damaged names are free
        // again.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        // Only the -wal case starts from a real store, whose volume of 3 is what has to be kept.
        // In the other two the link takes the place of the settings file, so that name must be
        // free.
        if (*c.link) {
            Log log;
            SettingsStore store(log);
            ASSERT_TRUE(store.open(file_));
            store.set_int("volume", 3);
            ASSERT_TRUE(store.save());
        }
        // The store above is closed by now, and SQLite removes its log on a clean close, so the
        // -wal name is free for the link.
        fs::create_symlink(c.target, sibling(c.link));
        {
            Log log;
            SettingsStore store(log);
            ASSERT_TRUE(store.open(file_));
            const auto w = warnings(log);
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].rfind("settings store: ", 0), 0u) << w[0];
            EXPECT_NE(w[0].find("link"), std::string::npos) << w[0];
            EXPECT_EQ(store.has("volume"), c.kept);
            store.set_int("volume", 9);
            ASSERT_TRUE(store.save());
        }
        EXPECT_EQ(read_bytes(outside / "real.db"), outside_bytes) << "nothing written through the link";
        // A dangling link is the case where writing through it would create the target, so neither
        // missing.db nor wal may exist outside.
        EXPECT_FALSE(fs::exists(outside / "missing.db"));
        EXPECT_FALSE(fs::exists(outside / "wal"));
        EXPECT_TRUE(fs::is_symlink(sibling(c.aside))) << "the link itself is kept aside";
        // symlink_status() does not follow links, so a link to a regular file would fail here;
        // file_ has to be a real file again.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        EXPECT_EQ(store.get_int("volume"), 9);
        EXPECT_TRUE(warnings(log).empty());
    }

    // The case that is allowed: the target lies in a subfolder of dir_, so the link is followed.
    // Reading 7, the value in the copied store, proves it.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    fs::create_directories(dir_ / "kept");
    fs::copy_file(outside / "real.db", dir_ / "kept" / "real.db");
    fs::create_symlink(dir_ / "kept" / "real.db", file_);
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.get_int("volume"), 7);
    EXPECT_TRUE(warnings(log).empty());
    store.close();
    // TearDown() removes only dir_, so the second temporary folder is deleted here.
    fs::remove_all(outside);
}

TEST_F(SettingsStoreTest, UnopenablePathFallsBackToMemoryAndSaysSoOnce) {
    write_bytes(dir_ / "blocker", "a file where a folder should be");
    // Two paths that cannot become a database: in the first a regular file stands where a folder
    // is needed, and the second is itself a folder.
    const fs::path cases[] = {dir_ / "blocker" / "settings.db", dir_};
    for (const fs::path& p : cases) {
        Log log;
        SettingsStore store(log);
        // open() reports the failure, yet the store stays usable: the value set below is answered
        // from memory.
        EXPECT_FALSE(store.open(p)) << p;
        EXPECT_FALSE(store.is_open());
        store.set_int("volume", 3);
        EXPECT_EQ(store.get_int("volume"), 3);
        EXPECT_FALSE(store.save());
        auto w = warnings(log);
        // The failed save() adds no second warning to the one from open().
        ASSERT_EQ(w.size(), 1u) << p;
        EXPECT_EQ(w[0].rfind("settings store: ", 0), 0u) << w[0];
    }
    // Nothing was moved aside or replaced.
    EXPECT_EQ(read_bytes(dir_ / "blocker"), "a file where a folder should be");
    EXPECT_TRUE(fs::is_directory(dir_));
    // The path is copied before +=, so dir_ keeps its value for TearDown().
    EXPECT_FALSE(fs::exists(fs::path(dir_) += ".damaged"));
}

// Another connection holds the write lock: save() fails with a warning, keeps the writes and succeeds later.
TEST_F(SettingsStoreTest, FailedSaveKeepsPendingWritesForTheNextSave) {
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    store.set_int("a", 1);
    ASSERT_TRUE(store.save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // One write and one removal are pending, so the later save has to carry both kinds of change.
    store.set_int("b", 2);
    store.remove("a");
    EXPECT_FALSE(store.save());
    auto w = warnings(log);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].rfind("settings store: ", 0), 0u) << w[0];
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.get_int("b"), 2);

    // Ends the transaction and with it the lock, without having changed anything in the file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.dirty());

    // The first store would answer from its own memory; a second one shows that the retry reached
    // the file.
    SettingsStore check(log);
    ASSERT_TRUE(check.open(file_));
    EXPECT_EQ(check.get_int("b"), 2);
    EXPECT_FALSE(check.has("a"));
}

// Rows this build cannot read are skipped with a warning and left in the file for whoever wrote them.
TEST_F(SettingsStoreTest, UnreadableRowsAreSkippedAndKept) {
    {
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file_));
        store.set_int("good", 1);
        ASSERT_TRUE(store.save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The first row has a type number that is not among the store's types 0 to 4. The second
    // claims to be an int array but holds 3 bytes, which is not a whole number of four-byte ints.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings VALUES('future', 42, 'x');"
                           "INSERT INTO settings VALUES('odd.ints', 3, x'010203');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file_));
    // Two rows are skipped, but they share one warning.
    EXPECT_EQ(warnings(log).size(), 1u);
    EXPECT_EQ(store.get_int("good"), 1);
    EXPECT_FALSE(store.has("future"));
    EXPECT_FALSE(store.has("odd.ints"));
    // Saving another key afterwards checks that a save does not rewrite the table from memory,
    // which would lose the skipped rows.
    store.set_int("good", 2);
    ASSERT_TRUE(store.save());
    store.close();

    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Counted through SQLite because the store hides the rows it skipped: good, future and
    // odd.ints make 3.
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
