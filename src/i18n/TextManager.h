#pragma once
// The interface texts: one key-to-text table for the whole run, loaded from "Languages/<name>" (a PO file). Keys are
// the English texts themselves, so a key with no translation still reads well on screen.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace fireline {

// Absent until the first good load.
using TextTable = std::optional<std::map<std::string, std::string>>;

class TextManager : public platform::Component {
public:
    static platform::Ref<TextManager> instance;
    static TextTable textTable;

    static void describe(platform::Describe<TextManager>& d);
    void awake() override;

    // True when the file was found and read whole. A missing or damaged file leaves the table as it was.
    static bool LoadLanguage(platform::World& w, const std::string& filename);
    // The translation, or the key itself when there is none (or it is empty).
    static std::string GetText(const std::string& key);
    // The translation of a key with places "{0}", "{1}", ... for what the code fills in (a count, a key's name),
    // so a language can put them where its sentence needs them.
    static std::string Fill(const std::string& key, const std::vector<std::string>& values);
    // Counts the good loads, so texts the code writes can tell that the language changed under them.
    static unsigned loads() { return loads_; }
    // The manager, made first as "_LNG" (it outlives scene changes) when there is none yet.
    static TextManager& GetInstance(platform::World& w);
    static TextManager& Instance(platform::World& w) { return GetInstance(w); }

    // For the host: a language by name, English when that one cannot be loaded.
    void SetLanguage(const std::string& lang);

private:
    static inline unsigned loads_ = 0;
};

// A language file: a gettext PO catalogue (msgid, msgstr, continued strings, C escapes, comments; the header and fuzzy
// entries give no text). Parsed on its own so a bad file never touches the table: on an error the table is empty and
// error names the line.
struct LanguageParse {
    std::map<std::string, std::string> table;
    std::string error;  // empty when the whole file was read
    std::vector<std::string> warnings;
};
LanguageParse parse_language(const std::string& text);

}  // namespace fireline

// The table travels in the state dump as a JSON object, or null while absent.
template <>
struct platform::FieldCodec<fireline::TextTable> {
    static void read(const json& j, fireline::TextTable& v, FieldContext&) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_object()) throw FieldError("expected an object of texts or null");
        std::map<std::string, std::string> m;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_string()) throw FieldError("text of '" + it.key() + "' is not a string");
            m[it.key()] = it.value().get<std::string>();
        }
        v = std::move(m);
    }
    static json write(const fireline::TextTable& v) {
        if (!v) return nullptr;
        json o = json::object();
        for (const auto& [k, t] : *v) o[k] = t;
        return o;
    }
};
