/*
 * Loads http, https and file addresses step by step, and opens an address in the desktop's
 * browser. send sets up a Transfer, which ties a shared WebRequest to a curl handle or a local
 * file. Each poll then drops abandoned requests, reads waiting files, lets curl move its transfers
 * along and settles the finished ones; nothing advances between polls. While curl works, on_body
 * and on_header fill the request, and afterwards finish_curl decides the outcome or has next_leg
 * send the same handle on to a redirect. open_in_browser stands apart and shares only the address
 * rules.
 */
#include "platform/net/web_loader.h"

#include "platform/net/web_address.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

// Rounds to the nearest millisecond, so 0.0004 gives 0. curl reads 0 as no limit for the whole
// transfer, and as its built-in default for connecting.
long to_ms(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L; }

constexpr int kMaxRedirects = 5;

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A failed start is not tried again: the first result stands for the life of the process.
bool global_ready() {
    static std::once_flag once;
    static bool ready = false;
    // curl_global_init is not thread-safe and must run once per process, before any handle exists.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

}  // namespace

// One request on its way. curl holds raw pointers to this object, its errbuf and its body, so it
// must stay at one address until the handle is cleaned up. The unique_ptr in transfers_ sees to
// that even when the container moves its elements.
struct WebLoader::Transfer {
    std::shared_ptr<WebRequest> req;
    CURL* easy = nullptr;  // null for file:// requests
    std::filesystem::path file;
    std::string file_error;  // a file address that could not be parsed, reported at the next poll
    std::size_t max_bytes = 0;
    // Set by on_body, so that finish_curl can tell a body past the limit from other write errors.
    bool over_limit = false;
    char errbuf[CURL_ERROR_SIZE] = {};
    // Redirects are followed here, not by libcurl, so each is checked against the server first asked.
    std::string at;  // the address the current leg asks
    int redirects = 0;
    double timeout_seconds = 0;
    // Start of the first leg; next_leg works out the time left from here.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::string body;  // what a POST or PUT sends; curl reads it in place
    // curl does not copy the list, so it must outlive the handle.
    curl_slist* headers = nullptr;
    bool follows = true;  // only a GET follows redirects
};

// ---- WebLoader ----

WebLoader::WebLoader(Log& log) : log_(log) {
    if (global_ready()) multi_ = curl_multi_init();
    if (!multi_) log_.error("web: libcurl could not start; only file:// addresses will load");
}

WebLoader::~WebLoader() {
    // Callers may still hold their requests after the loader is gone, so unfinished ones are ended
    // first. The easy handles must then leave before the multi handle is cleaned up.
    for (auto& t : transfers_) {
        if (!t->req->done_) t->req->finish(false, 0, "cancelled");
    }
    while (!transfers_.empty()) drop(transfers_.size() - 1);
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// curl calls this from curl_multi_perform; a return value other than n aborts the transfer.
std::size_t WebLoader::on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    WebRequest& r = *t->req;
    if (r.cancelled_) return 0;  // makes curl stop with a write error
    // Compares with the room left instead of adding sizes, so nothing overflows, and the min keeps
    // the subtraction from going below zero. With max_bytes 100 and 90 bytes held, 10 remain, and
    // a piece of 20 is refused whole.
    if (n > t->max_bytes - std::min(t->max_bytes, r.body_.size())) {
        t->over_limit = true;
        return 0;
    }
    try {
        r.body_.insert(r.body_.end(), data, data + n);
    } catch (...) {
        return 0;  // out of memory: no exception may cross into C
    }
    return n;
}

// Lines for which header_line yields nothing are skipped, and headers past the 64th are ignored
// without failing the transfer.
std::size_t WebLoader::on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    try {
        // Each leg of a redirect starts with its status line: only the last leg's headers count.
        if (line.rfind("HTTP/", 0) == 0) t->req->headers_.clear();
        else if (auto h = header_line(line); h && t->req->headers_.size() < 64) t->req->headers_.push_back(*h);
    } catch (...) {
        return 0;
    }
    return n;
}

