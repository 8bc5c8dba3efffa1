// Host callbacks with odd arguments: scores, boards, avatar names and the rest reach the real game on the
// desktop host; none may crash it. Each input line is METHOD, a tab, then the argument.
#include <cstdlib>
#include <memory>

#include "common.h"
#include "desktop_host/avatar.h"
#include "desktop_host/desktop_host.h"
#include "platform/session.h"
#include "platform/world.h"

namespace {

struct Game {
    std::unique_ptr<platform::Session> session;
    fireline::DesktopHost* host = nullptr;
    Game() {
        session = std::make_unique<platform::Session>(platform::SessionConfig{
            FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, fuzz::scratch() / "host", 640, 360, "main"});
        fireline::DesktopHostOptions o{"Fuzz", ""};
        if (!session->boot([&](platform::World& w) {
                auto h = std::make_unique<fireline::DesktopHost>(w, o);
                host = h.get();
                return h;
            }))
            std::abort();
        for (int i = 0; i < 120; ++i) session->world().step(1.0 / 60);
    }
};

Game& game() {
    static Game g;
    return g;
}

// Leaves out what would reach outside the process: the browser and the clipboard.
bool allowed(const std::string& method) { return method != "Rate" && method != "Share" && method != "MoreGames"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game& g = game();
    platform::World& w = g.session->world();
    const std::string input = fuzz::text(data, size);
    std::size_t at = 0;
    for (int calls = 0; at < input.size() && calls < 8; ++calls) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        at = end + 1;
        const auto tab = line.find('\t');
        const std::string method = line.substr(0, tab);
        const std::string arg = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (method == "UpdatePic") {
            if (auto* board = w.find_path("InitMenu")) board->send("UpdatePic", arg);
        } else if (fireline::DesktopHost::methods().count(method) && allowed(method)) {
            try {
                g.host->call(method, arg);
            } catch (const std::exception&) {
                // A raised host error is the host's answer, not a crash.
            }
        }
        w.step(1.0 / 60);
    }
    for (int i = 0; i < 3; ++i) w.step(1.0 / 60);
    w.log().clear_memory();
    return 0;
}
