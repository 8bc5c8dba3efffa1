// Banner link lists and identifier texts from the banner server: any text splits into links or nothing, and a
// link the game would hand to the browser passes the address rules.
#include <cstdlib>

#include "banners/banner_feed.h"
#include "common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);
    for (const std::string& link : fireline::split_links(text)) {
        if (link != fireline::trim_text(link)) std::abort();
        std::string why;
        if (platform::web_address_ok(link, &why) == !why.empty()) std::abort();
    }
    if (auto id = fireline::identifier_from(text); id && id->empty()) std::abort();
    std::string why;
    (void)platform::feed_base_ok(fireline::trim_text(text), &why);
    return 0;
}
