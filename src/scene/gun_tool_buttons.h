#pragma once
// On a weapon template: which part each tool button drives. When the weapon comes up it points the scene's
// buttons "btn_gun_meny_1".."btn_gun_meny_9" at its own parts.

#include <string>
#include <vector>

#include "platform/registry.h"

namespace fireline {

class gun_tool_buttons : public platform::Component {
public:
    // Entry k-1 is the part for button k; an empty entry leaves that button driving nothing.
    std::vector<platform::Ref<platform::GameObject>> parts;
    // Entry k-1 names part k for the player ("Feed cover"): the button's hover label and the first-use caption.
    std::vector<std::string> labels;
    // The first-use steps for this gun (a resource path such as "guides/machine_gun"); empty for none.
    std::string guide;

    static void describe(platform::Describe<gun_tool_buttons>& d);
    void on_enable() override;
};

}  // namespace fireline
