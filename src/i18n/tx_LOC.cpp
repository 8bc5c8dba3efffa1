#include "i18n/tx_LOC.h"

#include "i18n/TextManager.h"
#include "i18n/language_choice.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void tx_LOC::describe(Describe<tx_LOC>& d) { d.field("STRING", &tx_LOC::STRING); }
FIRELINE_COMPONENT(tx_LOC)

void tx_LOC::on_enable() { show(); }

void tx_LOC::show() {
    Text* label = object().get<Text>();
    if (!label) {
        world().log().warning("tx_LOC: " + object().path() + " has no Text for \"" + STRING + "\"");
        return;
    }
    // The first label shown (the loading screen's) loads the language, so no screen comes up in English first.
    if (!TextManager::textTable) show_language(world());
    label->set_text(TextManager::GetText(STRING));
}

}  // namespace fireline
