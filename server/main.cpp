// fireline-board: the drills' online boards. Every run posted is replayed by the game's own engine before it ranks.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "config.h"
#include "platform/files/game_data.h"
#include "service.h"

namespace {

const char* kUsage =
    "usage: fireline-board [--config FILE] [--content-dir DIR]\n"
    "  --config FILE       settings as JSON (docs/board.md); FIRELINE_BOARD_<SETTING> in the environment wins\n"
    "  --content-dir DIR   the game's data (content/ and assets/), else found beside the binary\n";

}  // namespace

// Returns 0 after --help or a stop signal, 2 for bad arguments, bad settings or game data that is
// not found, and 1 when the service cannot start listening.
int main(int argc, char** argv) {
    std::optional<std::string> config_file, content_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option in last place has no value to take, so it falls through to the
        // unknown-argument branch.
        if ((a == "--config" || a == "--content-dir") && i + 1 < argc) {
            (a == "--config" ? config_file : content_dir) = argv[++i];
        } else if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "fireline-board: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    board::Config config;
    try {
        config = board::load_config(config_file, [](const char* n) { return std::getenv(n); });
    } catch (const std::exception& e) {
        std::cerr << "fireline-board: " << e.what() << "\n";
        return 2;
    }
    // Comes after load_config, so the command line beats both the file and the environment.
    if (content_dir) config.content_dir = *content_dir;
    // An empty setting becomes nullopt, meaning no folder was named; the executable's path is then
    // what the search has to go on.
    const auto data = platform::find_game_data(
        config.content_dir.empty() ? std::nullopt : std::optional<std::filesystem::path>(config.content_dir),
        platform::executable_path(argv[0]));
    if (!data.found) {
        std::cerr << "fireline-board: " << data.error() << "; name the folder with --content-dir DIR\n";
        return 2;
    }
    // Block the stop signals before any thread starts, so only sigwait below receives them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // A new thread inherits the mask of the one that creates it, so this has to stay ahead of the
    // service's construction and start.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    board::Service service(config, *data.found);
    if (!service.start()) {
        std::cerr << "fireline-board: cannot listen on " << config.listen << ":" << config.port << "\n";
        return 1;
    }
    // The ports are asked of the service, since a configured 0 or -1 does not tell which one was
    // picked.
    std::cerr << "fireline-board: serving http://" << config.listen << ":" << service.port();
    if (service.admin_port()) std::cerr << " (admin on http://127.0.0.1:" << service.admin_port() << ")";
    std::cerr << std::endl;
    int sig = 0;
    // The main thread sleeps here. sigwait consumes the signal, so its default action does not end
    // the process and stop() gets to run.
    sigwait(&stop, &sig);
    service.stop();
    return 0;
}
