#pragma once
// The gun table, content/guns.json, built into the game: one row per gun, the
// 13 catalogue guns in catalogue order, then the bonus guns in page order. The
// catalogue and bonus tables are made from it.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "guns/weapon_catalogue.h"

namespace fireline {

struct GunRow {
    std::string slug;                    // content/templates/weapons/<slug>.json,
                                         // content/sprites/weapons/<slug>/
    std::string name;                    // as the catalogue shows it
    std::string family;                  // "machine gun", "rifle", "m60", "rotary"
    bool bonus = false;                  // on the more-weapons page, not in the catalogue
    std::array<std::string, 9> buttons;  // tool buttons 1..9: " " = no such button
    std::string short_name;              // the menu's description: a short name and three lines
    std::string menu_text;
    std::string menu_picture;  // a sprite path, e.g. "menu/weapons/<slug>"
    std::string flash_sprite;  // the sprite the template's "eff_pucaj" shows
    std::string calibre;
    int muzzle_energy_j = 0;  // a round of that calibre's muzzle energy: sizes the flash and smoke, kicks the view
    int length_mm = 0;        // a real gun's overall length
    std::string action;
    double report_db = 0;  // the report's loudness over its first 100 ms, dBFS, by
                           // calibre (the build renders it)
    std::string handling;  // the handling set: the folder
                           // content/sounds/weapons/<handling>/ its clips come from
    // Where the shots land on the range target and how often a round stops the gun (docs/weapons.md).
    float spread = 0;    // the cone's radius of a cold gun, in target radii
    float climb = 0;     // what each round of a burst adds to it (muzzle climb)
    float recovery = 0;  // target radii a second the cone closes again once the burst has paused
    float jam_rate = 0;  // chance a round leaves a stoppage, with jams on
};

// A hash of the table as built in (16 hex digits): what a replay names as the game's content.
std::string gun_table_hash();

// The row of a gun by its slug; null for none.
const GunRow* gun_row(std::string_view slug);

// The table as built in; parsed on first use.
const std::vector<GunRow>& gun_table();

// Reads a table in the format of content/guns.json. Fields it does not know are
// left for later readers. Throws GunTableError naming the row and field on
// anything missing or of the wrong kind.
std::vector<GunRow> parse_gun_table(std::string_view json_text);

struct GunTableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The rows of one page (bonus or catalogue) in the catalogue's shapes: name,
// nine button cells, two unused " "; and short name, description.
StringTable tool_button_rows(const std::vector<GunRow>& table, bool bonus);
StringTable description_rows(const std::vector<GunRow>& table, bool bonus);

}  // namespace fireline
