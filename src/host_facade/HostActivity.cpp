#include "host_facade/HostActivity.h"

#include "platform/world.h"

namespace fireline {

bool HostActivity::on_device(platform::World& w) { return w.host().on_device(); }

void HostActivity::call(platform::World& w, const std::string& method) {
    if (on_device(w)) w.host().call(method);
}

void HostActivity::call(platform::World& w, const std::string& method, const std::string& arg) {
    if (on_device(w)) w.host().call(method, arg);
}

bool HostActivity::call_bool(platform::World& w, const std::string& method) {
    return on_device(w) && w.host().call_bool(method);
}

}  // namespace fireline
