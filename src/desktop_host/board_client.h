#pragma once
// The game's side of the online board (docs/architecture.md, "The online board"). Only with a board server named
// for the launch and the player's switch on does anything leave the machine: each new best drill run, with its
// replay, under the profile's name and this install's token. Runs wait in a queue in the data folder until the
// server takes them, across restarts and offline spells; a drill's board shows the world's top ten and the player's
// rank beside the local one. The player can withdraw their name, which removes their rows from the server.
//
// Files: desktop/board_token.json (the install's token: never logged, never shown) and desktop/board_queue.json.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/drill_results.h"

namespace platform {
class World;
class WebRequest;
}  // namespace platform

namespace fireline {

// The settings entry (checkKontrole) of "Post my name and drill replays to the board server". Off by default.
inline constexpr std::size_t kBoardSwitch = 19;
// Runs past this many waiting are dropped oldest first, with a warning.
inline constexpr std::size_t kBoardQueueCap = 200;

// "ready.m60": the board of a drill and gun, as the server names it.
std::string board_id(const std::string& gun, const std::string& drill);
// 43 characters of A-Z, a-z, 0-9, '_' and '-' from the system's random source; "" when it gives none.
std::string new_board_token();
// 32 to 128 of those characters.
bool board_token_ok(std::string_view token);
// The seconds a Retry-After header asks for (whole seconds; an HTTP date is not read), 1 to 3600; nothing when the
// header is absent or unreadable.
std::optional<double> retry_after_seconds(const std::string& header);
// Every byte but A-Z a-z 0-9 - . _ ~ as %XX: a name that cannot change what the address asks.
std::string url_escaped(std::string_view text);

struct WorldRow {
    int rank = 0;
    std::string name;
    long long score = 0;
    int steps = 0;
    int hits = 0;
};

// One board as the server last answered for it.
struct WorldBoard {
    enum class State { loading, shown, failed };
    State state = State::loading;
    std::string board, name;  // what was asked for
    std::vector<WorldRow> top, around;
    std::string error;  // why it failed, in the loader's words
    // The asker's row, from the top ten or the rows around them.
    std::optional<WorldRow> mine() const;
};

// A run waiting for the server.
struct QueuedRun {
    std::string board, name, replay;
    int score = 0;
    bool operator==(const QueuedRun&) const = default;
};

class BoardClient {
public:
    // base: the launch's board server ("" for none).
    BoardClient(platform::World& w, std::string base);
    ~BoardClient();

    const std::string& base() const { return base_; }
    // A server is named and the player's switch is on: the only state in which runs are posted or boards asked for.
    bool on() const;

    // A drill's new best under name: queued (and kept) while on; nothing otherwise, and nothing without a replay.
    void best(const std::string& name, const std::string& gun, const std::string& drill, const DrillRun& run);
    // Once a frame: the next queued run is posted when it is due, and answers are read.
    void poll();

    // The board as last fetched for name; asks the server again when it is another board or name, or `again`.
    // Nothing while off.
    const WorldBoard* board(const std::string& board, const std::string& name, bool again = false);
    // Goes up with every answer that changes what board() returns.
    std::uint64_t generation() const { return generation_; }

    // Asks the server to remove every row of name; done hears whether it did and what to tell the player. The runs
    // of name still waiting are dropped at once: a withdrawn name is never posted again by this queue. Sent with a
    // server named, whatever the switch: the player asked for it.
    void withdraw(const std::string& name, std::function<void(bool ok, const std::string& say)> done);

    const std::vector<QueuedRun>& queue() const { return queue_; }

    // The name the player posts under (the desktop host's profile).
    std::function<std::string()> player = [] { return std::string(); };

private:
    void load_queue();
    void save_queue();
    // The install's token, made and kept the first time it is needed when make; "" when there is none.
    const std::string& token(bool make = true);
    void send_next();
    void finish_post();
    void finish_board();
    void finish_withdraw();
    void later(double seconds);

    platform::World& w_;
    std::string base_;
    std::string token_;
    std::vector<QueuedRun> queue_;
    std::shared_ptr<platform::WebRequest> post_, fetch_, withdraw_;
    QueuedRun posting_;    // the run post_ carries
    double next_try_ = 0;  // real time the next post may go
    double backoff_ = 0;   // seconds after the last network failure; doubles with each
    std::optional<WorldBoard> shown_;
    std::uint64_t generation_ = 0;
    std::string withdrawing_;
    std::function<void(bool, const std::string&)> withdrawn_;
};

// The world's slot: the desktop host keeps the client, its screens find it here.
struct BoardClientSlot {
    std::weak_ptr<BoardClient> client;
};
BoardClient* board_client(platform::World& w);

}  // namespace fireline
