#pragma once
// A small real HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the tests that download.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fireline_test_net {

// A port that was just bound and released: nothing listens there.
inline int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

struct Route {
    int status = 200;
    std::string body;
    std::string location;     // sent as a redirect target when set; "{port}" is this server's port
    bool send_length = true;  // false: the body ends when the connection closes
    bool silent = false;      // accept, read the request, never answer
    int delay_ms = 0;         // wait this long before answering
    std::size_t chunk = 0;    // > 0: the body goes out in pieces this big, a few milliseconds apart
};

// A small real HTTP/1.1 server on 127.0.0.1, one thread per connection, every reply closes the connection.
class LocalServer {
public:
    explicit LocalServer(std::map<std::string, Route> routes) : routes_(std::move(routes)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // ephemeral
        // On failure no thread is started and the port stays 0; the destructor copes through
        // joinable().
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0) {
            ADD_FAILURE() << "test server could not listen";
            return;
        }
        // Asks which port the system picked, as base() has to name it.
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket and port are settled.
        thread_ = std::thread([this] { run(); });
    }
    ~LocalServer() {
        stop_ = true;
        // The accepting thread still polls the listening socket, so it must be finished before
        // that is closed.
        if (thread_.joinable()) thread_.join();
        ::close(listen_fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void run() {
        std::vector<std::thread> workers;
        while (!stop_) {
            pollfd pfd{listen_fd_, POLLIN, 0};
            // The 20 ms limit brings the loop back to check stop_ even when no one connects.
            if (::poll(&pfd, 1, 20) <= 0) continue;
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) workers.emplace_back([this, fd] { serve(fd); });
        }
        for (auto& w : workers) w.join();
    }

    void serve(int fd) {
        std::string request;
        char buf[2048];
        while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        const auto sp1 = request.find(' ');
        const auto sp2 = request.find(' ', sp1 + 1);
        const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
        const auto it = routes_.find(path);
        const Route route = it == routes_.end() ? Route{404, "no route"} : it->second;
        if (route.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(route.delay_ms));
        if (route.silent) {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            std::string head = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nConnection: close\r\n";
            if (!route.location.empty()) {
                std::string to = route.location;
                for (auto at = to.find("{port}"); at != std::string::npos; at = to.find("{port}"))
                    to.replace(at, 6, std::to_string(port_));
                head += "Location: " + to + "\r\n";
            }
            if (route.send_length) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
            const std::string reply = head + "\r\n" + route.body;
            const std::size_t piece = route.chunk > 0 ? route.chunk : reply.size();
            std::size_t sent = 0;
            bool first = true;
            while (sent < reply.size()) {
                // The head and then each piece on its own, so the client reads the body in several parts.
                const std::size_t end = first ? head.size() + 2 : std::min(reply.size(), sent + piece);
                if (!first && route.chunk > 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                first = false;
                // MSG_NOSIGNAL: the client hanging up early (size cap) must not kill the test with SIGPIPE.
                const ssize_t n = ::send(fd, reply.data() + sent, end - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    std::map<std::string, Route> routes_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace fireline_test_net
