/*
 * Finds capture nodes, opens one and turns it into a stream of RGBA pictures. Listing and opening
 * both go through the same scan, so a name handed out by devices() is matched again as a whole
 * string when open() rebuilds the list. An opened stream owns the descriptor and a capture thread;
 * frames pass from that thread to poll() by buffer swaps under one mutex, and an unread frame is
 * replaced by the next one. The first read error ends the thread and stays as the stream's answer.
 */
#include "platform/backend/v4l2/v4l2_cameras.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/select.h>

namespace platform {

namespace {

std::string why(int err) {
    switch (err) {
    case EBUSY: return "the camera is busy (another program is using it)";
    case EACCES:
    case EPERM: return "no permission to use the camera (is the user in the video group?)";
    case ENODEV:
    case ENXIO:
    case ENOENT: return "the camera was unplugged";
    default: return std::strerror(err);
    }
}

// A signal can interrupt the call before it has done its work, so EINTR repeats it. Other failures
// come back as -1 with errno untouched, which open() passes to why().
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = v4l2_ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// One camera, read on its own thread. The thread keeps the newest frame; poll() takes it on the main thread.
class V4l2Stream final : public CameraStream {
public:
    // Takes over fd and closes it in the destructor. size must be at least stride * height,
    // because capture() reads whole rows at stride offsets from a buffer of that size.
    V4l2Stream(int fd, int width, int height, int stride, std::size_t size)
        : fd_(fd), width_(width), height_(height), stride_(stride), size_(size) {
        // Started in the body, not the initializer list: stop_, mutex_ and ready_ are declared
        // after thread_ and must exist before capture() touches them.
        thread_ = std::thread([this] { capture(); });
    }
    ~V4l2Stream() override {
        // The order matters: the thread still uses fd_ until join() returns, so closing first
        // could leave it reading a closed or reused descriptor.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        v4l2_close(fd_);
    }

    Poll poll(Picture& out, std::string& error) override {
        std::lock_guard lock(mutex_);
        // The error is checked before the fresh frame, so a frame still unread when the camera
        // fails is not delivered. error_ is never cleared, so later polls fail too.
        if (!error_.empty()) {
            error = error_;
            return Poll::failed;
        }
        if (!fresh_) return Poll::nothing_new;
        fresh_ = false;
        // The caller's old buffer lands in ready_ and the capture thread gets it back at its next
        // swap, so buffers circulate instead of being copied.
        std::swap(out, ready_);
        return Poll::frame;
    }

private:
    void capture() {
        std::vector<std::uint8_t> rgb(size_);
        Picture next;
        while (!stop_) {
            // select() overwrites the set, and on Linux the timeout too, so both are rebuilt on
            // each pass.
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd_, &fds);
            timeval tv{0, 100000};  // a tenth of a second: stopping never waits longer
            const int r = select(fd_ + 1, &fds, nullptr, nullptr, &tv);
            if (r == -1 && errno == EINTR) continue;
            if (r == 0) continue;
            // A failed select() is folded into n = -1, so it shares the error path below with its
            // errno intact.
            const ssize_t n = r > 0 ? v4l2_read(fd_, rgb.data(), rgb.size()) : -1;
            if (n == -1 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n < 0) {
                std::lock_guard lock(mutex_);
                error_ = why(errno);
                return;
            }
            // A short frame (a glitch on the wire) is dropped, the next one may be whole.
            if (static_cast<std::size_t>(n) <
                static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_ - 1) +
                    static_cast<std::size_t>(width_) * 3)
                continue;
            next.width = width_;
            next.height = height_;
            next.rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
            for (int y = 0; y < height_; ++y) {
                const std::uint8_t* in = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
                std::uint8_t* out =
                    next.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
                for (int x = 0; x < width_; ++x, in += 3, out += 4)
                    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
            }
            // Taken only after the conversion, so poll() on the main thread waits for a swap at
            // most, not for a whole picture.
            std::lock_guard lock(mutex_);
            std::swap(next, ready_);
            fresh_ = true;
        }
    }

