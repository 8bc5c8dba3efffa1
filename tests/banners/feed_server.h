#pragma once
// A real HTTP server on 127.0.0.1 (cpp-httplib, an ephemeral port) for the banner tests: routes by path, each
// answering at once, after a delay, never (stalled until the server stops) or with a body that never ends.
// Every request is recorded with its query, in arrival order.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fixtures {

struct Reply {
    enum class Kind { plain, endless, stalled };
    int status = 200;
    std::string body;
    double delay = 0;  // seconds of real time before answering
    Kind kind = Kind::plain;
};

class FeedServer {
public:
    explicit FeedServer(std::map<std::string, Reply> routes = {}, std::string mount = {}) : routes_(std::move(routes)) {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);  // a developer's proxy must not see the local server
        if (!mount.empty()) server_.set_mount_point("/", mount);
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) ADD_FAILURE() << "test server could not listen";
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FeedServer() {
        stop_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void set(const std::string& path, Reply r) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(r);
    }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Sleeps in small steps so the server can stop while a reply waits.
    bool wait(double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stop_;
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        Reply r{404, "no route"};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(req.target);
            const auto it = routes_.find(req.path);
            if (it != routes_.end()) r = it->second;
        }
        if (r.kind == Reply::Kind::stalled) {
            wait(60);
            return;
        }
        if (!wait(r.delay)) return;
        res.status = r.status;
        if (r.kind == Reply::Kind::endless) {
            res.set_chunked_content_provider("image/png", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'x');
                return !stop_ && sink.write(chunk.data(), chunk.size());
            });
            return;
        }
        res.set_content(r.body, "application/octet-stream");
    }

    std::map<std::string, Reply> routes_;
    std::vector<std::string> requests_;
    mutable std::mutex mutex_;
    std::atomic<bool> stop_{false};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace fixtures
