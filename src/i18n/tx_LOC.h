#pragma once
// A label that shows the translation of its key: set STRING in the scene next to the label's Text.

#include <string>

#include "platform/registry.h"

namespace fireline {

class tx_LOC : public platform::Component {
public:
    std::string STRING;

    static void describe(platform::Describe<tx_LOC>& d);
    void on_enable() override;

    // Looks the key up again and writes it into the Text on this object.
    void show();
};

}  // namespace fireline
