#pragma once
// What the desktop keeps in place of the phone's accounts and services, in the "desktop" folder of the data
// folder: the local profile (name, signed in, camera choice), the local leaderboard and the analytics log.
// Nothing of it leaves the machine. A damaged file is set aside (renamed *.damaged) and the defaults carry on; so is
// a folder where one of the files goes, a file where the folder goes or a link out of the data folder, with a warning.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "controls/part_actions.h"
#include "desktop_host/overlays.h"

namespace platform {
class DataFolder;
class Log;
}  // namespace platform

namespace fireline {

// A name fit to show: trimmed, printable UTF-8, 1 to 24 characters; nullopt otherwise, with the reason in why.
std::optional<std::string> clean_profile_name(const std::string& name, std::string* why = nullptr);
// The name in single quotes, fit for a log line: bytes that are not UTF-8 text and controls show as \xNN.
std::string quoted_name(const std::string& raw);
// The account's user name, or "Player".
std::string account_name();

class LocalProfile {
public:
    // data may be null (no data folder): everything is kept in memory for this launch only.
    LocalProfile(platform::DataFolder* data, platform::Log& log);

    std::string name;
    bool signed_in = false;
    std::optional<bool> camera;  // the player's answer to the camera prompt, once given
    // Per profile name, the guns whose first-use steps that player has been through (kept beside the game's own
    // stored settings, not in them).
    std::map<std::string, std::set<std::string>> guided;
    // The language the player chose in the settings (a code such as "de"); empty: the system's.
    std::string language;

    bool save();
    static std::optional<ControlBindings> read_bindings(const nlohmann::json& doc, std::string& why);

private:
    platform::DataFolder* data_;
    platform::Log& log_;
};

// Best score per profile name, per board.
class LocalBoard {
public:
    LocalBoard(platform::DataFolder* data, platform::Log& log);

    // Keeps the higher of the stored and the new score; true when the board changed.
    bool submit(int board, const std::string& name, long long score);
    // Highest first, then by name.
    std::vector<BoardRow> rows(int board) const;

private:
    bool save();
    platform::DataFolder* data_;
    platform::Log& log_;
    nlohmann::json boards_;
};

// One line per event: local time, a tab, the event text (control characters replaced).
void append_analytics(platform::DataFolder* data, platform::Log& log, const std::string& when,
                      const std::string& event);

// "57_0" -> score 57 on board 0; nullopt for anything else.
struct ScoreSubmission {
    long long score = 0;
    int board = 0;
};
std::optional<ScoreSubmission> parse_score(const std::string& text);
// A board number: a whole number from 0 up, nothing else.
std::optional<int> parse_board(const std::string& text);

// A JSON object file of the desktop's folder: the object, or nullopt when there is none (a damaged file is set
// aside as *.damaged with a warning). Writing replaces the whole file.
std::optional<nlohmann::json> read_desktop_object(platform::DataFolder& data, platform::Log& log,
                                                  const std::string& rel);
bool write_desktop_object(platform::DataFolder* data, platform::Log& log, const std::string& rel,
                          const nlohmann::json& doc);

// The player's comfort options for this computer, in desktop/controls.json: fire by toggle instead of hold, and
// the tool-button column on the left instead of the right. A damaged file is set aside, the defaults carry on.
// desktop/controls.json: the comfort options and the bindings. A file that is not an object is set aside; bindings
// that name no key or button, a fixed control or one input twice give the defaults, each with a warning.
class LocalControls {
public:
    LocalControls(platform::DataFolder* data, platform::Log& log);

    bool fire_toggle = false;
    bool column_left = false;
    ControlBindings bindings = default_bindings();  // the part actions' keys and buttons

    bool save();
    static std::optional<ControlBindings> read_bindings(const nlohmann::json& doc, std::string& why);

private:
    platform::DataFolder* data_;
    platform::Log& log_;
};

}  // namespace fireline
