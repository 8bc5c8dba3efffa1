#include "guns/main_init_bonus.h"

#include "guns/gun_table.h"

namespace fireline {

// The bonus rows of content/guns.json, in the order of the more-weapons page. Buttons 6 and 9 are free for these
// guns.
const StringTable& bonus_table() {
    static const StringTable t = tool_button_rows(gun_table(), true);
    return t;
}

const StringTable& bonus_descriptions() {
    static const StringTable t = description_rows(gun_table(), true);
    return t;
}

}  // namespace fireline
