/*
 * Writes a key's translation into the label whenever the component is enabled, and again when
 * TextManager has loaded another language; without a Text it only warns.
 */
#include "i18n/tx_LOC.h"

#include "i18n/TextManager.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void tx_LOC::describe(Describe<tx_LOC>& d) {
    d.field("STRING", &tx_LOC::STRING);
}
FIRELINE_COMPONENT(tx_LOC)

void tx_LOC::on_enable() { show(); }

void tx_LOC::show() {
    Text* label = object().get<Text>();
    if (!label) {
        world().log().warning("tx_LOC: " + object().path() + " has no Text for \"" + STRING + "\"");
        return;
    }
    label->set_text(TextManager::GetText(STRING));
}

}  // namespace fireline
