#pragma once
// A part turned to a fixed angle about the world's x axis; on the barrels it undoes the cluster's turn, so each
// barrel keeps facing the viewer while it travels round the axis.

#include "platform/registry.h"

namespace fireline {

class cev : public platform::Component {
public:
    float circle = 0;       // degrees
    float rotateFloat = 1;  // share of the remaining turn taken each frame; 1 turns at once

    static void describe(platform::Describe<cev>& d);
    void update() override;
};

}  // namespace fireline
