#pragma once
// Makes a sprite seem to turn about its vertical axis by swinging its horizontal scale between 1 and -1.

#include "platform/registry.h"

namespace fireline {

class _rotate : public platform::Component {
public:
    float pauzaROT = 0.3f;
    float _Scale = 1;
    float _tmpAdd = 0.03f;
    platform::Vec3 vTmp{1, 1, 1};

    static void describe(platform::Describe<_rotate>& d);
    void start() override;
    void rotate();
};

}  // namespace fireline
