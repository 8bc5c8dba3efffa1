#pragma once
// The settings panel's language row: its label names the language shown, in that language's own words, and a
// click steps to the next one of the list.

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

class LanguageSwitch : public platform::Component {
public:
    platform::Ref<platform::Text> label;

    static void describe(platform::Describe<LanguageSwitch>& d);
    void on_enable() override;

    // Bound to the row's button.
    void Next();

private:
    void show();
};

}  // namespace fireline
