#pragma once
// The device camera as a live texture. A backend lists the devices and opens streams; the service hands the game
// one live texture per start and brings new frames in between frames only, so the game never sees a frame change
// while it runs. Headless worlds have the synthetic cameras a script adds; the desktop adds its own backend.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/picture.h"

namespace platform {

struct CameraDeviceInfo {
    std::string name;
    bool front = false;  // faces the player
};

// Something the renderer can draw from: a picture and a number that changes with each new picture.
class Texture {
public:
    virtual ~Texture() = default;
    virtual std::shared_ptr<const Picture> picture() const = 0;
    virtual std::uint64_t version() const = 0;
};

// One open capture, as a backend delivers it. poll() runs between frames on the main thread.
class CameraStream {
public:
    enum class Poll { nothing_new, frame, failed };
    virtual ~CameraStream() = default;
    // On frame: `out` holds the new picture (the stream may reuse its buffer). On failed: `error` says why.
    virtual Poll poll(Picture& out, std::string& error) = 0;
    // The clockwise turn, in degrees, that shows the picture upright.
    virtual int rotation() const { return 0; }
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::vector<CameraDeviceInfo> devices() = 0;
    // Null with `error` set when the device cannot be opened (busy, gone, refused).
    virtual std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) = 0;
};

class CameraService;

// A live camera texture: made for one device, started and stopped by the game.
class WebCamTexture final : public Texture {
public:
    struct Shared;
    WebCamTexture(std::shared_ptr<Shared> shared, std::string device);
    ~WebCamTexture() override;
    WebCamTexture(const WebCamTexture&) = delete;
    WebCamTexture& operator=(const WebCamTexture&) = delete;

    const std::string& deviceName() const { return device_; }
    void Play();
    void Stop();
    bool isPlaying() const { return stream_ != nullptr; }
    // Started, waiting for the player's answer to the camera prompt.
    bool waiting() const { return waiting_; }
    // 0 until the first frame has arrived.
    int width() const { return picture_ ? picture_->width : 0; }
    int height() const { return picture_ ? picture_->height : 0; }
    int videoRotationAngle() const { return rotation_; }
    // Why the feed stopped on its own (denied, busy, unplugged); empty while it is fine.
    const std::string& error() const { return error_; }

    std::shared_ptr<const Picture> picture() const override { return picture_; }
    std::uint64_t version() const override { return version_; }

private:
    friend class CameraService;
    void poll();
    void open();
    void fail(const std::string& why);

    std::shared_ptr<Shared> shared_;
    std::string device_;
    std::unique_ptr<CameraStream> stream_;
    std::shared_ptr<Picture> picture_;
    Picture scratch_;  // the stream writes here; swapped in on a new frame
    std::uint64_t version_ = 0;
    int rotation_ = 0;
    bool waiting_ = false;
    std::string error_;
};

// The world's camera service (World::service<CameraService>()).
class CameraService {
public:
    CameraService();
    ~CameraService();
    void set_backend(std::unique_ptr<CameraBackend> b);
    CameraBackend* backend() const;
    std::vector<CameraDeviceInfo> devices();

    // Asked before a camera is opened; unset: allowed. While it answers pending (the player has not said yet) a
    // started feed waits without playing and asks again each frame.
    enum class Permission { allowed, denied, pending };
    void set_permission(std::function<Permission()> ask);

    std::shared_ptr<WebCamTexture> create(const std::string& device);
    // Brings each playing feed's newest frame in; the world calls it at the start of every frame.
    void between_frames();
    // True while any feed plays (what the quiet studio backdrop waits on).
    bool any_playing() const;
    // Stops every feed (the gun view closes, the game quits).
    void stop_all();

private:
    // Textures may outlive the world's services: what they need lives here, kept by both.
    std::shared_ptr<WebCamTexture::Shared> shared_;
};

// Synthetic cameras: a moving test pattern, for scripts, tests and --camera-test.
struct SyntheticCameraSetup {
    std::string name;
    bool front = false;
    int width = 1280, height = 720;
    int rotation = 0;
    int warmup = 0;  // frames that report a width of 0 before the first picture
};

class SyntheticCameras final : public CameraBackend {
public:
    void add(const SyntheticCameraSetup& setup);
    // False when there is no camera of that name. Its streams fail and it leaves the list, as if pulled out.
    bool unplug(const std::string& name);
    std::vector<CameraDeviceInfo> devices() override;
    std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) override;

private:
    struct Device {
        SyntheticCameraSetup setup;
        std::shared_ptr<bool> plugged = std::make_shared<bool>(true);
    };
    std::vector<Device> devices_;
};

// The synthetic backend of a world, made (and installed) on first use.
SyntheticCameras& synthetic_cameras(CameraService& s);

}  // namespace platform
