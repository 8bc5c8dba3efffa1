#pragma once
// Banner pictures in and out: the one decode (a server's answer or a cache file) and the one encode (for the
// cache), shared by both banner mechanisms. They touch nothing of the world, so they run on the off-frame worker.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/picture.h"

namespace fireline {

struct BannerDecode {
    platform::PictureResult result;
    std::string scaled;  // "4096x4096 scaled down to 342x342" when it was, for the log
};

// At most kBannerMaxSide a side, kept within kBannerKeptWidth x kBannerKeptHeight (scaled down when bigger).
BannerDecode decode_banner(std::span<const std::uint8_t> bytes);
// A cache file, refused past kBannerPictureBytes before it is read, then decoded as above.
BannerDecode load_banner_file(const std::filesystem::path& file);
std::vector<std::uint8_t> encode_banner(const platform::Picture& picture);

// Every thread a banner picture was decoded or encoded on since the last forget: tests see where the work ran.
std::vector<std::thread::id> banner_picture_threads();
void forget_banner_picture_threads();

}  // namespace fireline
