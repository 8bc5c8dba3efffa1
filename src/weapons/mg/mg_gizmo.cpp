#include "weapons/mg/mg_gizmo.h"

namespace fireline {

using namespace platform;

bool mg_gizmo::isOn = false;
bool mg_gizmo::reloaded = false;
bool mg_gizmo::OnceReloaded = false;
bool mg_gizmo::prstDole = false;

void mg_gizmo::describe(Describe<mg_gizmo>& d) {
    d.static_field("isOn", &mg_gizmo::isOn, false);
    d.static_field("reloaded", &mg_gizmo::reloaded, false);
    d.static_field("OnceReloaded", &mg_gizmo::OnceReloaded, false);
    d.static_field("prstDole", &mg_gizmo::prstDole, false);
}
FIRELINE_COMPONENT(mg_gizmo)

}  // namespace fireline
