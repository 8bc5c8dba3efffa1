#pragma once
// The desktop stand-in for the phone's host activity: it accepts every host method the game calls and logs it.
// Its real services (video card, local leaderboard, rumble, screen flash, ...) build on this.

#include <set>
#include <string>

#include "platform/host/host.h"
#include "platform/log/log.h"

namespace fireline {

class DesktopHost : public platform::Host {
public:
    explicit DesktopHost(platform::Log& log) : log_(log) {}

    bool on_device() const override { return true; }
    void call(const std::string& method) override;
    void call(const std::string& method, const std::string& arg) override;
    bool call_bool(const std::string& method) override;

    // Every method of the host activity; anything else is an error of the caller.
    static const std::set<std::string>& methods();

private:
    void check(const std::string& method) const;
    platform::Log& log_;
};

}  // namespace fireline
