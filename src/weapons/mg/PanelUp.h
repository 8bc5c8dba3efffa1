#pragma once

#include "platform/registry.h"

namespace fireline {

class PanelUp : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool panelOpen;

    static void describe(platform::Describe<PanelUp>& d);
};

}  // namespace fireline
