#pragma once
// The camera background: the live picture of the front or rear camera on a plane behind the weapon, scaled once
// to cover the screen. A feed that fails (refused, busy, unplugged) hides the plane with one message.

#include <memory>
#include <string>
#include <vector>

#include "platform/camera/camera_service.h"
#include "platform/registry.h"
#include "platform/render/plane_renderer.h"

namespace fireline {

class DeviceCamera : public platform::Component {
public:
    std::shared_ptr<platform::WebCamTexture> frontCam;  // the feed last started, front or rear
    std::string frontCamName;
    std::string rearCamName;

    static void describe(platform::Describe<DeviceCamera>& d);
    void snapshot(nlohmann::json& out) const override;
    void start() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override;

    void turnOnFrontCamera();
    void turnOnRearCamera();
    void turnOFF();

    void _turnOn(const std::string& camName);
    void _determineFrontRearDeviceNames();
    void _correctlySetPlaneSoThatItShowsACorrectSquareImage(float incomingWidth, float incomingHeight);

    // "front", "rear" or "off": the camera last turned on while its feed plays, for the MEDIA panel's mark.
    const char* mode() const;

    // The quiet backdrop and the like ask this: a camera feed plays anywhere in the world.
    static bool any_feed_playing(platform::World& w);

private:
    platform::Sequence size_wait(std::shared_ptr<platform::WebCamTexture> feed);
    platform::PlaneRenderer* plane() const;
    void stop_every_feed();

    // Every feed started here (a second one does not stop the first); all stop when the gun view closes.
    std::vector<std::shared_ptr<platform::WebCamTexture>> feeds_;
    bool failure_shown_ = false;
    bool feeds_playing_ = false;  // what the gun view was last told
    bool rear_chosen_ = false;
};

}  // namespace fireline
