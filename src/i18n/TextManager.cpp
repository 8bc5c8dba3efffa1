#include "i18n/TextManager.h"

#include <string_view>
#include <vector>

#include "i18n/tx_LOC.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

Ref<TextManager> TextManager::instance;
TextTable TextManager::textTable;

void TextManager::describe(Describe<TextManager>& d) {
    d.static_field("instance", &TextManager::instance, Ref<TextManager>());
    d.static_field("textTable", &TextManager::textTable, TextTable());
    d.method("SetLanguage", &TextManager::SetLanguage);
}
FIRELINE_COMPONENT(TextManager)

namespace {

// Lines as a text reader hands them out: "\n", "\r\n" and "\r" all end a line.
std::vector<std::string_view> split_lines(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n' && s[i] != '\r') continue;
        out.push_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One quoted PO string, its escapes decoded; the reason in why when it is not one.
std::optional<std::string> unquote(std::string_view s, std::string& why) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        why = "a text must stand in double quotes";
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            why = "a double quote inside a text must be written \\\"";
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= s.size()) {
            why = "a text ends in a lone backslash";
            return std::nullopt;
        }
        switch (s[++i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: why = std::string("unknown escape \\") + s[i]; return std::nullopt;
        }
    }
    return out;
}

}  // namespace

LanguageParse parse_language(const std::string& text) {
    LanguageParse r;
    std::string_view body = text;
    // Editors on other systems like to put a byte-order mark in front; it would hide the first keyword.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);

    // The entry being read: each keyword's text, continued by the bare strings after it.
    struct Entry {
        std::optional<std::string> context, id, plural, text;
        bool fuzzy = false;
        std::size_t line = 0;
    } e;
    std::string* open = nullptr;  // the string a continuation line adds to
    bool comment_fuzzy = false;
    std::size_t n = 0;
    // Nothing of a damaged file is kept: half a language is worse than the whole old one.
    auto fail = [&](std::size_t line, const std::string& why) -> LanguageParse& {
        r.table.clear();
        r.error = "line " + std::to_string(line) + ": " + why;
        return r;
    };
    // Ends the entry read so far; false (with the error set) when it is not a whole one.
    auto finish = [&]() -> bool {
        open = nullptr;
        if (!e.id && !e.context && !e.text) return true;
        if (!e.id) return fail(e.line, "a text without its msgid"), false;
        if (!e.text) return fail(e.line, "msgid \"" + *e.id + "\" has no msgstr"), false;
        std::string key = e.context ? *e.context + '\x04' + *e.id : *e.id;
        // The header (the empty msgid) says how the file is written, not what the game shows.
        if (!key.empty()) {
            if (r.table.count(key)) return fail(e.line, "the key \"" + *e.id + "\" is already in the file"), false;
            if (e.fuzzy && !e.text->empty())
                r.warnings.push_back("\"" + *e.id + "\" is marked fuzzy: it shows in English");
            r.table.emplace(std::move(key), e.fuzzy ? std::string() : *e.text);
        }
        e = Entry{};
        return true;
    };

    for (std::string_view raw : split_lines(body)) {
        ++n;
        const std::string_view L = trim(raw);
        if (L.empty()) {
            open = nullptr;
            continue;
        }
        if (L.front() == '#') {
            // Comments belong to the next entry; only the fuzzy flag matters here. "#~" keeps old entries.
            if (L.starts_with("#,") && L.find("fuzzy") != std::string_view::npos) comment_fuzzy = true;
            open = nullptr;
            continue;
        }
        std::string why;
        if (L.front() == '"') {
            if (!open) return fail(n, "a continued text with no keyword before it");
            auto s = unquote(L, why);
            if (!s) return fail(n, why);
            *open += *s;
            continue;
        }
        const std::size_t space = L.find_first_of(" \t");
        const std::string_view word = L.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view() : trim(L.substr(space));
        const bool known = word == "msgctxt" || word == "msgid" || word == "msgid_plural" || word.starts_with("msgstr");
        if (!known) return fail(n, "unknown keyword \"" + std::string(word) + "\"");
        auto s = unquote(rest, why);
        if (!s) return fail(n, std::string(word) + ": " + why);
        if (word == "msgctxt" || (word == "msgid" && (e.id || !e.context))) {
            if (!finish()) return r;
            e.line = n;
            e.fuzzy = comment_fuzzy;
            comment_fuzzy = false;
        }
        std::optional<std::string>* slot = nullptr;
        if (word == "msgctxt") slot = &e.context;
        else if (word == "msgid") slot = &e.id;
        else if (word == "msgid_plural") slot = &e.plural;
        else if (word == "msgstr" || word == "msgstr[0]") slot = &e.text;
        else if (word.starts_with("msgstr[")) {
            open = nullptr;  // the other plural forms: the game shows the first
            continue;
        } else {
            return fail(n, "unknown keyword \"" + std::string(word) + "\"");
        }
        if (slot->has_value()) return fail(n, std::string(word) + " twice in one entry");
        if (slot != &e.id && !e.id && slot != &e.context) return fail(n, std::string(word) + " before its msgid");
        *slot = std::move(*s);
        open = &**slot;
    }
    finish();
    return r;
}

void TextManager::awake() {
    if (!instance) instance = this;
}

TextManager& TextManager::GetInstance(World& w) {
    if (TextManager* tm = instance.get()) return *tm;
    GameObject* o = w.create_object("_LNG");
    auto* tm = o->add<TextManager>();
    w.dont_destroy_on_load(o);
    instance = tm;
    return *tm;
}

bool TextManager::LoadLanguage(World& w, const std::string& filename) {
    GetInstance(w);
    const std::string path = "Languages/" + filename;
    const auto text = w.resources().text(path);
    if (!text) {
        w.log().warning("TextManager: no language file " + path);
        return false;
    }
    LanguageParse parsed = parse_language(*text);
    for (const auto& warning : parsed.warnings) w.log().warning("TextManager: " + path + " " + warning);
    if (!parsed.error.empty()) {
        // Half a language is worse than the whole old one: the table and the labels stay as they were.
        w.log().error("TextManager: " + path + " is damaged, " + parsed.error + "; the texts stay as they were");
        return false;
    }
    textTable = std::move(parsed.table);
    ++loads_;

    // Labels already on screen look their keys up again. Only the labels themselves: toggling their parents would
    // re-run the parents' own becoming-active steps.
    std::vector<Ref<tx_LOC>> labels;
    w.each_object(
        [&](GameObject& o) {
            for (const auto& c : o.components())
                if (auto* l = dynamic_cast<tx_LOC*>(c.get()); l && l->is_active_and_enabled()) labels.emplace_back(l);
        },
        false);
    for (auto& l : labels)
        if (l) l->show();
    return true;
}

std::string TextManager::GetText(const std::string& key) {
    if (textTable) {
        auto it = textTable->find(key);
        if (it != textTable->end() && !it->second.empty()) return it->second;
    }
    return key;
}

std::string TextManager::Fill(const std::string& key, const std::vector<std::string>& values) {
    std::string out = GetText(key);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string place = "{" + std::to_string(i) + "}";
        for (std::size_t at = out.find(place); at != std::string::npos; at = out.find(place, at + values[i].size()))
            out.replace(at, place.size(), values[i]);
    }
    return out;
}

void TextManager::SetLanguage(const std::string& lang) {
    if (!LoadLanguage(world(), lang)) LoadLanguage(world(), "local_en");
}

}  // namespace fireline