// A refused request still comes back as an object, already failed, and never enters transfers_;
// the others wait there for poll.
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
        // A method other than GET is turned down through file_error, so this failure too arrives
        // with a poll.
        t->file_error = what.method == "GET" ? why : "a file address is only read";
        transfers_.push_back(std::move(t));  // finished by the next poll, like any other request
        return req;
    case AddressKind::refused: fail(*req, 0, why); return req;
    case AddressKind::web: break;
    }
    if (!multi_) {
        fail(*req, 0, "network unavailable (libcurl did not start)");
        return req;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        fail(*req, 0, "network unavailable (no transfer handle)");
        return req;
    }
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, u.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebLoader::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errbuf);
    // Without this, curl may use signals for time-outs in name lookup, which can break a program
    // with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // curl may support many more schemes; this holds the handle to the two address_kind lets
    // through.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host that was asked.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    t->at = u;
    t->timeout_seconds = opt.timeout_seconds;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, to_ms(opt.timeout_seconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, to_ms(opt.connect_timeout_seconds));
    // Refuses up front when the server announces the length; on_body catches the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opt.max_bytes));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "fireline/0.1");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebLoader::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    t->follows = what.method == "GET";
    if (what.method == "POST" || what.method == "PUT") {
        t->body = std::move(what.body);
        // curl keeps this pointer without copying, which is why the body was moved into the
        // Transfer first. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    }
    // Setting POSTFIELDS makes curl send a POST, so a PUT has its method word replaced here while
    // the body still goes out. Other methods get the word without a body.
    if (what.method != "GET" && what.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, what.method.c_str());
    // No "Expect: 100-continue": a body waits for no answer before it goes.
    if (!t->follows) what.headers.push_back("Expect:");
    for (const std::string& h : what.headers) {
        curl_slist* more = curl_slist_append(t->headers, h.c_str());
        if (!more) break;
        t->headers = more;
    }
    if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        // The transfer is not in transfers_ yet, so drop will not free its handle and headers.
        curl_easy_cleanup(easy);
        if (t->headers) curl_slist_free_all(t->headers);
        fail(*req, 0, "network unavailable (could not queue the transfer)");
        return req;
    }
    transfers_.push_back(std::move(t));
    return req;
}

// Releases a transfer without finishing its request, which is up to the caller. Headers and
// Transfer go after the handle because it still points at them. Later indexes shift down by one.
void WebLoader::drop(std::size_t index) {
    Transfer& t = *transfers_[index];
    if (t.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
        curl_easy_cleanup(t.easy);
    }
    if (t.headers) curl_slist_free_all(t.headers);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

// The status is 0 because a file has no HTTP answer.
void WebLoader::finish_file(Transfer& t) {
    WebRequest& r = *t.req;
    if (!t.file_error.empty()) return fail(r, 0, t.file_error);
    std::string why;
    if (!read_file_body(t.file, t.max_bytes, r.body_, why)) return fail(r, 0, why);
    r.finish(true, 0, {});
}

// True means a new leg is under way and the transfer must stay; false means the request has failed
// and can be dropped.
bool WebLoader::next_leg(Transfer& t, long status, const std::string& to) {
    WebRequest& r = *t.req;
    r.body_.clear();  // the redirect's own page
    std::string why;
    // The count rises before the test, so five redirects are followed and the sixth fails.
    // redirect_allowed fills why itself, hence its empty branch. It compares with the current leg,
    // and since each leg passed the same test, the chain stays on one host; after a step up to
    // https, the way back to http is refused.
    if (++t.redirects > kMaxRedirects) why = "too many redirects";
    else if (!redirect_allowed(t.at, to, why)) {
    } else if (t.timeout_seconds > 0 && seconds_since(t.started) >= t.timeout_seconds) why = "time-out";
    if (!why.empty()) {
        fail(r, status, std::move(why));
        return false;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    // A finished handle has to leave the multi handle and be added again to run once more.
    // Callbacks, headers and other options not set anew stay in force.
    curl_multi_remove_handle(multi, t.easy);
    t.at = to;
    t.over_limit = false;
    t.errbuf[0] = '\0';
    // The limit set next is at least 1 ms, because 0 would lift it: with 10 s allowed and 7.5 s
    // gone, 2500 ms remain.
    curl_easy_setopt(t.easy, CURLOPT_URL, t.at.c_str());
    // The time limit is for the whole request, every leg together.
    if (t.timeout_seconds > 0)
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, std::max(1L, to_ms(t.timeout_seconds - seconds_since(t.started))));
    if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
        fail(r, status, "network unavailable (could not queue the transfer)");
        return false;
    }
    return true;
}

