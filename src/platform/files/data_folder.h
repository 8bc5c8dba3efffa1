#pragma once
// The one folder the game writes to. Every path handed in is relative to it and may not leave it,
// so a name read from a save or from the network can never touch anything else on the machine.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);  // creates root if missing

    const std::filesystem::path& root() const { return root_; }

    // Relative paths only: absolute paths, "..", or anything resolving outside root (through a
    // symlink, say) are refused. "" and "." name the root itself.
    std::optional<std::filesystem::path> resolve(std::string_view relative) const;

    bool exists(std::string_view rel) const;
    bool is_dir(std::string_view rel) const;
    bool make_dir(std::string_view rel);  // with parents

    // A file bigger than max_bytes is refused before any of it is read.
    std::optional<std::vector<std::uint8_t>> read(std::string_view rel, std::size_t max_bytes = SIZE_MAX) const;
    std::optional<std::string> read_text(std::string_view rel) const;

    // Atomic: a temporary file beside the target, fsync, rename. A crash leaves the old file or the new one.
    bool write(std::string_view rel, std::span<const std::uint8_t> bytes);
    bool write_text(std::string_view rel, std::string_view text);
    // Where write() would put rel, for a writer on another thread (write_file_atomic); nothing when refused.
    std::optional<std::filesystem::path> writable(std::string_view rel) const;

    bool remove(std::string_view rel);  // file or folder tree; the root itself is refused (use clear)
    // Moves the entry at rel (a file, a folder, a link: the entry itself, never what a link points to) to the first
    // free name of "<rel>.damaged", "<rel>.damaged.2", ...; returns that name, or nullopt (last_error says why).
    std::optional<std::string> move_aside(std::string_view rel);
    std::vector<std::string> list(std::string_view rel) const;  // entry names, sorted
    void clear();                                               // empty the whole folder, keep root

    // Files written so far (write and write_text): the browser copies the folder to its storage when it grows.
    std::uint64_t writes() const { return writes_; }
    // Why the last failing call failed; one line.
    const std::string& last_error() const { return error_; }

private:
    bool failed(std::string why) const;

    std::filesystem::path root_;
    mutable std::string error_;
    std::uint64_t writes_ = 0;
};

// A regular file's bytes, refused past max_bytes before any is read (and if it grew past them while read), with
// why in error ("file not found", "not a regular file", "over N bytes", "could not read"). Touches no folder object:
// safe on any thread.
std::optional<std::vector<std::uint8_t>> read_file_capped(const std::filesystem::path& file, std::size_t max_bytes,
                                                          std::string& error);

// DataFolder::write's way (a temporary file beside the target, fsync, rename) for a path already resolved; name
// is what the error calls it. Touches no folder object: safe on any thread.
bool write_file_atomic(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string_view name,
                       std::string& error);

// Where the game keeps its data without --data-dir: $XDG_DATA_HOME/fireline or ~/.local/share/fireline.
std::filesystem::path default_data_folder();

}  // namespace platform
