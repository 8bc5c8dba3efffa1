/*
 * Reads the language list, settles which entry to show and has TextManager load its file. The list
 * is read anew on each call, and languages() puts English in when it is absent, which the
 * fallbacks to "en" rely on. choose_language records the code first and then runs show_language,
 * which asks for the choice again.
 */
#include "i18n/language_choice.h"

#include <algorithm>

#include "i18n/TextManager.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

namespace {

// The result points into the caller's list, so that list must outlive it and stay unchanged
// meanwhile.
const Language* find(const std::vector<Language>& list, const std::string& code) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Language& l) { return l.code == code; });
    return it == list.end() ? nullptr : &*it;
}

std::string chosen(World& w) {
    auto& slot = w.service<LanguageChoiceSlot>();
    if (auto c = slot.choice.lock()) return c->chosen();
    return slot.chosen_here;
}

}  // namespace

std::vector<Language> languages(World& w) {
    std::vector<Language> out;
    if (auto doc = w.resources().json_doc("Languages/languages")) {
        const auto list = doc->find("languages");
        if (list != doc->end() && list->is_array())
            for (const auto& l : *list) {
                if (!l.is_object()) continue;
                Language lang{l.value("code", std::string()), l.value("file", std::string()),
                              l.value("name", std::string())};
                // Of two entries with the same code the first one stays; the later one is logged
                // and skipped.
                if (lang.code.empty() || lang.file.empty() || find(out, lang.code)) {
                    w.log().warning(
                        "languages: an entry of Languages/languages needs its own \"code\" and a \"file\": " +
                        l.dump());
                    continue;
                }
                if (lang.name.empty()) lang.name = lang.code;
                out.push_back(std::move(lang));
            }
    }
    if (!find(out, "en")) out.insert(out.begin(), Language{"en", "local_en", "English"});
    return out;
}

std::string language_to_show(World& w) {
    const auto list = languages(w);
    // A choice that is no longer listed is passed over: with "fr" chosen, "de" as the system
    // language and only "en" and "de" listed, the answer is "de".
    for (const std::string& code : {chosen(w), w.config().system_language})
        if (!code.empty() && find(list, code)) return code;
    return "en";
}

bool show_language(World& w) {
    const auto list = languages(w);
    const Language* lang = find(list, language_to_show(w));
    if (lang && TextManager::LoadLanguage(w, lang->file)) return true;
    // A damaged or missing file has said so. The texts shown stay; with none yet, English stands in.
    if (!TextManager::textTable) TextManager::LoadLanguage(w, find(list, "en")->file);
    // Stays false even when English has just loaded, because the language asked for did not.
    return false;
}

void choose_language(World& w, const std::string& code) {
    auto& slot = w.service<LanguageChoiceSlot>();
    if (auto c = slot.choice.lock()) c->choose(code);
    else slot.chosen_here = code;
    show_language(w);
}

}  // namespace fireline
