#include "scene/main_init_bonus.h"

namespace fireline {

// One row per bonus gun, in the order of the more-weapons page. Buttons 6 and 9 are free for these guns.
const StringTable& bonus_table() {
    static const std::string _ = " ";
    static const StringTable t = {
        {"R-30 Carbine", "P", "1", "1", "1", _, "1", _, _, _, _, _},
    };
    return t;
}

const StringTable& bonus_descriptions() {
    static const StringTable t = {
        {"R-30", "MAGAZINE SIZE: 30\nMODES: Safe, Full Auto\nCALIBER: 5.56 x 45MM"},
    };
    return t;
}

}  // namespace fireline
