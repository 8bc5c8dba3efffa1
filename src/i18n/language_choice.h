#pragma once
// Which language the game shows: the player's choice where the host keeps one (the desktop's local profile), else
// the system's language (WorldConfig::system_language) when there is a file for it, else English. The languages
// are listed in content/Languages/languages.json.

#include <memory>
#include <string>
#include <vector>

namespace platform {
class World;
}

namespace fireline {

struct Language {
    std::string code;  // "de"
    std::string file;  // "local_de": Languages/local_de.po
    std::string name;  // its own name for itself, "Deutsch"
};
// The listed languages, English first when the list cannot be read.
std::vector<Language> languages(platform::World& w);

// Where the player's choice is kept between launches.
class LanguageChoice {
public:
    virtual ~LanguageChoice() = default;
    virtual std::string chosen() = 0;  // a code, or empty when the player never chose
    virtual void choose(const std::string& code) = 0;
};
// The world's slot for it (a world service); without a host's choice the game keeps it for this launch only.
struct LanguageChoiceSlot {
    std::weak_ptr<LanguageChoice> choice;
    std::string chosen_here;
};

// The code of the language to show now.
std::string language_to_show(platform::World& w);
// Loads the language to show (English when its file is missing or damaged); true when that language loaded.
bool show_language(platform::World& w);
// The player picks a language: kept where the host keeps it, and shown at once.
void choose_language(platform::World& w, const std::string& code);

}  // namespace fireline
