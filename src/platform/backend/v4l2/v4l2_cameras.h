#pragma once
// The desktop's cameras: Video4Linux2 capture devices through libv4l2, which turns whatever the camera sends
// into RGB. Each open camera captures on a thread of its own; the game takes the newest frame between frames.
// Desktop cameras do not say which way they face: the first capture device (the lowest /dev/videoN, on a
// laptop the one in the lid) counts as front-facing, every other one as rear.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera/camera_service.h"

namespace platform {

class V4l2Cameras final : public CameraBackend {
public:
    // dev: where the video device nodes are (tests point it elsewhere).
    explicit V4l2Cameras(std::filesystem::path dev = "/dev");
    // Names are "<card name> (/dev/videoN)", so two cameras of one model stay apart.
    std::vector<CameraDeviceInfo> devices() override;
    std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) override;

    // The capture device nodes, lowest number first.
    std::vector<std::filesystem::path> nodes() const;

private:
    struct Found {
        std::string name;
        std::filesystem::path node;
    };
    std::vector<Found> scan() const;
    std::filesystem::path dev_;
};

}  // namespace platform
