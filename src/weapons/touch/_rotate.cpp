#include "weapons/touch/_rotate.h"

#include "platform/world.h"

namespace fireline {

using namespace platform;

void _rotate::describe(Describe<_rotate>& d) {
    d.field("pauzaROT", &_rotate::pauzaROT);
    d.field("_Scale", &_rotate::_Scale);
    d.field("_tmpAdd", &_rotate::_tmpAdd);
    d.field("vTmp", &_rotate::vTmp);
    d.method("rotate", &_rotate::rotate);
}
FIRELINE_COMPONENT(_rotate)

void _rotate::start() {
    vTmp = transform().local_scale;
    invoke_repeating([this] { rotate(); }, 0, pauzaROT);
}

void _rotate::rotate() {
    _Scale += _tmpAdd;
    // A step past either limit is taken back, so the turning point holds for two steps.
    if (_Scale > 1) {
        _Scale -= _tmpAdd;
        _tmpAdd = -_tmpAdd;
    }
    if (_Scale < -1) {
        _Scale -= _tmpAdd;
        _tmpAdd = -_tmpAdd;
    }
    vTmp.x = _Scale;
    transform().local_scale = vTmp;
}

}  // namespace fireline
