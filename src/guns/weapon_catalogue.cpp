/*
 * Serves the non-bonus guns as two tables built on first use, and tells whether a tool button is
 * shown.
 */
#include "guns/weapon_catalogue.h"

#include "guns/gun_table.h"

namespace fireline {

// Both are the catalogue rows of content/guns.json.
const StringTable& weapon_table() {
    static const StringTable t = tool_button_rows(gun_table(), false);
    return t;
}

const StringTable& weapon_descriptions() {
    static const StringTable t = description_rows(gun_table(), false);
    return t;
}

// Rows or cells out of range count as not shown; an empty cell, unlike a single space, counts as
// shown.
bool shows_button(const StringTable& table, int row, int k) {
    if (row < 0 || row >= static_cast<int>(table.size())) return false;
    const auto& r = table[static_cast<std::size_t>(row)];
    if (k < 0 || k >= static_cast<int>(r.size())) return false;
    return r[static_cast<std::size_t>(k)] != " ";
}

}  // namespace fireline
