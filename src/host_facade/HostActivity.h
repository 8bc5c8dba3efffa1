#pragma once
// The only way to the app's host activity: one call by method name, a row of platform/host/host_methods.h (any
// other name or shape is refused with HostError). Skipped in the editor (no host);
// a failing call raises its error to the caller.

#include <string>

namespace platform {
class World;
}

namespace fireline {

class HostActivity {
public:
    static void call(platform::World& w, const std::string& method);
    static void call(platform::World& w, const std::string& method, const std::string& arg);
    // false in the editor.
    static bool call_bool(platform::World& w, const std::string& method);
    static bool on_device(platform::World& w);
};

}  // namespace fireline
