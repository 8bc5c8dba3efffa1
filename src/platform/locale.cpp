#include "platform/locale.h"

#include <cstdlib>

namespace platform {

std::string language_of_locale(std::string_view locale) {
    // The language is what comes before the territory, the codeset and the modifier: "de" of "de_AT.UTF-8@euro".
    const std::size_t end = locale.find_first_of("_-.@");
    const std::string_view lang = locale.substr(0, end);
    if (lang.size() < 2 || lang.size() > 3) return {};
    std::string out;
    for (char c : lang) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return {};
        out += c;
    }
    return out;
}

std::string system_language_from_environment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return language_of_locale(v);
    }
    return {};
}

}  // namespace platform
