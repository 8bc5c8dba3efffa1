// Pictures from downloads and the data folder: any bytes give a picture or a clear error.
#include "platform/image/picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    int w = 0, h = 0;
    const bool sized = platform::picture_size(bytes, w, h);
    const platform::PictureResult r = platform::decode_picture(bytes);
    if (r.picture.has_value() == !r.error.empty()) std::abort();
    if (r.picture) {
        if (!sized || r.picture->width != w || r.picture->height != h) std::abort();
        if (r.picture->rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) std::abort();
        // What we decode we can write back and read again.
        const auto png = platform::encode_png(*r.picture);
        const auto again = platform::decode_picture(png);
        if (!again.picture || again.picture->rgba != r.picture->rgba) std::abort();
    }
    return 0;
}
