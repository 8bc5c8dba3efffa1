#pragma once
// Banner pictures in and out: the one decode (a server's answer or a cache file) and the one encode (for the
// cache), shared by both banner mechanisms.

#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "platform/image/picture.h"

namespace fireline {

platform::PictureResult decode_banner(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode_banner(const platform::Picture& picture);

// Every thread a banner picture was decoded or encoded on since the last forget: tests see where the work ran.
std::vector<std::thread::id> banner_picture_threads();
void forget_banner_picture_threads();

}  // namespace fireline
