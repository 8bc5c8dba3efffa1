#include "platform/ui/ui_events.h"

namespace platform {

bool ui_dispatch_pointer(World&) { return false; }

}  // namespace platform
