/*
 * Looks up "_init" when enabled, then on start sends it btn_menu_back if it was found and opens
 * the address joined from storeBase, path and package.
 */
#include "app/openUrl.h"

#include "platform/world.h"

namespace fireline {

using namespace platform;

void openUrl::describe(Describe<openUrl>& d) { d.field("storeBase", &openUrl::storeBase); }
FIRELINE_COMPONENT(openUrl)

void openUrl::on_enable() { init_ = world().find("_init"); }

void openUrl::start() {
    world().log().info(std::string("openUrl: ") + (init_ ? init_->path() : "no _init"));
    if (init_) init_->send("btn_menu_back");
    world().open_url(storeBase + kDetailsPath + kPackage);
}

}  // namespace fireline
