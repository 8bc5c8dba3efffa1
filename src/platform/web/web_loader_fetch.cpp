// The browser's web loader: the same WebLoader as the desktop's, on emscripten_fetch. The browser answers on the
// main thread between frames; poll() turns what arrived into finished requests, with the desktop's caps, time
// limits and error texts.
#include "platform/net/web_loader.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/web_address.h"

namespace platform {
namespace {

double now_seconds() { return emscripten_get_now() / 1000.0; }

enum class Outcome { pending, success, error, over_limit };

}  // namespace

struct WebLoader::Transfer {
    std::shared_ptr<WebRequest> req;
    emscripten_fetch_t* fetch = nullptr;  // null for file:// requests and once closed
    unsigned id = 0;
    std::filesystem::path file;
    std::string file_error;
    std::size_t max_bytes = 0;
    double started = 0, connect_timeout = 0, timeout = 0;
    bool heard = false;  // any answer (headers or bytes) arrived
    // What the request sends; the browser reads them while it starts the request.
    std::string method, body;
    std::vector<std::string> header_parts;
    std::vector<const char*> header_ptrs;
    Outcome outcome = Outcome::pending;
    long status = 0;
};

namespace {

// Callbacks find their transfer by number: a dropped transfer's late callback finds nothing.
std::unordered_map<unsigned, void*>& live() {
    static std::unordered_map<unsigned, void*> m;
    return m;
}
// Starts at 1 because poll() takes 0 to mean a file request.
unsigned next_id = 1;

void* live_of(emscripten_fetch_t* f) {
    const auto it = live().find(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(f->userData)));
    return it == live().end() ? nullptr : it->second;
}

}  // namespace

WebLoader::WebLoader(Log& log) : log_(log) {}

// Callers may still hold their requests, so unfinished ones are ended as "cancelled" before their
// transfers go.
WebLoader::~WebLoader() {
    for (auto& t : transfers_)
        if (!t->req->done_) t->req->finish(false, 0, "cancelled");
    while (!transfers_.empty()) drop(transfers_.size() - 1);
}

std::size_t WebLoader::on_body(char*, std::size_t, std::size_t, void*) { return 0; }
std::size_t WebLoader::on_header(char*, std::size_t, std::size_t, void*) { return 0; }

