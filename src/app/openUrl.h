#pragma once
// Sends the player back to the menu and to the store page of the game's full edition.

#include "platform/registry.h"

namespace fireline {

class openUrl : public platform::Component {
public:
    // The store's base web address is a setting; the path and the package id are fixed.
    std::string storeBase = "https://play.google.com";

    static void describe(platform::Describe<openUrl>& d);
    void on_enable() override;
    void start() override;

    static constexpr const char* kDetailsPath = "/store/apps/details?id=";
    static constexpr const char* kPackage = "com.corvalen.mavrolith";

private:
    platform::Ref<platform::GameObject> init_;
};

}  // namespace fireline
