#pragma once
// A real redis-server for a test: on 127.0.0.1, a free port, a data folder of its own (appendonly, fsync on every
// write), started and waited for (PING), and killed at the end.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <hiredis/hiredis.h>

namespace fixtures {

inline bool port_free(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// A port nothing listens on now, with its cluster bus port (port + 10000) free as well.
inline int free_port() {
    static std::mt19937 pick(static_cast<unsigned>(getpid()));
    for (;;) {
        const int port = 20000 + static_cast<int>(pick() % 30000);
        if (port_free(port) && port_free(port + 10000)) return port;
    }
}

inline std::filesystem::path temp_folder(const std::string& stem) {
    std::string t = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) throw std::runtime_error("no temporary folder");
    return t;
}

class RedisServer {
public:
    // extra: more redis-server options, such as {"--cluster-enabled", "yes"}.
    explicit RedisServer(std::vector<std::string> extra = {}, std::filesystem::path dir = {})
        : dir_(dir.empty() ? temp_folder("fireline-redis") : dir), own_dir_(dir.empty()), extra_(std::move(extra)),
          port_(free_port()) {
        start();
    }
    ~RedisServer() {
        kill_now();
        std::error_code ec;
        if (own_dir_) std::filesystem::remove_all(dir_, ec);
    }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& dir() const { return dir_; }

    // SIGKILL: no shutdown, no last save; what is in the append-only file is all that is left.
    void kill_now() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    void start() {
        std::vector<std::string> args = {"redis-server",
                                         "--bind",
                                         "127.0.0.1",
                                         "--port",
                                         std::to_string(port_),
                                         "--dir",
                                         dir_.string(),
                                         "--appendonly",
                                         "yes",
                                         "--appendfsync",
                                         "always",
                                         "--save",
                                         "",
                                         "--protected-mode",
                                         "no",
                                         "--logfile",
                                         (dir_ / "redis.log").string()};
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = fork();
        if (pid_ == 0) {
            // Gone with the test, even one that crashes; and off its output, which ctest reads to the end.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("redis-server", argv.data());
            _exit(127);
        }
        if (pid_ < 0) throw std::runtime_error("cannot fork redis-server");
        for (int i = 0; i < 200; ++i) {
            if (ping()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("redis-server did not answer on " + address() + " (is it installed?)");
    }
    bool ping() const {
        redisContext* c = redisConnect("127.0.0.1", port_);
        bool ok = false;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
            ok = r && r->type == REDIS_REPLY_STATUS && std::string(r->str) == "PONG";
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return ok;
    }

private:
    std::filesystem::path dir_;
    bool own_dir_;
    std::vector<std::string> extra_;
    int port_;
    pid_t pid_ = -1;
};

}  // namespace fixtures
