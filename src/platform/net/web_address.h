#pragma once
// What both web loaders (libcurl on the desktop, fetch in the browser) share: reading addresses and file://
// bodies. The rules for which addresses may open or feed (web_address_ok, feed_base_ok) are in web_loader.h.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string lower(std::string_view s);
// The scheme in lower case, or "" when the text has none.
std::string scheme_of(std::string_view url);
bool has_prefix_nocase(std::string_view s, std::string_view prefix);
// Long addresses (data blobs, tracking junk) would swamp the log line.
std::string for_log(const std::string& url);
// "file:///a/b%20c" -> "/a/b c". Only local files: a host other than localhost is refused.
bool file_url_path(std::string_view url, std::filesystem::path& out, std::string& error);
// How a loader takes an address: a local file (file filled, or why it cannot be read), one to fetch (http or
// https), or refused at once (why says so).
enum class AddressKind { file, web, refused };
AddressKind address_kind(const std::string& url, std::filesystem::path& file, std::string& why);
// Where an http/https address points: its scheme, host (lower case; IPv6 in brackets) and port (the scheme's own
// when none is written). Nothing when it is not such an address, or its server part has a user name, blanks,
// backslashes or percent escapes (a server the game names needs none of them).
struct WebOrigin {
    std::string scheme, host;
    int port = 0;
};
std::optional<WebOrigin> web_origin(std::string_view url);
// A redirect stays on the server first asked: the same host and port, and the same scheme or http to https (80 to
// 443 when both ports are the schemes' own), never https back to http. False, with why in one line, otherwise.
bool redirect_allowed(std::string_view from, std::string_view to, std::string& why);
std::string one_line(const char* text);
std::string over_limit(std::size_t max);
// A local file's whole body, refused past max_bytes.
bool read_file_body(const std::filesystem::path& file, std::size_t max_bytes, std::vector<std::uint8_t>& out,
                    std::string& error);

}  // namespace platform
