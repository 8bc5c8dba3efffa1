/*
 * Keeps reads, writes and listings below one root folder and reports failures through return
 * values plus a message in error_. The public operations take a path relative to the root and pass
 * it, or its parent folder, through resolve() before touching the disk; clear() works on the root
 * directly. The actual reading and writing is done by two free functions that take full paths and
 * hand back their own error text, which the methods then record with failed(). A later success
 * does not reset error_ here, so check the return value first and read the message only after a
 * failure.
 */
#include "platform/files/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

// True when `inner` is `outer` or lies below it; both already normalised.
bool is_within(const fs::path& outer, const fs::path& inner) {
    // Compares whole path elements, not characters: /srv/data contains /srv/data/a, but not
    // /srv/database, although the text of the first is a prefix of it.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

// write() may accept only part of the buffer, so this loops from where the last call stopped. An
// interrupted call is retried; a return of zero counts as failure, which keeps the loop from
// spinning.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Does not throw for a folder that can't be made: the object still exists, with the reason in
// error_.
DataFolder::DataFolder(fs::path root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    // Canonical once, so every later containment check compares like with like.
    fs::path abs = fs::absolute(root, ec);
    if (ec) abs = root;
    fs::path canon = fs::weakly_canonical(abs, ec);
    root_ = ec ? abs.lexically_normal() : canon;
    if (!fs::is_directory(root_, ec)) error_ = "data folder could not be created: " + root_.string();
}

// Always returns false, so a caller can record the reason and return in one expression. It is
// const because lookups such as resolve() and read() also report through it.
bool DataFolder::failed(std::string why) const {
    error_ = std::move(why);
    return false;
}

std::optional<fs::path> DataFolder::resolve(std::string_view relative) const {
    const std::string rel(relative);
    // The system calls take C strings and would stop at the NUL, so the path opened would differ
    // from the one checked here.
    if (rel.find('\0') != std::string::npos) {
        failed("path contains a NUL byte");
        return std::nullopt;
    }
    const fs::path p(rel);
    if (p.is_absolute() || p.has_root_path()) {
        failed("absolute path refused: " + rel);
        return std::nullopt;
    }
    // Refuses every "..", even in a path like a/../b that would end up inside.
    for (const auto& element : p) {
        if (element == "..") {
            failed("path leaving the data folder refused: " + rel);
            return std::nullopt;
        }
    }
    fs::path full = (root_ / p).lexically_normal();
    // "a/" and "." normalise with a trailing separator; drop it so paths compare equal to root_.
    if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
    // Symlinks inside the folder could still point out of it; follow what exists and check again.
    std::error_code ec;
    // The weak form accepts a path whose last parts don't exist yet, which write() and make_dir()
    // need for new entries.
    const fs::path real = fs::weakly_canonical(full, ec);
    if (ec || !is_within(root_, real)) {
        failed("path resolving outside the data folder refused: " + rel);
        return std::nullopt;
    }
    // The path goes back with its links unfollowed, so remove() deletes a link itself and not what
    // it points to.
    return full;
}

bool DataFolder::exists(std::string_view rel) const {
    const auto p = resolve(rel);
    std::error_code ec;
    // A refused path gives false just like a missing one; only the refusal leaves a message.
    return p && fs::exists(*p, ec);
}

bool DataFolder::is_dir(std::string_view rel) const {
    const auto p = resolve(rel);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

bool DataFolder::make_dir(std::string_view rel) {
    const auto p = resolve(rel);
    if (!p) return false;
    std::error_code ec;
    fs::create_directories(*p, ec);
    if (ec || !fs::is_directory(*p, ec)) return failed("could not create folder " + std::string(rel));
    return true;
}

std::optional<std::vector<std::uint8_t>> read_file_capped(const fs::path& file, std::size_t max_bytes,
                                                          std::string& error) {
    std::error_code ec;
    const auto st = fs::status(file, ec);
    if (!fs::is_regular_file(st)) {
        error = fs::exists(st) ? "not a regular file" : "file not found";
        return std::nullopt;
    }
    const auto size = fs::file_size(file, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (!ec && size > max_bytes) {
        error = "over " + std::to_string(max_bytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        error = "could not read";
        return std::nullopt;
    }
    // One byte past the size seen, to notice a file that grew since.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + (size < max_bytes ? 1 : 0));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end early sets the eof and fail bits but not bad, so a short read passes here
    // and gcount() below gives the true length.
    if (in.bad()) {
        error = "could not read";
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > size) {
        error = bytes.size() > max_bytes ? "over " + std::to_string(max_bytes) + " bytes" : "changed while read";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> DataFolder::read(std::string_view rel, std::size_t max_bytes) const {
    const auto p = resolve(rel);
    if (!p) return std::nullopt;
    std::string why;
    auto bytes = read_file_capped(*p, max_bytes, why);
    if (!bytes) {
        failed(why == "file not found" ? why + ": " + std::string(rel) : std::string(rel) + ": " + why);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> DataFolder::read_text(std::string_view rel) const {
    auto bytes = read(rel);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Writes a temporary file beside the target and renames it over, so a reader finds either the old
// contents or the new, never half. The temporary must share the target's folder because rename()
// can't cross filesystems.
bool write_file_atomic(const fs::path& file, std::span<const std::uint8_t> bytes, std::string_view name,
                       std::string& error) {
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return fail("could not create folder for " + std::string(name));
    if (fs::is_directory(file, ec)) return fail("a folder is in the way: " + std::string(name));

    std::string tmp = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("could not write " + std::string(name) + ": " + std::strerror(errno));
    // mkstemp creates the file readable by its owner alone, hence the chmod. The fsync comes
    // before the rename so the final name can't end up pointing at data that never reached the
    // disk.
    bool ok = ::fchmod(fd, 0644) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close() stands first in the expression so the descriptor is released even when an earlier
    // step failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        // Saved first, since unlink() may overwrite errno.
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("could not write " + std::string(name) + ": " + std::strerror(err));
    }
    // The rename lives in the folder entry; flush that too so it survives a power cut.
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a failure here is not reported.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool DataFolder::write(std::string_view rel, std::span<const std::uint8_t> bytes) {
    const auto p = writable(rel);
    if (!p) return false;
    std::string why;
    return write_file_atomic(*p, bytes, rel, why) || failed(why);
}

std::optional<fs::path> DataFolder::writable(std::string_view rel) const {
    auto p = resolve(rel);
    // Both "" and "." resolve to the root itself, which can't be written as a file.
    if (p && (*p == root_ || !p->has_filename())) {
        failed("not a file name: " + std::string(rel));
        return std::nullopt;
    }
    return p;
}

bool DataFolder::write_text(std::string_view rel, std::string_view text) {
    return write(rel, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool DataFolder::remove(std::string_view rel) {
    const auto p = resolve(rel);
    if (!p) return false;
    if (*p == root_) return failed("refusing to remove the data folder itself");
    std::error_code ec;
    // Looks at the entry itself, so a link whose target is gone can still be removed.
    if (!fs::exists(fs::symlink_status(*p, ec))) return failed("not found: " + std::string(rel));
    fs::remove_all(*p, ec);
    if (ec) return failed("could not remove " + std::string(rel) + ": " + ec.message());
    return true;
}

std::optional<std::string> DataFolder::move_aside(std::string_view rel) {
    // The folder it is in must resolve inside; the last name is renamed as it is, never followed.
    const fs::path p(std::string{rel});
    const auto folder = resolve(p.parent_path().string());
    if (!folder) return std::nullopt;
    if (!p.has_filename() || p.filename() == "." || p.filename() == "..") {
        failed("not an entry to move aside: " + std::string(rel));
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path from = *folder / p.filename();
    if (!fs::exists(fs::symlink_status(from, ec))) {
        failed("not found: " + std::string(rel));
        return std::nullopt;
    }
    // For save.json the names tried are save.json.damaged, then save.json.damaged.2, and so on.
    // Taken names are skipped because rename() would replace an earlier copy.
    for (int n = 1; n <= 1000; ++n) {
        const std::string suffix = n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        const fs::path to = *folder / (p.filename().string() + suffix);
        if (fs::exists(fs::symlink_status(to, ec))) continue;
        fs::rename(from, to, ec);
        if (ec) {
            failed("could not move " + std::string(rel) + " aside: " + ec.message());
            return std::nullopt;
        }
        return std::string(rel) + suffix;
    }
    failed("no free name to move " + std::string(rel) + " aside");
    return std::nullopt;
}

std::vector<std::string> DataFolder::list(std::string_view rel) const {
    std::vector<std::string> names;
    const auto p = resolve(rel);
    if (!p) return names;
    std::error_code ec;
    for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) failed("could not list " + std::string(rel) + ": " + ec.message());
    // Directory order is unspecified; sorting makes the result repeatable. After an error the
    // names gathered so far are still returned.
    std::sort(names.begin(), names.end());
    return names;
}

void DataFolder::clear() {
    // Collect first: the iterator makes no promise to survive entries vanishing under it.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const auto& e : entries) {
        // A separate code for each entry, so one that can't be removed doesn't stop the rest;
        // error_ keeps the last failure.
        std::error_code rm;
        fs::remove_all(e, rm);
        if (rm) failed("could not remove " + e.string() + ": " + rm.message());
    }
}

fs::path default_data_folder() {
    // XDG asks that a relative XDG_DATA_HOME be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "fireline";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // The returned record may be overwritten by a later lookup, so pw_dir is copied into a
        // path straight away.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home && *home) return fs::path(home) / ".local" / "share" / "fireline";
    std::error_code ec;
    return fs::current_path(ec) / "fireline-data";
}

}  // namespace platform