// Returns true when the request is over and poll should drop the transfer, false when a redirect
// keeps it going.
bool WebLoader::finish_curl(Transfer& t, int code_value) {
    WebRequest& r = *t.req;
    const auto code = static_cast<CURLcode>(code_value);
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // CURLE_OK only says that an answer came through: a 404 lands here too and fails as "HTTP
    // 404".
    if (code == CURLE_OK) {
        if (status >= 200 && status <= 299) {
            r.finish(true, status, {});
            return true;
        }
        // curl gives the target as an absolute address owned by the handle; the call to next_leg
        // copies it into a string before the handle changes. A 3xx without a target, or in answer
        // to a POST, fails by its status.
        char* location = nullptr;
        if (status >= 300 && status <= 399 && t.follows &&
            curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            return !next_leg(t, status, location);
        fail(r, status, "HTTP " + std::to_string(status));
        return true;
    }
    r.body_.clear();  // a partial body is of no use to anyone
    const std::string detail = one_line(t.errbuf);
    std::string why;
    // Tested before the codes, because a stop by on_body reaches us only as a general write error.
    if (t.over_limit || code == CURLE_FILESIZE_EXCEEDED) {
        why = over_limit(t.max_bytes);
    } else {
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT: why = "time-out"; break;
        case CURLE_COULDNT_CONNECT: {
            // curl's own text only says "Couldn't connect"; the socket's errno says why.
            long os_errno = 0;
            curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &os_errno);
            if (os_errno == ECONNREFUSED) why = "connection refused";
            else if (os_errno == ENETUNREACH || os_errno == EHOSTUNREACH) why = "network unreachable";
            else why = "could not connect: " + detail;
            break;
        }
        case CURLE_COULDNT_RESOLVE_HOST: why = "host not found"; break;
        case CURLE_COULDNT_RESOLVE_PROXY: why = "proxy not found"; break;
        case CURLE_TOO_MANY_REDIRECTS: why = "too many redirects"; break;
        case CURLE_UNSUPPORTED_PROTOCOL: why = "redirect to an unsupported scheme"; break;
        case CURLE_URL_MALFORMAT: why = "malformed address"; break;
        case CURLE_GOT_NOTHING: why = "empty reply from server"; break;
        case CURLE_PEER_FAILED_VERIFICATION: why = "certificate not trusted: " + detail; break;
        case CURLE_SSL_CONNECT_ERROR: why = "TLS failed: " + detail; break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: why = "connection broken"; break;
        default: why = detail.empty() ? curl_easy_strerror(code) : detail; break;
        }
    }
    fail(r, status, std::move(why));
    return true;
}

void WebLoader::poll() {
    try {
        // Cancelled requests, and ones whose caller let go, are dropped without a word.
        for (std::size_t i = transfers_.size(); i-- > 0;) {
            const auto& req = transfers_[i]->req;
            // A count of one means that only the transfer still holds the request. Walking from
            // the back, drop(i) shifts only elements already visited.
            if (req->cancelled_ || req.use_count() == 1) drop(i);
        }
        for (std::size_t i = transfers_.size(); i-- > 0;) {
            if (transfers_[i]->easy) continue;
            finish_file(*transfers_[i]);
            drop(i);
        }
        // Files have been served by now, even when curl did not start.
        if (!multi_) return;
        auto* multi = static_cast<CURLM*>(multi_);
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) log_.warning(std::string("web: ") + curl_multi_strerror(mc));
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Both values are copied out because msg is no longer valid once the handle leaves the
            // multi handle, as it may in finish_curl or drop.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            const auto it =
                std::find_if(transfers_.begin(), transfers_.end(), [easy](const auto& t) { return t->easy == easy; });
            if (it == transfers_.end()) continue;
            if (finish_curl(**it, result)) drop(static_cast<std::size_t>(it - transfers_.begin()));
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

// ---- browser ----

bool open_in_browser(const std::string& url, std::string* error) {
    auto refuse = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!web_address_ok(url, error)) return false;

    // Everything the child needs is ready before fork: after it only exec-safe calls are made.
    std::string arg = url;
    // The address travels as one argument with no shell in between, so '&' or ';' has no special
    // meaning to this call.
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    int report[2];
    // Without O_CLOEXEC the write end would survive the exec, and the read below would wait for
    // xdg-open to exit.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return refuse(std::string("could not start xdg-open: ") + std::strerror(errno));

    const pid_t child = ::fork();
    if (child < 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return refuse(std::string("could not start xdg-open: ") + std::strerror(err));
    }
    if (child == 0) {
        // Fork twice so the browser is not our child and never lingers as a zombie.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        // The middle child leaves at once, with 1 if the second fork failed. _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
        }
        ::execvp(prog, argv);
        const int err = errno;
        const ssize_t written = ::write(report[1], &err, sizeof err);
        (void)written;
        ::_exit(127);
    }
    ::close(report[1]);
    // The parent has closed its own write end by now; otherwise the read below would never see the
    // end of the pipe.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; an errno arrives only when exec failed.
    int exec_errno = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // Reading no bytes means either that exec worked or that the second fork failed; the middle
    // child's exit status, tested next, tells them apart.
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
        return refuse(std::string("could not start xdg-open: ") + std::strerror(exec_errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return refuse("could not start xdg-open: fork failed");
    return true;
}

}  // namespace platform
