#pragma once
// The headless driver: plays a line-based scenario script against the game and reports like a test.
// Exit codes: 0 at the script's end, 1 when an expectation fails, 2 when a line cannot run.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/headless/replay.h"
#include "platform/camera/camera_service.h"
#include "platform/session.h"

namespace platform {

struct Touch;

class GameObject;
// Where a pointer aims to touch the object, in screen pixels (origin bottom left): a UI element's centre, a
// collider's centre, else its position. nullopt when a world object has no camera to be seen through.
std::optional<Vec2> screen_point_of(GameObject& o);

class RecordingHost;

class ScenarioRunner {
public:
    explicit ScenarioRunner(SessionConfig config, std::ostream& err);
    ~ScenarioRunner();

    // A folder, or a file longer than kMaxScriptBytes (an endless one such as /dev/zero), is refused with exit 2.
    int run_file(const std::filesystem::path& file);
    static constexpr std::size_t kMaxScriptBytes = 16u << 20;
    int run_text(const std::string& text);

    Session& session() { return session_; }

    // A replay (its first line kReplayMagic): set up from its header, only input and frames, its result checked.
    // Exit code 0, 1 when the run does not reach its claim, 2 when it cannot be played; replay_outcome() says why.
    int run_replay(const std::string& text);
    const ReplayOutcome& replay_outcome() const { return replay_outcome_; }

    // Front ends join here: called for every new world after the driver's own set-up (a renderer, say).
    Session::WorldHook world_hook;
    // The `screenshot FILE` command; builds without pictures leave it empty and the command is refused.
    std::function<bool(World&, const std::filesystem::path&)> screenshot;
    // Called with the world just before a launch ends by `quit` or by the game's own exit (a last picture, say).
    std::function<void(World&)> before_quit;
    // `host desktop`: the desktop's own host instead of the recording one (the game supplies it).
    Session::HostFactory desktop_host;
    // `draw`: makes each new world draw every frame (offscreen, at its screen size); empty where nothing can draw.
    Session::WorldHook draw_hook;

    // `measure N` runs at most this many frames when above 0 (a quick run of a bench's script).
    int frame_cap = 0;
    // The wall-clock seconds of each frame `measure` ran, in order, and the script's frame length.
    const std::vector<double>& measured() const { return measured_; }
    double frame_length() const { return frame_length_; }

    // Splits a line into arguments: blanks separate, double quotes group (\" inside quotes is a quote).
    static std::vector<std::string> split(const std::string& line, std::string* error = nullptr);

    // The commands a script may use, in the README's order.
    struct CommandInfo {
        std::string_view name;
        std::string_view usage;
    };
    static std::vector<CommandInfo> commands();
    // Each command's body; defined with the table in scenario.cpp.
    struct Commands;

private:
    struct Failure {
        int code;
        std::string message;
    };
    void run_line(const std::vector<std::string>& args);
    void replay_line(const std::vector<std::string>& args, int& steps);
    void quit_session();
    void frames(int n);
    void require_booted(const std::string& cmd) const;
    GameObject* object(const std::string& target) const;
    Vec2 point(const std::string& target) const;
    void pointer(Vec2 at, bool held);
    void boot();
    RecordingHost* recording_host() const;
    nlohmann::json snap() const;
    void expect_value(const nlohmann::json& got, const std::string& want, const std::string& what) const;

    Session session_;
    std::ostream& err_;
    int line_ = 0;
    double frame_length_ = 1.0 / 60;
    std::string host_kind_ = "device";  // device (recording), editor or desktop
    std::map<std::string, bool> answers_;
    std::set<std::string> failing_;
    std::vector<SyntheticCameraSetup> cameras_;
    std::optional<LocalDateTime> pending_date_;
    std::optional<std::uint64_t> pending_seed_;
    Vec2 pointer_pos_{0, 0};
    bool pointer_held_ = false;
    bool away_ = false;  // `focus off`: frames stand still
    struct Finger {
        int id = 1;
        Vec2 position{0, 0};
        Vec2 reported = position;
        bool began = false, lifted = false;
    };
    std::vector<Finger> fingers_;
    std::vector<Touch> finger_touches();
    bool draw_ = false;
    std::vector<double> measured_;
    std::filesystem::path base_dir_;
    ReplayOutcome replay_outcome_;
};

}  // namespace platform
