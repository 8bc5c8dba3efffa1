/*
 * Shows a live camera picture on the plane renderer of the same object. Turning a camera on
 * refreshes the device names, creates and plays a feed and hands its texture to the plane; a
 * sequence then waits for a usable picture size before setting the tiling. `frontCam` is the feed
 * last started, while `feeds_` also keeps the earlier ones so that disabling or destroying the
 * component can stop them. Each frame `update` passes on whether a feed plays in the world and
 * hides the plane once the current feed reports an error.
 */
#include "effects/DeviceCamera.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void DeviceCamera::describe(Describe<DeviceCamera>& d) {
    d.field("frontCamName", &DeviceCamera::frontCamName);
    d.field("rearCamName", &DeviceCamera::rearCamName);
    d.method("turnOnFrontCamera", &DeviceCamera::turnOnFrontCamera);
    d.method("turnOnRearCamera", &DeviceCamera::turnOnRearCamera);
    d.method("turnOFF", &DeviceCamera::turnOFF);
}
FIRELINE_COMPONENT(DeviceCamera)

PlaneRenderer* DeviceCamera::plane() const { return object().get<PlaneRenderer>(); }

void DeviceCamera::snapshot(nlohmann::json& out) const {
    nlohmann::json feeds = nlohmann::json::array();
    // `current` compares pointers, so of two feeds on the same device only the one last started is
    // marked.
    for (const auto& f : feeds_)
        feeds.push_back({{"device", f->deviceName()}, {"playing", f->isPlaying()}, {"current", f == frontCam}});
    out["deviceCamera"] = {{"feeds", feeds},
                           {"current", frontCam ? nlohmann::json(frontCam->deviceName()) : nlohmann::json(nullptr)},
                           {"playing", frontCam && frontCam->isPlaying()},
                           {"width", frontCam ? frontCam->width() : 0},
                           {"height", frontCam ? frontCam->height() : 0}};
}

// The plane fit: one uniform scale that makes the plane cover the whole screen.
void DeviceCamera::start() {
    PlaneRenderer* r = plane();
    if (!r) return;
    // The bounds are measured at scale 1; with an earlier scale left in, the factors below would
    // be relative to it.
    transform().local_scale = {1, 1, 1};
    const Vec3 size = r->bounds().size();
    Camera* cam = world().main_camera();
    // Without a main camera, or with a plane of no width or height, the scale stays at 1.
    if (!cam || !(size.x > 0) || !(size.y > 0)) return;
    const float s = cam->orthographicSize;
    const float W = static_cast<float>(world().screen_width()),
                H = static_cast<float>(std::max(1, world().screen_height()));
    // An orthographic camera sees 2 * s units in height. With s = 5, a 1920x1080 screen and a
    // 10x10 plane, x is 17.78 / 10 = 1.78 and y is 1; taking the larger covers both directions and
    // lets the rest overhang.
    const float x = (2 * s / H * W) / size.x;
    transform().local_scale = {x, 1, 1};
    const float y = 2 * s / size.y;
    const float k = std::max(y, x);
    transform().local_scale = {k, k, 1};
}

// With several cameras of one kind the last one listed wins; a kind that is not listed leaves its
// name as it was.
void DeviceCamera::_determineFrontRearDeviceNames() {
    const auto devices = world().service<CameraService>().devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        world().log().info("... " + std::to_string(i) + " devices[i].name:" + devices[i].name);
        if (devices[i].front) {
            frontCamName = devices[i].name;
            world().log().info("that's a front camera .. " + devices[i].name);
        } else {
            rearCamName = devices[i].name;
            world().log().info("that's a rear camera .. " + devices[i].name);
        }
    }
}

void DeviceCamera::turnOnFrontCamera() {
    rear_chosen_ = false;
    _determineFrontRearDeviceNames();
    _turnOn(frontCamName);
}

void DeviceCamera::turnOnRearCamera() {
    rear_chosen_ = true;
    _determineFrontRearDeviceNames();
    _turnOn(rearCamName);
}

