#pragma once
// The 13 weapons: names, shown tool buttons and menu descriptions. The row is the catalogue number; the rows come
// from the catalogue rows of content/guns.json (guns/gun_table.h).

#include <string>
#include <vector>

namespace fireline {

using StringTable = std::vector<std::vector<std::string>>;

// 13 rows of 12: the name, then one cell per tool button 1..9 (" " = no such button), then two unused " ".
const StringTable& weapon_table();
// 13 rows of 2: a short name, then the three-line menu description.
const StringTable& weapon_descriptions();

constexpr int kWeaponCount = 13;

// Tool-button rule: button k (1..9) is shown unless its cell is exactly one space.
bool shows_button(const StringTable& table, int row, int k);

}  // namespace fireline
