/*
 * Works out the label afresh from the language to show, on enable and after each step, so the row
 * keeps no choice of its own.
 */
#include "i18n/LanguageSwitch.h"

#include "i18n/language_choice.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void LanguageSwitch::describe(Describe<LanguageSwitch>& d) {
    d.field("label", &LanguageSwitch::label);
    d.method("Next", &LanguageSwitch::Next);
}
FIRELINE_COMPONENT(LanguageSwitch)

void LanguageSwitch::on_enable() { show(); }

void LanguageSwitch::Next() {
    const auto list = languages(world());
    const std::string now = language_to_show(world());
    std::size_t i = 0;
    while (i < list.size() && list[i].code != now) ++i;
    // The remainder wraps from the last entry to the first: with three languages, index 2 gives (2
    // + 1) % 3 = 0.
    choose_language(world(), list[(i + 1) % list.size()].code);
    show();
}

void LanguageSwitch::show() {
    if (!label) return;
    const std::string now = language_to_show(world());
    for (const Language& l : languages(world()))
        if (l.code == now) label->set_text(l.name);
}

}  // namespace fireline
