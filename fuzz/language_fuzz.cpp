// Language files: any text gives a table or a clear error.
#include "i18n/TextManager.h"

#include "common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fireline::LanguageParse p = fireline::parse_language(fuzz::text(data, size));
    (void)p;
    return 0;
}