void DeviceCamera::_turnOn(const std::string& camName) {
    if (PlaneRenderer* r = plane()) r->set_enabled(true);
    if (camName.empty()) {
        world().log().info("no such camera as " + camName);
        return;
    }
    world().log().info("powering up this cam name: " + camName);
    frontCam = world().service<CameraService>().create(camName);
    // Listed as well as held in `frontCam`, so `stop_every_feed` still reaches it after another
    // feed has taken that place.
    feeds_.push_back(frontCam);
    // Lets `update` report an error of this new feed even if an earlier one has already failed.
    failure_shown_ = false;
    if (PlaneRenderer* r = plane()) r->material.mainTexture = frontCam;
    frontCam->Play();
    if (frontCam->isPlaying()) world().log().info("isPlaying is now true ...........");
    start_sequence(size_wait(frontCam));
    object().set_local_euler({0, 0, -static_cast<float>(frontCam->videoRotationAngle())});
}

// Takes the pointer by value: the sequence runs over several frames and must keep its feed alive
// even if `frontCam` is replaced meanwhile.
Sequence DeviceCamera::size_wait(std::shared_ptr<WebCamTexture> feed) {
    auto sizes = [&] { return std::to_string(feed->width()) + " " + std::to_string(feed->height()); };
    while (feed->width() < 100) {
        world().log().info("the width/height values are not yet ready.\n" + sizes());
        co_await next_frame();
    }
    world().log().info("the width/height values are now meaningful.\n" + sizes());
    _correctlySetPlaneSoThatItShowsACorrectSquareImage(static_cast<float>(feed->width()),
                                                       static_cast<float>(feed->height()));
}

void DeviceCamera::_correctlySetPlaneSoThatItShowsACorrectSquareImage(float incomingWidth, float incomingHeight) {
    if (!(incomingWidth > incomingHeight)) return;
    // A 640x480 feed gives 0.75: the plane shows three quarters of the picture's width at full
    // height, a 480x480 part.
    const float f = incomingHeight / incomingWidth;
    std::ostringstream text;
    text << "usual situation, raw shape is landscape. newTilingFactor " << f;  // 0.75, not 0.750000
    world().log().info(text.str());
    if (PlaneRenderer* r = plane()) r->material.mainTextureScale = {f, 1};
}

// Stops only the feed last started; earlier ones stay in `feeds_` until `stop_every_feed`.
void DeviceCamera::turnOFF() {
    if (frontCam && frontCam->isPlaying()) frontCam->Stop();
    if (PlaneRenderer* r = plane()) r->set_enabled(false);
}

// A refused, busy or pulled-out camera: the plane goes and the player reads why, once.
void DeviceCamera::update() {
    // The gun view's studio wall steps aside while a camera picture plays: told when that changes.
    const bool playing = any_feed_playing(world());
    if (playing != feeds_playing_) state::main_init::cameraFeedPlaying = feeds_playing_ = playing;
    if (!frontCam || frontCam->error().empty() || failure_shown_) return;
    failure_shown_ = true;
    if (PlaneRenderer* r = plane()) r->set_enabled(false);
    world().log().warning("camera background off: " + frontCam->error());
    // Ends a `size_wait` that would otherwise go on polling and logging each frame while the
    // failed feed's width stays under 100.
    stop_all_sequences();
}

// The current feed goes back on the list because `frontCam` still holds it, so a later call stops
// it once more.
void DeviceCamera::stop_every_feed() {
    for (auto& f : feeds_) f->Stop();
    feeds_.clear();
    if (frontCam) feeds_.push_back(frontCam);
}

void DeviceCamera::on_disable() {
    stop_every_feed();
    if (PlaneRenderer* r = plane()) r->set_enabled(false);
}

void DeviceCamera::on_destroy() { stop_every_feed(); }

// One camera on a machine is both front and rear: what the player chose names the mode, not the device.
const char* DeviceCamera::mode() const {
    if (!frontCam || !frontCam->isPlaying()) return "off";
    return rear_chosen_ ? "rear" : "front";
}

bool DeviceCamera::any_feed_playing(World& w) { return w.service<CameraService>().any_playing(); }

}  // namespace fireline
