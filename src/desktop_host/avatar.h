#pragma once
// The local profile's avatar: a round badge with a symmetric five-by-five pattern, its colours and pattern taken
// from the profile name, so the same name always gets the same face and different names look different.

#include <string>

#include "platform/image/picture.h"

namespace fireline {

platform::Picture make_avatar(const std::string& name, int size = 128);

}  // namespace fireline
