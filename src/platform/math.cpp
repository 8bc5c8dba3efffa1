/*
 * Converts between Euler angles in degrees and quaternions, with both directions built on the
 * product y * x * z, so a change of order in one must be made in the other.
 */
#include "platform/math.h"

#include <cmath>

namespace platform {

Quat quat_from_euler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 euler_from_quat(const Quat& q) {
    // Inverse of y * x * z: decompose the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at +-90 degrees, y and z turn about the same axis, so z is fixed at 0 and y takes
        // the whole turn.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        // A tiny negative angle such as -0.0001 becomes 359.9999 above and is snapped to 0.
        if (deg > 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace platform
