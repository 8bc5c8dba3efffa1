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

constexpr std::string_view kKey = "msgid \"";
constexpr std::string_view kText = "msgstr \"";

// Lines as a text reader hands them out: "\n", "\r\n" and "\r" all end a line, and a last terminator
// does not start one more (empty) line.
std::vector<std::string> split_lines(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n' && s[i] != '\r') continue;
        out.emplace_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < s.size()) out.emplace_back(s.substr(start));
    return out;
}

}  // namespace

LanguageParse parse_language(const std::string& text) {
    LanguageParse r;
    std::string_view body = text;
    // Editors on other systems like to put a byte-order mark in front; it would hide the first key.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);

    std::optional<std::string> K, N, P;
    std::size_t n = 0, key_line = 0;
    // The rest of a quoted line without its closing quote; no escapes, inner quotes stay.
    auto quoted = [&](const std::string& line, std::size_t skip) {
        std::string rest = line.substr(skip);
        if (!rest.empty() && rest.back() == '"') rest.pop_back();
        else r.warnings.push_back("line " + std::to_string(n) + " has no closing quote");
        return rest;
    };
    auto add = [&](const std::string& key, const std::string& value) {
        if (r.table.count(key)) {
            r.error = "line " + std::to_string(key_line) + ": the key \"" + key + "\" is already in the table";
            return false;
        }
        r.table.emplace(key, value);
        return true;
    };

    for (const std::string& L : split_lines(body)) {
        ++n;
        if (L.starts_with(kKey)) {
            K = quoted(L, kKey.size());
            N = K;
            key_line = n;
            continue;  // a key line leaves the previous result alone
        }
        std::optional<std::string> R;
        if (L.starts_with(kText)) {
            R = quoted(L, kText.size());
        } else if (P && N) {
            if (!add(*N, *P)) return r;
            N.reset();
        } else if (!K) {
            // Header lines before the first key belong to no entry.
        } else if (P) {
            R = *P + "\n" + L;
            r.table[*K] = *R;
        } else {
            R = L;
            r.table[*K] = L;
        }
        P = R;
    }
    // A last entry with nothing after its text line still counts.
    if (P && N) add(*N, *P);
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

    // Labels already on screen look their keys up again. Only the labels themselves: toggling their parents
    // would re-run the parents' own becoming-active steps.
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

void TextManager::SetLanguage(const std::string& lang) {
    if (!LoadLanguage(world(), lang)) LoadLanguage(world(), "local_en");
}

}  // namespace fireline
