/*
 * Holds two fixed tables of input names with their labels, one for the keyboard and one for the
 * controller, and answers questions about names from them. The name lists, the membership tests
 * and the default labels all come from the same tables, so a key added to one shows up in each of
 * them. "back" is in neither table and is handled separately.
 */
#include "platform/input/key_names.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace platform {

namespace {

// name -> label, in list order.
const std::vector<std::pair<std::string, std::string>>& keyboard_table() {
    // Built on the first call and kept for the whole run, so the references and label pointers
    // handed out stay valid.
    static const std::vector<std::pair<std::string, std::string>> t = [] {
        std::vector<std::pair<std::string, std::string>> v;
        // Letters and digits come first, then the rest as written below; this is the order
        // keyboard_key_names gives.
        for (char c = 'a'; c <= 'z'; ++c)
            v.emplace_back(std::string(1, c), std::string(1, static_cast<char>(std::toupper(c))));
        for (char c = '0'; c <= '9'; ++c) v.emplace_back(std::string(1, c), std::string(1, c));
        const std::pair<const char*, const char*> rest[] = {
            {"space", "Space"},  {"enter", "Enter"}, {"tab", "Tab"},        {"shift", "Shift"},
            {"ctrl", "Ctrl"},    {"alt", "Alt"},     {"up", "Up"},          {"down", "Down"},
            {"left", "Left"},    {"right", "Right"}, {"insert", "Insert"},  {"delete", "Delete"},
            {"home", "Home"},    {"end", "End"},     {"pageup", "Page Up"}, {"pagedown", "Page Down"},
            {"minus", "-"},      {"equals", "="},    {"leftbracket", "["},  {"rightbracket", "]"},
            {"backslash", "\\"}, {"semicolon", ";"}, {"apostrophe", "'"},   {"grave", "`"},
            {"comma", ","},      {"period", "."},    {"slash", "/"},        {"f1", "F1"},
            {"f2", "F2"},        {"f3", "F3"},       {"f4", "F4"},          {"f5", "F5"},
            {"f6", "F6"},        {"f7", "F7"},       {"f8", "F8"},          {"f9", "F9"},
            {"f10", "F10"},      {"f12", "F12"},
        };
        for (auto [n, l] : rest) v.emplace_back(n, l);
        return v;
    }();
    return t;
}

// The controller's B has no row because it arrives as "back"; a row here would make it bindable.
const std::vector<std::pair<std::string, std::string>>& pad_table() {
    static const std::vector<std::pair<std::string, std::string>> t = {
        {"pad_a", "A"},
        {"pad_x", "X"},
        {"pad_y", "Y"},
        {"pad_lb", "LB"},
        {"pad_rb", "RB"},
        {"pad_lt", "LT"},
        {"pad_rt", "RT"},
        {"pad_up", "d-pad up"},
        {"pad_down", "d-pad down"},
        {"pad_left", "d-pad left"},
        {"pad_right", "d-pad right"},
        {"pad_start", "Start"},
        {"pad_select", "Back"},
    };
    return t;
}

// Keeps the table's order, which is the order a list shows.
std::vector<std::string> names_of(const std::vector<std::pair<std::string, std::string>>& t) {
    std::vector<std::string> v;
    for (auto& [n, l] : t) v.push_back(n);
    return v;
}

// Null means the name is not in the table, and the is_ functions rest on that. Matching is exact,
// so "A" is not found while "a" is.
const std::string* label_in(const std::vector<std::pair<std::string, std::string>>& t, const std::string& name) {
    auto it = std::find_if(t.begin(), t.end(), [&](const auto& e) { return e.first == name; });
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<std::string>& keyboard_key_names() {
    static const std::vector<std::string> v = names_of(keyboard_table());
    return v;
}

const std::vector<std::string>& pad_button_names() {
    static const std::vector<std::string> v = names_of(pad_table());
    return v;
}

bool is_keyboard_key(const std::string& name) { return label_in(keyboard_table(), name) != nullptr; }
bool is_pad_button(const std::string& name) { return label_in(pad_table(), name) != nullptr; }
// "back" is accepted as input here, yet both bindable lists lack it.
bool is_input_name(const std::string& name) { return name == "back" || is_keyboard_key(name) || is_pad_button(name); }

// An unknown name comes back unchanged, so there is still something to show.
std::string default_key_label(const std::string& name) {
    if (const std::string* l = label_in(keyboard_table(), name)) return *l;
    if (const std::string* l = label_in(pad_table(), name)) return *l;
    if (name == "back") return "Esc";
    return name;
}

}  // namespace platform
