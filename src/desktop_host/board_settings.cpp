/*
 * Shows on the ONLINE page which board server this launch uses, and asks that server to withdraw
 * the player's name, writing the answer to the status text when it comes.
 */
#include "desktop_host/board_settings.h"

#include "desktop_host/board_client.h"
#include "i18n/TextManager.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void DesktopBoardSettings::describe(Describe<DesktopBoardSettings>& d) {
    d.field("server", &DesktopBoardSettings::server);
    d.field("status", &DesktopBoardSettings::status);
    d.method("Withdraw", &DesktopBoardSettings::Withdraw);
}
FIRELINE_COMPONENT(DesktopBoardSettings)

void DesktopBoardSettings::on_enable() {
    BoardClient* c = board_client(world());
    const std::string base = c ? c->base() : "";
    if (server)
        server->set_text(base.empty() ? TextManager::GetText("No board server is set (start the game with --board)")
                                      : TextManager::Fill("Board server: {0}", {base}));
}

void DesktopBoardSettings::Withdraw() {
    BoardClient* c = board_client(world());
    if (!c) return;
    if (status) status->set_text(TextManager::GetText("Withdrawing..."));
    // The callback keeps its own Ref to the text and not this component, so if the text is gone
    // when the answer comes, get() gives null and nothing is written.
    Ref<Text> said = status;
    c->withdraw(c->player(), [said](bool, const std::string& say) {
        if (Text* t = said.get()) t->set_text(say);
    });
}

}  // namespace fireline