namespace {

// The answer's headers, as the browser lets the page see them (another origin's only as CORS exposes them).
void keep_headers(emscripten_fetch_t* f, std::vector<std::pair<std::string, std::string>>& out) {
    const std::size_t n = emscripten_fetch_get_response_headers_length(f);
    if (n == 0 || n > 64 * 1024) return;
    std::string all(n + 1, '\0');
    emscripten_fetch_get_response_headers(f, all.data(), all.size());
    all.resize(n);
    std::size_t from = 0;
    while (from < all.size() && out.size() < 64) {
        const std::size_t end = all.find('\n', from);
        if (auto h = header_line(std::string_view(all).substr(from, end == std::string::npos ? end : end - from)))
            out.push_back(*h);
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

}  // namespace

std::shared_ptr<WebRequest> WebLoader::send(std::string url, WebSend what, WebOptions opt) {
    std::shared_ptr<WebRequest> req(new WebRequest(std::move(url)));
    const std::string& u = req->url_;
    auto t = std::make_unique<Transfer>();
    t->req = req;
    t->max_bytes = opt.max_bytes;

    std::string why;
    if (!web_send_ok(what, &why)) {
        fail(*req, 0, why);
        return req;
    }
    switch (address_kind(u, t->file, why)) {
    case AddressKind::file:
        t->file_error = what.method == "GET" ? why : "a file address is only read";
        transfers_.push_back(std::move(t));
        return req;
    case AddressKind::refused: fail(*req, 0, why); return req;
    case AddressKind::web: break;
    }
    t->id = next_id++;
    t->started = now_seconds();
    t->connect_timeout = opt.connect_timeout_seconds;
    t->timeout = opt.timeout_seconds;
    live()[t->id] = t.get();

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    t->method = what.method;
    t->body = std::move(what.body);
    for (const std::string& h : what.headers) {
        const auto colon = h.find(':');
        t->header_parts.push_back(h.substr(0, colon));
        const auto value = h.find_first_not_of(' ', colon + 1);
        t->header_parts.push_back(value == std::string::npos ? "" : h.substr(value));
    }
    for (const std::string& part : t->header_parts) t->header_ptrs.push_back(part.c_str());
    t->header_ptrs.push_back(nullptr);
    std::strcpy(attr.requestMethod, t->method.c_str());
    if (!t->header_parts.empty()) attr.requestHeaders = t->header_ptrs.data();
    if (t->method == "POST" || t->method == "PUT") {
        attr.requestData = t->body.data();
        attr.requestDataSize = t->body.size();
    }
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->id));
    attr.onsuccess = [](emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(live_of(f));
        if (!t) return;
        t->heard = true;
        t->status = f->status;
        keep_headers(f, t->req->headers_);
        if (f->numBytes > t->max_bytes) {
            t->outcome = Outcome::over_limit;
            return;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(f->data);
        t->req->body_.assign(data, data + f->numBytes);
        t->outcome = Outcome::success;
    };
    attr.onerror = [](emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(live_of(f));
        if (!t) return;
        t->status = f->status;
        t->outcome = Outcome::error;
        // An HTTP error's answer: its headers (Retry-After) and the body that says why.
        if (f->status >= 400) {
            keep_headers(f, t->req->headers_);
            if (f->data && f->numBytes <= t->max_bytes) {
                const auto* data = reinterpret_cast<const std::uint8_t*>(f->data);
                t->req->body_.assign(data, data + f->numBytes);
            }
        }
    };
    attr.onprogress = [](emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(live_of(f));
        if (!t) return;
        t->heard = true;
        const std::uint64_t seen = std::max<std::uint64_t>(f->totalBytes, f->dataOffset + f->numBytes);
        if (seen > t->max_bytes) t->outcome = Outcome::over_limit;
    };
    attr.onreadystatechange = [](emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(live_of(f));
        if (t && f->readyState >= 2) t->heard = true;  // headers arrived
    };
    // Time limits are kept by poll(), which can tell a silent server from a slow body.
    attr.timeoutMSecs = 0;
    t->fetch = emscripten_fetch(&attr, u.c_str());
    if (!t->fetch) {
        live().erase(t->id);
        fail(*req, 0, "network unavailable (could not start the request)");
        return req;
    }
    transfers_.push_back(std::move(t));
    return req;
}

// The order matters: closing a fetch still under way calls its onerror, which must no longer find
// the transfer. Later indexes shift down by one, and references to this transfer end here.
void WebLoader::drop(std::size_t index) {
    Transfer& t = *transfers_[index];
    live().erase(t.id);
    if (t.fetch) emscripten_fetch_close(t.fetch);  // aborts one still under way
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void WebLoader::finish_file(Transfer& t) {
    WebRequest& r = *t.req;
    if (!t.file_error.empty()) return fail(r, 0, t.file_error);
    std::string why;
    if (!read_file_body(t.file, t.max_bytes, r.body_, why)) return fail(r, 0, why);
    r.finish(true, 0, {});
}

bool WebLoader::finish_curl(Transfer& t, int) {
    // The browser's outcome, in the desktop loader's words.
    WebRequest& r = *t.req;
    [&] {
        switch (t.outcome) {
        case Outcome::success:
            if (t.status >= 200 && t.status <= 299) return r.finish(true, t.status, {});
            return fail(r, t.status, "HTTP " + std::to_string(t.status));
        case Outcome::over_limit: r.body_.clear(); return fail(r, t.status, over_limit(t.max_bytes));
        case Outcome::error:
            if (t.status >= 400) return fail(r, t.status, "HTTP " + std::to_string(t.status));
            r.body_.clear();
            if (t.status >= 300) return fail(r, t.status, "HTTP " + std::to_string(t.status));
            // The browser does not say why (CORS, refused, unreachable all look alike).
            return fail(r, 0, t.heard ? "connection broken" : "could not connect");
        case Outcome::pending: r.body_.clear(); return fail(r, t.status, "time-out");
        }
    }();
    return true;
}

// Redirects are the browser's: it follows them itself and never says where to, so redirect_allowed cannot be
// asked; its own rule (another origin answers only with CORS headers) is the guard here.
bool WebLoader::next_leg(Transfer&, long, const std::string&) { return false; }

void WebLoader::poll() {
    try {
        for (std::size_t i = transfers_.size(); i-- > 0;) {
            const auto& req = transfers_[i]->req;
            if (req->cancelled_ || req.use_count() == 1) drop(i);
        }
        const double now = now_seconds();
        for (std::size_t i = transfers_.size(); i-- > 0;) {
            Transfer& t = *transfers_[i];
            if (t.id == 0) {
                finish_file(t);
                drop(i);
                continue;
            }
            const double age = now - t.started;
            const bool timed_out =
                (t.timeout > 0 && age > t.timeout) || (!t.heard && t.connect_timeout > 0 && age > t.connect_timeout);
            if (t.outcome == Outcome::pending && !timed_out) continue;
            finish_curl(t, 0);
            drop(i);
        }
    } catch (const std::exception& e) {
        log_.error(std::string("web: poll failed: ") + e.what());
    } catch (...) {
        log_.error("web: poll failed");
    }
}

std::size_t WebLoader::active() const {
    return static_cast<std::size_t>(
        std::count_if(transfers_.begin(), transfers_.end(), [](const auto& t) { return !t->req->done_; }));
}

bool open_in_browser(const std::string& url, std::string* error) {
    if (!web_address_ok(url, error)) return false;
    // A new tab; the address goes over as a string argument, never as code.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    // Means the address was accepted and handed over; whether the browser really opened a tab is
    // not checked.
    return true;
}

}  // namespace platform
