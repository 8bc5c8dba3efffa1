#include "weapons/mg/mg_clip_script.h"

namespace fireline {

using namespace platform;

bool mg_clip_script::clip = false;
bool mg_clip_script::prstDole = false;

void mg_clip_script::describe(Describe<mg_clip_script>& d) {
    d.static_field("clip", &mg_clip_script::clip, false);
    d.static_field("prstDole", &mg_clip_script::prstDole, false);
}
FIRELINE_COMPONENT(mg_clip_script)

}  // namespace fireline
