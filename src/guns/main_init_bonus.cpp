#include "guns/main_init_bonus.h"

namespace fireline {

// One row per bonus gun, in the order of the more-weapons page. Buttons 6 and 9 are free for these guns.
const StringTable& bonus_table() {
    static const std::string _ = " ";
    static const StringTable t = {
        {"R-30 Carbine", "P", "1", "1", "1", _, "1", _, _, _, _, _},
        {"M60", "P", _, "1", "1", _, _, _, _, _, _, _},
        {"RG7 Rotary", "P", "1", _, "1", _, _, _, _, _, _, _},
    };
    return t;
}

const StringTable& bonus_descriptions() {
    static const StringTable t = {
        {"R-30", "MAGAZINE SIZE: 30\nMODES: Safe, Full Auto\nCALIBER: 5.56 x 45MM"},
        {"M60", "BELT SIZE: 100\nMODES: Full Auto\nCALIBER: 7.62 x 51MM"},
        {"RG7", "AMMO BOX SIZE: 50\nACTION: Electric, 7 rotating barrels\nCALIBER: 7.62 x 51MM"},
    };
    return t;
}

}  // namespace fireline
