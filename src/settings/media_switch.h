#pragma once
// A MEDIA panel's switch: a link to one entry of the settings switches. It shows the stored entry and flips it
// through the settings panel itself (opened, the switch turned, closed), so saving and applying stay in one place.

#include "platform/registry.h"

namespace fireline {

class media_switch : public platform::Component {
public:
    int index = 0;                                 // the settings entry
    platform::Ref<platform::GameObject> settings;  // the settings panel
    platform::Ref<platform::GameObject> on;        // shown while the entry is on

    static void describe(platform::Describe<media_switch>& d);
    void update() override;
    void flip();
};

}  // namespace fireline
