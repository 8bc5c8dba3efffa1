#pragma once
// The player's language as the system says it: a locale name ("de_DE.UTF-8", "pt-BR", "C") as a lower-case
// language code ("de", "pt"), which is all a language file is chosen by.

#include <string>
#include <string_view>

namespace platform {

// The language code of a POSIX locale name or a browser's language tag; empty for "C", "POSIX" and what is no
// language at all.
std::string language_of_locale(std::string_view locale);

// What the locale of this process names for messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty, as POSIX orders them.
std::string system_language_from_environment();

}  // namespace platform
