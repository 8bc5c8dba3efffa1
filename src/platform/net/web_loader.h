#pragma once
// Downloads driven from the frame loop: libcurl's multi interface, polled once a frame, no threads.

#include "platform/image/picture.h"
#include "platform/log/log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct WebOptions {
    std::size_t max_bytes = 8u << 20;  // bodies past this abort
    double timeout_seconds = 20;       // whole transfer; 0 = none
    double connect_timeout_seconds = 10;
};

// What a request sends besides its address: a method other than GET, a body and headers ("Name: value"). A method
// other than GET follows no redirect: its answer is the first server's.
struct WebSend {
    std::string method = "GET";  // GET, POST, PUT or DELETE
    std::string body;
    std::vector<std::string> headers;
};

class WebLoader;

class WebRequest {
public:
    bool done() const { return done_; }                  // finished, successfully or not
    bool ok() const { return ok_; }                      // done and HTTP 2xx, or the file was read
    long status() const { return status_; }              // HTTP status received; 0 for file:// or when none arrived
    const std::string& error() const { return error_; }  // empty when ok, else a one-line reason
    const std::vector<std::uint8_t>& body() const { return body_; }
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    PictureResult picture(int max_dim = 4096) const;
    const std::string& url() const { return url_; }
    // A header of the answer (the last leg's), by name in any case; "" when it sent none.
    std::string header(const std::string& name) const;

    // Finishes at once with the error "cancelled"; the transfer itself is dropped at the next poll.
    void cancel();

private:
    friend class WebLoader;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    void finish(bool ok, long status, std::string error);

    std::string url_;
    std::vector<std::uint8_t> body_;
    std::vector<std::pair<std::string, std::string>> headers_;  // lower-case names
    std::string error_;
    long status_ = 0;
    bool done_ = false;
    bool ok_ = false;
    bool cancelled_ = false;
};

class WebLoader {
public:
    explicit WebLoader(Log& log);
    ~WebLoader();  // unfinished requests end as "cancelled"
    WebLoader(const WebLoader&) = delete;
    WebLoader& operator=(const WebLoader&) = delete;

    // Only http://, https:// and file:// are accepted; anything else is done at once with an error.
    // https checks the peer certificate and host name. Redirects (at most 5) may only go to the server asked: the
    // same host and port, http to https but never back (redirect_allowed in web_address.h).
    std::shared_ptr<WebRequest> get(std::string url, WebOptions opt = {}) { return send(std::move(url), {}, opt); }
    // The same with a method, body and headers. An HTTP error keeps the body the server sent with it. A method or
    // header that is not one (a line break in a value, say) is refused at once.
    std::shared_ptr<WebRequest> send(std::string url, WebSend what, WebOptions opt = {});

    // Never blocks, never throws: advances every transfer and finishes the ones that ended.
    void poll();
    std::size_t active() const;  // requests not yet done

private:
    struct Transfer;
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
    // True when the request is over; false when a redirect sent it on to its next leg.
    bool finish_curl(Transfer& t, int code);
    // The next leg of a redirect to `to`, when the rules allow it; false when the request failed instead.
    bool next_leg(Transfer& t, long status, const std::string& to);
    void finish_file(Transfer& t);
    void drop(std::size_t index);
    void fail(WebRequest& r, long status, std::string error);

    Log& log_;
    void* multi_ = nullptr;  // CURLM*, kept out of the header so callers need no curl.h
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// True for an http/https address with a host part and no spaces or control characters: the only kind the
// game hands to a browser. Otherwise false, with the reason in *error.
bool web_address_ok(const std::string& url, std::string* error = nullptr);

// A server base given on the command line or in a scenario: http/https as above, and no trailing "/" (the game
// appends "/" and the file name itself).
bool feed_base_ok(const std::string& base, std::string* error = nullptr);

// A method and headers WebLoader::send takes; otherwise false, with the reason in *error.
bool web_send_ok(const WebSend& what, std::string* error = nullptr);
// One "Name: value" line of an answer's headers as (lower-case name, trimmed value); nothing for other lines.
std::optional<std::pair<std::string, std::string>> header_line(std::string_view line);

// Opens an http/https address in the desktop's browser (fork + execvp "xdg-open", no shell).
// Anything else is refused.
bool open_in_browser(const std::string& url, std::string* error = nullptr);

}  // namespace platform
