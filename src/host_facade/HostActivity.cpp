#include "host_facade/HostActivity.h"

#include "platform/host/host_methods.h"
#include "platform/world.h"

namespace fireline {

bool HostActivity::on_device(platform::World& w) { return w.host().on_device(); }

// Every call is held to the host table first, in the editor too, so a misspelt or misshapen call fails in any test
// that reaches it rather than only on a phone.

void HostActivity::call(platform::World& w, const std::string& method) {
    platform::host_method_for_call(method, false, false);
    if (on_device(w)) w.host().call(method);
}

void HostActivity::call(platform::World& w, const std::string& method, const std::string& arg) {
    platform::host_method_for_call(method, true, false);
    if (on_device(w)) w.host().call(method, arg);
}

bool HostActivity::call_bool(platform::World& w, const std::string& method) {
    platform::host_method_for_call(method, false, true);
    return on_device(w) && w.host().call_bool(method);
}

}  // namespace fireline
