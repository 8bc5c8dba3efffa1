#pragma once
// A real HTTP server on 127.0.0.1 (cpp-httplib, an ephemeral port) for the banner tests: routes by path, each
// answering at once, after a delay, never (stalled until the server stops), or the hostile ways: a body that
// never ends, one byte a second, a length far past what it sends, a redirect, or a body said to be gzip.
// Every request is recorded with its query, in arrival order.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fixtures {

struct Reply {
    // endless: 64 KiB chunks for ever; drip: the body one byte a second; huge_length: announces 10 GB and sends
    // the body; redirect: 302 to `location`; gzip: the body as it is, labelled Content-Encoding: gzip.
    enum class Kind { plain, endless, stalled, drip, huge_length, redirect, gzip };
    int status = 200;
    std::string body;
    double delay = 0;  // seconds of real time before answering
    Kind kind = Kind::plain;
    // For redirects; "{base}" is this server, "{other}" this server by another host name (localhost).
    std::string location;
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
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FeedServer() {
        stop_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The same server under another host name: the same socket, but not the server a feed names.
    std::string other_host() const { return "http://localhost:" + std::to_string(port_); }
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
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
        if (r.kind == Reply::Kind::redirect) {
            std::string to = r.location;
            for (auto [key, value] : {std::pair<std::string, std::string>{"{base}", base()}, {"{other}", other_host()}})
                if (const auto at = to.find(key); at != std::string::npos) to.replace(at, key.size(), value);
            res.status = 302;
            res.set_header("Location", to);
            return;
        }
        if (r.kind == Reply::Kind::drip) {
            res.set_chunked_content_provider("image/png",
                                             [this, body = r.body](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= body.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return wait(1) && sink.write(body.data() + offset, 1);
                                             });
            return;
        }
        if (r.kind == Reply::Kind::huge_length) {
            res.set_content_provider(std::size_t{10} << 30, "image/png",
                                     [this, body = r.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // What it has, then the connection ends far short of what it said.
                                         return !stop_ && offset < body.size() &&
                                                sink.write(body.data() + offset, body.size() - offset);
                                     });
            return;
        }
        if (r.kind == Reply::Kind::gzip) res.set_header("Content-Encoding", "gzip");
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
