/*
 * Turns the built-in JSON text into gun rows and serves them to the rest of the game.
 * `parse_gun_table` checks each row field by field through `member` and throws at the first fault,
 * so a caller gets a whole table or none. `gun_table` keeps the parsed result for the run;
 * `gun_row` searches it, and the two row builders cut a given table into catalogue or bonus pages.
 */
#include "guns/gun_table.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "gun_table_json.h"

namespace fireline {

namespace {

using nlohmann::json;

// `row` counts from 0 in the "guns" list. Being `[[noreturn]]`, it lets callers go on without a
// branch for the failed case.
[[noreturn]] void fail(std::size_t row, const std::string& slug, const std::string& what) {
    throw GunTableError("guns.json row " + std::to_string(row) + " (" + slug + "): " + what);
}

// The result refers into `obj`, so it is valid only as long as the parsed document. Asked for an
// integer, it takes 850 but not 850.0; asked for a float, it takes both.
const json& member(const json& obj, const char* key, json::value_t kind, std::size_t row, const std::string& slug) {
    const auto it = obj.find(key);
    if (it == obj.end()) fail(row, slug, std::string("\"") + key + "\" is missing");
    // A whole number is unsigned once parsed; either kind of integer will do.
    const bool integer_ok = kind == json::value_t::number_integer && it->is_number_integer();
    // Any number will do where a fraction is asked for.
    const bool number_ok = kind == json::value_t::number_float && it->is_number();
    if (it->type() != kind && !integer_ok && !number_ok)
        fail(row, slug, std::string("\"") + key + "\" has the wrong kind of value");
    return *it;
}

std::string text(const json& obj, const char* key, std::size_t row, const std::string& slug) {
    return member(obj, key, json::value_t::string, row, slug).get<std::string>();
}

}  // namespace

std::vector<GunRow> parse_gun_table(std::string_view json_text) {
    // The last argument turns off the parser's own exceptions: bad text comes back as a discarded
    // value and is reported as a `GunTableError` like the other faults.
    const json doc = json::parse(json_text.begin(), json_text.end(), nullptr, false);
    if (doc.is_discarded()) throw GunTableError("guns.json is not valid JSON");
    if (!doc.is_object() || !doc.contains("guns") || !doc["guns"].is_array())
        throw GunTableError("guns.json has no \"guns\" list");
    std::vector<GunRow> rows;
    for (std::size_t i = 0; i < doc["guns"].size(); ++i) {
        const json& g = doc["guns"][i];
        if (!g.is_object()) fail(i, "?", "a row must be an object");
        GunRow r;
        // Read first, because the later messages name the row by its slug; until then "?" stands
        // in.
        r.slug = text(g, "slug", i, "?");
        r.name = text(g, "name", i, r.slug);
        r.family = text(g, "family", i, r.slug);
        r.bonus = member(g, "bonus", json::value_t::boolean, i, r.slug).get<bool>();
        const json& cells = member(g, "buttons", json::value_t::array, i, r.slug);
        // The count must be checked before the loop, which indexes `cells` up to the array's fixed
        // size.
        if (cells.size() != r.buttons.size()) fail(i, r.slug, "\"buttons\" must have 9 cells, one per tool button");
        for (std::size_t k = 0; k < r.buttons.size(); ++k) {
            if (!cells[k].is_string()) fail(i, r.slug, "\"buttons\" cells must be strings");
            r.buttons[k] = cells[k].get<std::string>();
        }
        const json& menu = member(g, "menu", json::value_t::object, i, r.slug);
        r.short_name = text(menu, "short_name", i, r.slug);
        r.menu_text = text(menu, "text", i, r.slug);
        r.menu_picture = text(g, "menu_picture", i, r.slug);
        r.flash_sprite = text(member(g, "flash", json::value_t::object, i, r.slug), "sprite", i, r.slug);
        r.calibre = text(g, "calibre", i, r.slug);
        r.muzzle_energy_j = member(g, "muzzle_energy_j", json::value_t::number_integer, i, r.slug).get<int>();
        if (r.muzzle_energy_j <= 0) fail(i, r.slug, "\"muzzle_energy_j\" must be a whole number of joules above 0");
        r.length_mm = member(g, "length_mm", json::value_t::number_integer, i, r.slug).get<int>();
        r.action = text(g, "action", i, r.slug);
        // Takes whole and fractional numbers of either sign, since a level in dBFS is normally
        // below 0.
        const auto db = g.find("report_db");
        if (db == g.end()) fail(i, r.slug, "\"report_db\" is missing");
        if (!db->is_number()) fail(i, r.slug, "\"report_db\" has the wrong kind of value");
        r.report_db = db->get<double>();
        r.handling = text(g, "handling", i, r.slug);
        const json& h = member(g, "range", json::value_t::object, i, r.slug);
        // Zero is allowed for these four values, a negative one is not: a negative `recovery`, for
        // one, would open the cone at rest.
        auto number = [&](const char* key) {
            const json& v = member(h, key, json::value_t::number_float, i, r.slug);
            const float f = v.get<float>();
            if (!(f >= 0)) fail(i, r.slug, std::string("\"range.") + key + "\" must not be negative");
            return f;
        };
        r.spread = number("spread");
        r.climb = number("climb");
        r.recovery = number("recovery");
        r.jam_rate = number("jam_rate");
        if (r.jam_rate > 0.5f) fail(i, r.slug, "\"range.jam_rate\" must be at most 0.5");
        rows.push_back(std::move(r));
    }
    return rows;
}

// Parsed once, on the first call. If parsing throws, the static stays uninitialised and the next
// call tries again.
const std::vector<GunRow>& gun_table() {
    static const std::vector<GunRow> rows = parse_gun_table(generated::kGunTableJson);
    return rows;
}

// Hashes the raw text, not the parsed rows, so spacing and fields the parser ignores count too.
std::string gun_table_hash() {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : std::string_view(generated::kGunTableJson)) {
        // Without the cast, a byte above 127 would be sign-extended where `char` is signed, and
        // the hash would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // 16 digits and the closing zero; `%016llx` pads a small value with leading zeros to keep the
    // length fixed.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// The match is exact, and the pointer goes into the static table, so it stays valid for the run.
const GunRow* gun_row(std::string_view slug) {
    for (const GunRow& g : gun_table())
        if (g.slug == slug) return &g;
    return nullptr;
}

// The name takes index 0, so button k sits at index k, as `shows_button` expects; 1 + 9 + 2 cells
// make 12. Row numbers count only the chosen kind: the first bonus gun is row 0 here, wherever it
// stands in `table`.
StringTable tool_button_rows(const std::vector<GunRow>& table, bool bonus) {
    StringTable t;
    for (const GunRow& g : table) {
        if (g.bonus != bonus) continue;
        std::vector<std::string> row{g.name};
        row.insert(row.end(), g.buttons.begin(), g.buttons.end());
        row.insert(row.end(), {" ", " "});
        t.push_back(std::move(row));
    }
    return t;
}

// Uses the same filter and order as `tool_button_rows`, so one row number means the same gun in
// both.
StringTable description_rows(const std::vector<GunRow>& table, bool bonus) {
    StringTable t;
    for (const GunRow& g : table)
        if (g.bonus == bonus) t.push_back({g.short_name, g.menu_text});
    return t;
}

}  // namespace fireline
