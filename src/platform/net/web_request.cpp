/*
 * Keeps the state of a web request and the checks on what goes out and comes back, with no
 * transfer code of its own. A request ends through finish, reached either by fail, which logs
 * first, or by cancel, which does not. The header names that header_line lower-cases are the form
 * WebRequest::header looks up, so the two must fold case alike.
 */
#include "platform/net/web_address.h"
#include "platform/net/web_loader.h"

#include <algorithm>
#include <cctype>

namespace platform {

void WebRequest::finish(bool ok, long status, std::string error) {
    done_ = true;
    ok_ = ok;
    status_ = status;
    error_ = std::move(error);
}

// Both loaders (libcurl, the browser's fetch) end a failed request this way.
void WebLoader::fail(WebRequest& r, long status, std::string error) {
    // Logged before the next statement moves the text out of error.
    log_.warning("web: " + for_log(r.url_) + ": " + error);
    r.finish(false, status, std::move(error));
}

std::string WebRequest::header(const std::string& name) const {
    std::string want;
    for (char c : name) want += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const auto& [n, v] : headers_)
        if (n == want) return v;
    return {};
}

// Method names are compared exactly, so "get" is refused. The first bad header ends the check.
bool web_send_ok(const WebSend& what, std::string* error) {
    auto refuse = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (what.method != "GET" && what.method != "POST" && what.method != "PUT" && what.method != "DELETE")
        return refuse("not a method the game sends: " + what.method);
    for (const std::string& h : what.headers) {
        const auto colon = h.find(':');
        const bool token = colon != std::string::npos && colon > 0 &&
                           std::all_of(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(colon),
                                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
        // A line break or other control character would start a header of its own.
        const bool clean =
            std::none_of(h.begin(), h.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
        // Only the part before the colon goes into the message, so a header's value stays out of
        // it. A line without a colon is quoted whole.
        if (!token || !clean) return refuse("not a header line: " + for_log(h.substr(0, h.find(':'))));
    }
    return true;
}

std::optional<std::pair<std::string, std::string>> header_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string name;
    for (char c : line.substr(0, colon)) {
        if (c == ' ' || c == '\t') return std::nullopt;
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return std::pair(std::move(name), std::string(value));
}

void WebRequest::cancel() {
    // A request that already ended keeps its body, status and error.
    if (done_) return;
    cancelled_ = true;
    body_.clear();
    finish(false, 0, "cancelled");
}

PictureResult WebRequest::picture(int max_dim) const {
    if (!done_) return PictureResult{std::nullopt, "request not finished"};
    if (!ok_) return PictureResult{std::nullopt, error_};
    return decode_picture(body_, max_dim);
}

}  // namespace platform