    int fd_;
    int width_, height_, stride_;
    std::size_t size_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Picture ready_;
    bool fresh_ = false;
    std::string error_;
};

}  // namespace

V4l2Cameras::V4l2Cameras(std::filesystem::path dev) : dev_(std::move(dev)) {}

std::vector<std::filesystem::path> V4l2Cameras::nodes() const {
    std::vector<std::pair<int, std::filesystem::path>> found;
    std::error_code ec;
    // With the error code overload, a directory that cannot be opened gives an empty list instead
    // of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dev_, ec)) {
        const std::string n = e.path().filename().string();
        // Keeps "video" followed by digits only: "video0" and "video10" pass, "video" and
        // "video-x" do not.
        if (n.rfind("video", 0) != 0 || n.size() == 5 || n.find_first_not_of("0123456789", 5) != std::string::npos)
            continue;
        found.emplace_back(std::stoi(n.substr(5)), e.path());
    }
    // Sorting on the number puts video2 before video10, which sorting by path would not. devices()
    // relies on this order to pick the front camera.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> out;
    for (auto& [k, p] : found) out.push_back(p);
    return out;
}

std::vector<V4l2Cameras::Found> V4l2Cameras::scan() const {
    std::vector<Found> out;
    for (const auto& node : nodes()) {
        std::error_code ec;
        if (!std::filesystem::is_character_file(node, ec)) continue;  // a device node, nothing else
        const int fd = v4l2_open(node.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) continue;
        v4l2_capability cap{};
        if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // capabilities covers the whole physical device; device_caps, when present, covers
            // just this node and is what tells a capture node from its metadata sibling.
            const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            // Only picture capture nodes: a camera's metadata node is a second /dev/video of its own.
            if (caps & V4L2_CAP_VIDEO_CAPTURE) {
                // card is a fixed array, so the length is bounded by its size in case no
                // terminator is found.
                const std::string card(reinterpret_cast<const char*>(cap.card),
                                       strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
                out.push_back({(card.empty() ? "camera" : card) + " (" + node.string() + ")", node});
            }
        }
        v4l2_close(fd);
    }
    return out;
}

std::vector<CameraDeviceInfo> V4l2Cameras::devices() {
    std::vector<CameraDeviceInfo> out;
    // out.empty() is evaluated before the push, so it is true for the first camera alone.
    for (const Found& f : scan()) out.push_back({f.name, out.empty()});
    return out;
}

std::unique_ptr<CameraStream> V4l2Cameras::open(const std::string& name, std::string& error) {
    const auto found = scan();
    auto it = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.name == name; });
    if (it == found.end()) {
        error = "the camera was unplugged";
        return nullptr;
    }
    const int fd = v4l2_open(it->node.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        error = why(errno);
        return nullptr;
    }
    // Ask for 1280 x 720 RGB; libv4l2 converts from what the camera sends, the driver picks the nearest size.
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = 1280;
    fmt.fmt.pix.height = 720;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver writes the format it settled on back into fmt, so size, stride and pixel format
    // are read from there and not from the request.
    if (xioctl(fd, VIDIOC_S_FMT, &fmt) != 0) {
        error = why(errno);
        v4l2_close(fd);
        return nullptr;
    }
    const int w = static_cast<int>(fmt.fmt.pix.width), h = static_cast<int>(fmt.fmt.pix.height);
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        error = "the camera gives no picture we can read";
        v4l2_close(fd);
        return nullptr;
    }
    // bytesperline may exceed the pixels of a row; taking the larger value keeps the stride from
    // falling below w * 3, for example 3840 at a width of 1280.
    const int stride = std::max(w * 3, static_cast<int>(fmt.fmt.pix.bytesperline));
    const std::size_t size =
        std::max<std::size_t>(fmt.fmt.pix.sizeimage, static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    // From here the stream closes fd; each earlier failure after the open has to close it itself.
    return std::make_unique<V4l2Stream>(fd, w, h, stride, size);
}

}  // namespace platform
