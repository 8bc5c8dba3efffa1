/*
 * Runs camera feeds as textures that are stopped, waiting for permission or playing. Play() tries
 * to open a stream, and between_frames() polls the live textures, which retries waiting ones and
 * moves new frames from the stream through a scratch picture into the published one. The service
 * and its textures share one state block with the backend, the permission callback and the texture
 * list. The rest is a backend that draws its own moving pattern and can have its cameras
 * unplugged.
 */
#include "platform/camera/camera_service.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The list holds plain pointers that own nothing: a texture adds itself in its constructor and
// removes itself in its destructor.
struct WebCamTexture::Shared {
    std::unique_ptr<CameraBackend> backend;
    std::function<CameraService::Permission()> permission;
    std::vector<WebCamTexture*> textures;  // every live texture, playing or not
};

WebCamTexture::WebCamTexture(std::shared_ptr<Shared> shared, std::string device)
    : shared_(std::move(shared)), device_(std::move(device)) {
    shared_->textures.push_back(this);
}

WebCamTexture::~WebCamTexture() {
    auto& v = shared_->textures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Does nothing while already playing or waiting. After a failure or Stop() it starts afresh and
// clears the old error.
void WebCamTexture::Play() {
    if (stream_ || waiting_) return;
    error_.clear();
    // Set before open(), which returns early on a pending permission and leaves the flag standing,
    // so that poll() asks again.
    waiting_ = true;
    open();
}

void WebCamTexture::open() {
    if (shared_->permission) {
        const auto p = shared_->permission();
        if (p == CameraService::Permission::pending) return;
        if (p == CameraService::Permission::denied) return fail("the camera permission was refused");
    }
    // The answer is in, so the feed stops waiting whether or not the backend then opens the
    // device.
    waiting_ = false;
    if (!shared_->backend) return fail("there is no camera here");
    std::string why;
    stream_ = shared_->backend->open(device_, why);
    if (!stream_) return fail(why.empty() ? "the camera did not open" : why);
    rotation_ = stream_->rotation();
}

// Leaves picture_, version_ and error_ alone, so the last frame can still be drawn and width()
// keeps its value after a stop.
void WebCamTexture::Stop() {
    stream_.reset();
    waiting_ = false;
}

void WebCamTexture::fail(const std::string& why) {
    stream_.reset();
    waiting_ = false;
    error_ = "camera " + device_ + ": " + why;
}

void WebCamTexture::poll() {
    // If this opens the stream, the same call goes on to poll it, so a frame that is ready need
    // not wait for the next round.
    if (waiting_) open();
    if (!stream_) return;
    std::string why;
    switch (stream_->poll(scratch_, why)) {
    case CameraStream::Poll::frame:
        // The buffer must hold exactly four bytes a pixel, 3686400 for 1280 x 720. Anything else
        // ends the feed instead of being published.
        if (scratch_.width <= 0 || scratch_.height <= 0 ||
            scratch_.rgba.size() !=
                static_cast<std::size_t>(scratch_.width) * static_cast<std::size_t>(scratch_.height) * 4)
            return fail("the camera sent a damaged frame");
        // A picture someone still holds is never written into: it gets a fresh one instead.
        if (!picture_ || picture_.use_count() > 1) picture_ = std::make_shared<Picture>();
        // The old picture's buffer goes to scratch_ for the stream to reuse; after a fresh
        // make_shared, scratch_ gets an empty picture instead.
        std::swap(*picture_, scratch_);
        ++version_;
        rotation_ = stream_->rotation();
        break;
    case CameraStream::Poll::failed: fail(why.empty() ? "the camera stopped" : why); break;
    case CameraStream::Poll::nothing_new: break;
    }
}

CameraService::CameraService() : shared_(std::make_shared<WebCamTexture::Shared>()) {}

CameraService::~CameraService() { stop_all(); }

// The old backend's streams are closed before it is destroyed. Textures stay alive but stopped,
// and need Play() to open on the new backend.
void CameraService::set_backend(std::unique_ptr<CameraBackend> b) {
    stop_all();
    shared_->backend = std::move(b);
}

CameraBackend* CameraService::backend() const { return shared_->backend.get(); }

void CameraService::set_permission(std::function<Permission()> ask) { shared_->permission = std::move(ask); }

std::vector<CameraDeviceInfo> CameraService::devices() {
    return shared_->backend ? shared_->backend->devices() : std::vector<CameraDeviceInfo>{};
}

// The name is not checked here; an unknown device shows up as an error once Play() reaches the
// backend.
std::shared_ptr<WebCamTexture> CameraService::create(const std::string& device) {
    return std::make_shared<WebCamTexture>(shared_, device);
}

void CameraService::between_frames() {
    const auto live = shared_->textures;
    for (WebCamTexture* t : live) t->poll();
}

// A feed still waiting for permission has no stream and does not count.
bool CameraService::any_playing() const {
    const auto& v = shared_->textures;
    return std::any_of(v.begin(), v.end(), [](const WebCamTexture* t) { return t->isPlaying(); });
}

// Waiting feeds are stopped as well, so a later permission answer does not start them.
void CameraService::stop_all() {
    for (WebCamTexture* t : shared_->textures) t->Stop();
}

namespace {

// A test pattern: colour bars and a ramp that drift sideways under a grid that stays put. The bars and ramp are
// precomputed twice as wide and copied row by row from a moving offset; the grid's columns are darkened after the
// copy. The drift is a fixed share of the width per frame (the whole width in 1280 frames), so however the picture
// is scaled and however fast the screen refreshes nothing flickers: a bar edge passes a point once in 160 frames,
// and each bar is darker than the one before it up to the single wrap back to white.
class SyntheticStream final : public CameraStream {
public:
    // A grid cell is a ninth of the height but at least 8 pixels: 80 for a height of 720, which
    // darkens rows 0, 1, 80, 81 and so on.
    SyntheticStream(const SyntheticCameraSetup& setup, std::shared_ptr<bool> plugged)
        : setup_(setup), plugged_(std::move(plugged)), cell_(std::max(8, setup.height / 9)) {
        const int w = setup_.width, h = setup_.height;
        pattern_.resize(static_cast<std::size_t>(w) * 2 * static_cast<std::size_t>(h) * 4);
        static constexpr std::uint8_t bars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                                    {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {40, 40, 40}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 2 * w; ++x) {
                // The right half repeats the left, so a window of w pixels starting anywhere in
                // the left half wraps without a seam.
                const int xx = x % w;
                // At a width of 1280 each bar is 160 pixels: column 159 gives 1272 / 1280 = 0 and
                // column 160 gives 1.
                const auto* bar = bars[std::min(7, xx * 8 / std::max(1, w))];
                const bool band = y > h * 3 / 4;  // a darker strip with a ramp, to see the drift
                std::uint8_t* px = &pattern_[(static_cast<std::size_t>(y) * 2 * w + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    int v = bar[c];
                    // Only green ramps, from 20 to 275, and the clamp below cuts that to 255; red
                    // and blue stay at 20.
                    if (band) v = xx * 255 / std::max(1, w - 1) * (c == 1 ? 1 : 0) + 20;
                    if (grid_row(y)) v = v / 3;
                    px[c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
                }
                px[3] = 255;
            }
    }

    Poll poll(Picture& out, std::string& error) override {
        if (!*plugged_) {
            error = "the camera was unplugged";
            return Poll::failed;
        }
        // The counter rises during warmup too. With a warmup of 2 the first two polls give nothing
        // and the third gives a frame.
        if (polls_++ < setup_.warmup) return Poll::nothing_new;
        const int w = setup_.width, h = setup_.height;
        out.width = w;
        out.height = h;
        out.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        // Multiplying before dividing keeps the drift on narrow pictures: at a width of 640 polls
        // 1, 2 and 3 give 0, 1 and 1. The remainder keeps shift below w, so the copied row ends
        // inside the doubled one.
        const auto shift = static_cast<std::size_t>((polls_ * static_cast<std::int64_t>(w) / 1280) % w);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = &out.rgba[static_cast<std::size_t>(y) * w * 4];
            std::memcpy(row, &pattern_[(static_cast<std::size_t>(y) * 2 * w + shift) * 4],
                        static_cast<std::size_t>(w) * 4);
            if (grid_row(y)) continue;  // already dark across
            // Darkened in the output, not in the pattern, so the columns stand still while the
            // bars move. The inner bound clips a line at the right edge.
            for (int x = 0; x < w; x += cell_)
                for (int k = x; k < std::min(w, x + 2); ++k)
                    for (int c = 0; c < 3; ++c) row[k * 4 + c] = static_cast<std::uint8_t>(row[k * 4 + c] / 3);
        }
        return Poll::frame;
    }

    int rotation() const override { return setup_.rotation; }

private:
    bool grid_row(int y) const { return y % cell_ < 2; }

    SyntheticCameraSetup setup_;
    std::shared_ptr<bool> plugged_;
    int cell_;
    std::vector<std::uint8_t> pattern_;
    std::int64_t polls_ = 0;
};

}  // namespace

// Each added device gets its own plugged flag, so adding a name again after unplug() does not
// revive the old streams.
void SyntheticCameras::add(const SyntheticCameraSetup& setup) { devices_.push_back({setup}); }

// Open streams hold the same flag and fail at their next poll, even though the device entry is
// erased here. With duplicate names only the first match goes.
bool SyntheticCameras::unplug(const std::string& name) {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.setup.name == name; });
    if (it == devices_.end()) return false;
    *it->plugged = false;
    devices_.erase(it);
    return true;
}

std::vector<CameraDeviceInfo> SyntheticCameras::devices() {
    std::vector<CameraDeviceInfo> out;
    for (const Device& d : devices_) out.push_back({d.setup.name, d.setup.front});
    return out;
}

std::unique_ptr<CameraStream> SyntheticCameras::open(const std::string& name, std::string& error) {
    for (const Device& d : devices_)
        if (d.setup.name == name) return std::make_unique<SyntheticStream>(d.setup, d.plugged);
    error = "no camera of that name";
    return nullptr;
}

// A missing backend or one of another type is replaced, which stops the running feeds. The
// reference stays valid until the backend is replaced again, since moving the pointer does not
// move the object.
SyntheticCameras& synthetic_cameras(CameraService& s) {
    if (auto* b = dynamic_cast<SyntheticCameras*>(s.backend())) return *b;
    auto b = std::make_unique<SyntheticCameras>();
    SyntheticCameras& ref = *b;
    s.set_backend(std::move(b));
    return ref;
}

}  // namespace platform
