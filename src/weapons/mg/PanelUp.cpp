#include "weapons/mg/PanelUp.h"

namespace fireline {

using namespace platform;

bool PanelUp::panelOpen = false;

void PanelUp::describe(Describe<PanelUp>& d) {
    d.static_field("panelOpen", &PanelUp::panelOpen, false);
}
FIRELINE_COMPONENT(PanelUp)

}  // namespace fireline
