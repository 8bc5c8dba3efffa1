#pragma once
// The bonus guns of the more-weapons page (the bonus rows of content/guns.json): a table of the catalogue's shape,
// numbered from 0 on its own, read only by that page and the gun view. The catalogue itself stays at its 13 rows. A
// row's template and menu picture are listed in the scene in the same order (`main_init.bonus_oruzja`,
// `Panel_Main_Menu2.Menu_Bonus`).

#include "guns/weapon_catalogue.h"

namespace fireline {

// Rows of 12: the name, then one cell per tool button 1..9 (" " = no such button), then two unused " ".
const StringTable& bonus_table();
// Rows of 2: a short name, then the three-line description.
const StringTable& bonus_descriptions();

inline int bonus_count() { return static_cast<int>(bonus_table().size()); }

}  // namespace fireline
