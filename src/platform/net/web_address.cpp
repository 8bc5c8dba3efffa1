#include "platform/net/web_address.h"

#include "platform/files/data_folder.h"
#include "platform/net/web_loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

// The cast to unsigned char is needed because std::tolower is undefined for the negative values a
// plain char can hold.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The scheme in lower case, or "" when the text has none.
std::string scheme_of(std::string_view url) {
    // The first colon ends the candidate, so "localhost:8080/x" has the scheme "localhost", while
    // "/a:b" has none because '/' is not a letter.
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view s = url.substr(0, colon);
    const bool well_formed =
        std::isalpha(static_cast<unsigned char>(s[0])) && std::all_of(s.begin(), s.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
    return well_formed ? lower(s) : std::string{};
}

// The prefix must already be in lower case, since only s is folded.
bool has_prefix_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

// Long addresses (data blobs, tracking junk) would swamp the log line.
std::string for_log(const std::string& url) {
    constexpr std::size_t limit = 200;
    return url.size() <= limit ? url : url.substr(0, limit) + "...";
}

// "file:///a/b%20c" -> "/a/b c". Only local files: a host other than localhost is refused.
bool file_url_path(std::string_view url, std::filesystem::path& out, std::string& error) {
    std::string_view rest = url.substr(std::strlen("file://"));
    if (!rest.empty() && rest.front() != '/') {
        const auto slash = rest.find('/');
        const std::string host = lower(rest.substr(0, slash));
        if (host != "localhost" || slash == std::string_view::npos) {
            error = "file address on another host refused";
            return false;
        }
        rest = rest.substr(slash);
    }
    // Query and fragment go before decoding, so an escaped %3F or %23 stays part of the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty()) {
        error = "file address without a path";
        return false;
    }
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must be there: for a "%4" at the end, i + 2 equals the size and the address
        // is refused. The digit test also keeps std::stoi from throwing.
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            error = "malformed file address";
            return false;
        }
        const char c = static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
        // A NUL from %00 would cut the path short wherever it is passed on as a C string.
        if (c == '\0') {
            error = "malformed file address";
            return false;
        }
        path += c;
        i += 2;
    }
    out = path;
    return true;
}

// The kind is file even when the path could not be read from the address, so callers must look at
// why as well. It is written only on failure and has to be empty on entry.
AddressKind address_kind(const std::string& url, std::filesystem::path& file, std::string& why) {
    const std::string scheme = scheme_of(url);
    if (scheme == "file") {
        if (!has_prefix_nocase(url, "file://")) why = "malformed file address";
        else file_url_path(url, file, why);
        return AddressKind::file;
    }
    if (scheme != "http" && scheme != "https") {
        why = scheme.empty() ? "unsupported address (no scheme)" : "unsupported scheme \"" + scheme + "\"";
        return AddressKind::refused;
    }
    if (!has_prefix_nocase(url, scheme + "://")) {
        why = "malformed address";
        return AddressKind::refused;
    }
    return AddressKind::web;
}

std::optional<WebOrigin> web_origin(std::string_view url) {
    WebOrigin o;
    o.scheme = scheme_of(url);
    if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
    if (!has_prefix_nocase(url, o.scheme + "://")) return std::nullopt;
    const std::string_view rest = url.substr(o.scheme.size() + 3);
    const std::string_view server = rest.substr(0, rest.find_first_of("/?#"));
    const auto odd = [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\' || c == '%' || c == '@';
    };
    if (server.empty() || std::any_of(server.begin(), server.end(), odd)) return std::nullopt;
    std::string_view host = server, port;
    // An IPv6 host contains colons itself, so the bracket marks its end: "[::1]:8080" gives host
    // "[::1]" and port "8080".
    if (server.front() == '[') {
        const auto close = server.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = server.substr(0, close + 1);
        const std::string_view after = server.substr(close + 1);
        if (!after.empty() && after.front() != ':') return std::nullopt;
        if (!after.empty()) port = after.substr(1);
    } else if (const auto colon = server.find(':'); colon != std::string_view::npos) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
    }
    if (host.empty() || host == "[]") return std::nullopt;
    o.host = lower(host);
    o.port = o.scheme == "https" ? 443 : 80;
    if (!port.empty()) {
        // At most five digits keep std::stoi within int; 70000 passes this test and falls to the
        // range check below.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        o.port = std::stoi(std::string(port));
        if (o.port < 1 || o.port > 65535) return std::nullopt;
    }
    return o;
}

bool redirect_allowed(std::string_view from, std::string_view to, std::string& why) {
    const std::string scheme = scheme_of(to);
    if (scheme != "http" && scheme != "https") {
        why = "redirect to an unsupported scheme" + (scheme.empty() ? std::string() : " \"" + scheme + "\"");
        return false;
    }
    const auto a = web_origin(from), b = web_origin(to);
    const std::string where = " (" + for_log(std::string(to)) + ")";
    if (!a || !b) {
        why = "redirect refused: its server part is not a plain host and port" + where;
        return false;
    }
    if (a->scheme == "https" && b->scheme == "http") {
        why = "redirect from https to http refused" + where;
        return false;
    }
    const bool upgrade = a->scheme == "http" && b->scheme == "https" && a->port == 80 && b->port == 443;
    if (a->host != b->host || (a->port != b->port && !upgrade)) {
        why = "redirect to another host or port refused" + where;
        return false;
    }
    return true;
}

// Null gives an empty text.
std::string one_line(const char* text) {
    std::string s(text ? text : "");
    std::replace(s.begin(), s.end(), '\n', ' ');
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string over_limit(std::size_t max) { return "body over " + std::to_string(max) + " bytes"; }

// out is assigned only on success.
bool read_file_body(const std::filesystem::path& file, std::size_t max_bytes, std::vector<std::uint8_t>& out,
                    std::string& error) {
    auto bytes = read_file_capped(file, max_bytes, error);
    if (!bytes) {
        if (error.rfind("over ", 0) == 0) error = over_limit(max_bytes);  // in the words of a web body
        return false;
    }
    out = std::move(*bytes);
    return true;
}

bool web_address_ok(const std::string& url, std::string* error) {
    auto refuse = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::string scheme = scheme_of(url);
    if ((scheme != "http" && scheme != "https") || !has_prefix_nocase(url, scheme + "://") ||
        url.size() == scheme.size() + 3 || url[scheme.size() + 3] == '/') {
        return refuse("only http and https addresses open in the browser");
    }
    // Bytes from 0x80 up pass, so UTF-8 in an address is no reason to refuse it.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return refuse("address contains spaces or control characters");
    }
    return true;
}

bool feed_base_ok(const std::string& base, std::string* error) {
    if (!web_address_ok(base, error)) {
        // Replaces the text web_address_ok has just written, which speaks of the browser.
        if (error) *error = "a feed is an http or https address without spaces, got '" + base + "'";
        return false;
    }
    // back() needs a non-empty text, which the check above guarantees.
    if (base.back() == '/') {
        if (error) *error = "a feed base ends without \"/\", got '" + base + "'";
        return false;
    }
    return true;
}

}  // namespace platform
