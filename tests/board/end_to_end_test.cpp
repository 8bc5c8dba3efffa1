// The game and the board service as they run for players: the service a process of its own over a real Redis, the
// game (the desktop host, in this process) playing a drill with its switch on. The run it posts is replayed by the
// service, ranked, and its world rank comes back to the game.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "desktop_host/desktop_host.h"
#include "platform/backend/headless/scenario.h"
#include "platform/world.h"
#include "redis_server.h"
#include "scene/range_drills.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// fireline-board started as players meet it, on a free port of 127.0.0.1; stopped (SIGTERM) at the end.
class BoardProcess {
public:
    BoardProcess(const std::string& redis, const fs::path& dir) {
        const fs::path err = dir / "board.err";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("FIRELINE_BOARD_PORT", "0", 1);
            setenv("FIRELINE_BOARD_REDIS", redis.c_str(), 1);
            std::freopen(err.c_str(), "w", stderr);
            std::freopen((dir / "board.log").c_str(), "w", stdout);
            execl(FIRELINE_BOARD_BINARY, FIRELINE_BOARD_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        // It names its address once it serves.
        const std::regex serving("serving http://127\\.0\\.0\\.1:([0-9]+)");
        for (int i = 0; i < 600 && port_ == 0; ++i) {
            std::ifstream in(err);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch m;
            const std::string s = text.str();
            if (std::regex_search(s, m, serving)) port_ = std::stoi(m[1]);
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~BoardProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST(BoardEndToEnd, ADrillTheGamePlaysIsPostedReplayedRankedAndItsRankComesBack) {
    const fs::path dir = fs::temp_directory_path() / ("fireline-board-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fixtures::RedisServer redis;
    BoardProcess board(redis.address(), dir);
    ASSERT_NE(board.port(), 0) << "fireline-board did not start";

    // The Ready drill on the M60 with the board switch on, as the drill scenarios play it.
    std::ifstream in(std::string(FIRELINE_FIXTURE_DIR) + "/board/ready_m60.scn");
    const std::string drill = "board " + board.base() + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
    std::ostringstream err;
    platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir / "game", 1280, 720}, err);
    runner.desktop_host = fireline::desktop_host_factory({"Ana", ""});
    ASSERT_EQ(runner.run_text(drill), 0) << err.str();

    // Real time for the post and its verification; the game keeps stepping meanwhile.
    platform::World& w = runner.session().world();
    auto posted = [&] {
        for (const auto& l : w.log().lines())
            if (l.text.find("board: posted the ready.m60 run") != std::string::npos) return l.text;
        return std::string();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (posted().empty() && std::chrono::steady_clock::now() < until) {
        w.step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(posted().empty()) << "the game never posted its run";
    EXPECT_NE(posted().find("world rank 1"), std::string::npos) << posted();

    httplib::Client http("127.0.0.1", board.port());
    auto r = http.Get("/v1/boards/ready.m60");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json top = json::parse(r->body)["top"];
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["name"], "Ana");
    EXPECT_EQ(top[0]["score"], 87);
    EXPECT_EQ(top[0]["steps"], 82);
    EXPECT_EQ(top[0]["rank"], 1);
    // The kept replay is the one the game recorded.
    auto kept = http.Get("/v1/boards/ready.m60/replays/Ana");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, fireline::range_drills::last_replay);
    EXPECT_EQ(runner.run_text("quit\n"), 0);
    fs::remove_all(dir);
}

}  // namespace
