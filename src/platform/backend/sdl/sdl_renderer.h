#pragma once
// Draws a world's draw list (platform/render/draw_list.h) on an SDL_Renderer: the camera's clear colour, sprites,
// particles and camera planes in sorting order, then the UI.
//
// The renderer borrows the SDL_Renderer (the window or a test owns it) and owns every texture it makes, so it must
// go before the SDL_Renderer does. render() leaves the frame in the back buffer: the owner presents it, which lets
// save_screenshot() read the finished frame first.

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "platform/background.h"
#include "platform/image/picture.h"
#include "platform/math.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_fit.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Color;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

class World;
class Texture;
struct Picture;
struct SkewedQuad;
struct UiDrawItem;
struct WorldDrawItem;
struct DrawList;

// The metrics the renderer fits texts with, from the interface font it would draw with (the bundled one in
// asset_dir, else the system's): tests hold layouts to them.
std::unique_ptr<TextMeasure> font_measure(const std::filesystem::path& asset_dir);

struct SdlRendererOptions {
    // The interface font; empty: the one bundled in the asset folder, else the system's (platform/backend/sdl/fonts.h).
    std::filesystem::path font_file;
    // Text textures unused for this many frames are let go (counters would otherwise pile up strings).
    int text_cache_frames = 120;
    // Pictures whose files are this big or bigger are decoded on a worker thread, and frames are drawn without
    // them until they are ready (0: every picture is decoded in the frame that first draws it, as screenshots
    // need). A window shows at once and its frames keep their pace while the full-screen backdrops decode. The
    // browser build has no threads: it leaves them out of the first frame only and decodes them in the next.
    std::uintmax_t background_decode_bytes = 0;
    // A sprite's picture this big or bigger (bytes in memory) that no frame has drawn for a second is let go: a
    // menu's backdrop while the gun view shows. Drawn again, it is decoded again in the frame that draws it.
    std::size_t let_go_bytes = std::size_t{1} << 20;
    // In software, turned quads are drawn straight into the frame, and the others from copies made once: at their
    // drawn size, with a smoke puff's tint baked in, or a skewed quad filled. False: SDL turns, scales, tints and
    // fills every one every time (tests compare).
    bool kept_copies = true;
};

class SdlRenderer final : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* target, SdlRendererOptions options = {});
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Makes this the world's renderer and the one save_screenshot() reads; detach before either goes away.
    void attach(World& w);
    void detach(World& w);

    void render(World& world) override;
    void present();
    // The surface a software renderer was made over (SDL_CreateSoftwareRenderer): turned quads are then drawn
    // straight into its pixels. A window's software renderer needs no telling: it draws into the window's surface.
    void draw_into(SDL_Surface* frame) { frame_surface_ = frame; }

    SDL_Renderer* target() const { return target_; }
    // The output in pixels (the drawable size of a high-DPI window).
    bool output_size(int& w, int& h) const;
    // The last frame's pixels, rows top to bottom.
    bool read_pixels(Picture& out) const;

    // What the caches hold (tests check that textures are shared, benchmarks that nothing piles up).
    std::size_t sprite_texture_count() const { return sprite_textures_.size(); }
    std::size_t text_texture_count() const { return texts_.size(); }
    std::size_t tinted_copy_count() const { return tinted_.size(); }
    // Camera frames written to a texture so far (once per new frame, never per drawn frame).
    std::uint64_t live_uploads() const { return live_uploads_; }
    // The font the interface is drawn with (empty until the first text, or when none opened).
    const std::filesystem::path& ui_font() const { return font_path_; }

private:
    struct DrawBatch;
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t last_used = 0;
    };
    struct PictureEntry {
        std::weak_ptr<const Picture> picture;
        std::uint64_t version = 0;
        SDL_Texture* texture = nullptr;
    };

    // Live textures (camera feeds): one streaming texture each, written again only when a new frame arrived.
    struct LiveEntry {
        std::weak_ptr<const Texture> source;
        std::uint64_t version = 0;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    // The software renderer's way with an upright plane: each new frame is scaled once, by us, into a texture the
    // size of the plane's part of the screen, which then costs a plain copy to draw.
    struct ScaledLive {
        std::weak_ptr<const Texture> source;
        std::uint64_t version = 0;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::array<float, 8> mapping{};  // the screen rectangle and texture rectangle it was made for
    };
    SDL_Texture* live_texture(const std::shared_ptr<Texture>& t);
    std::uint32_t native_format() const;
    bool draw_plane_scaled(const WorldDrawItem& plane, DrawBatch& batch, std::array<Vec2, 4> quad,
                           std::array<Vec2, 4> uv);
    void draw_plane(const WorldDrawItem& plane, DrawBatch& batch);
    SDL_Texture* sprite_texture(World& w, const std::string& path);
    SDL_Texture* picture_texture(const std::shared_ptr<const Picture>& p, std::uint64_t version);
    SDL_Texture* disc_texture();
    // In software: the texture scaled once to w x h pixels, so drawing it at that size is a plain blit.
    SDL_Texture* sized(SDL_Texture* t, int w, int h);
    // A sized copy with a tint and fade baked in, drawn then as a plain blend.
    SDL_Texture* tinted(SDL_Texture* sized, SDL_Color c);
    SDL_Texture* made_from(SDL_Texture* from, int w, int h, SDL_Color mod);
    // In software: a skewed quad filled once from its whole-pixel corners (see DrawBatch::warped_copy).
    static constexpr std::uint64_t kLetGoFrames = 60;  // a second unused and a big sprite picture goes
    static constexpr int kWarpSide = 512;             // pixels; bigger quads are filled each time
    static constexpr std::size_t kWarpCopies = 4096;  // past this, new shapes are filled each time
    using WarpKey = std::array<int, 24>;              // the two triangles' corners and texels in SDL's whole pixels
    struct Warp;
    SDL_Texture* warped(SDL_Texture* t, const Warp& shape, const SkewedQuad& quad);
    SDL_Texture* upload(const Picture& p);
    // A texture from pixels already in the format the frame is drawn in.
    SDL_Texture* make_texture(int width, int height, const void* pixels, bool solid);
    struct Decoded {
        int width = 0, height = 0;
        PixelBuffer pixels;  // the decoder's own buffer, turned into the texture's format in place
        bool solid = false;
        std::string error;
    };
    static Decoded decode_for_texture(const std::filesystem::path& file, bool software);
    void drop(SDL_Texture* t);
    void drop_tinted(SDL_Texture* sized);
    TTF_Font* font(World& w, int pixel_size);
    // A system font for text with characters the interface font lacks; null: draw it with the interface font.
    TTF_Font* fallback_font(World& w, TTF_Font* primary, const std::string& text, int pixel_size);
    const TextEntry* text_texture(World& w, const std::string& text, int pixel_size, int wrap_width, int align);
    struct FitEntry {
        FittedText fit;
        std::string joined;  // the fit's lines as one text, made once
        std::uint64_t last_used = 0;
    };
    // The text fitted to its box with the renderer's font, kept while it is drawn.
    const FitEntry& fitted(World& w, const std::string& text, int px, int least_px, int box_w, int box_h);
    void draw_world(World& w, DrawBatch& batch);
    void draw_ui(World& w, DrawBatch& batch, float out_w, float out_h);
    void draw_text(World& w, DrawBatch& batch, const UiDrawItem& it, float sx, float sy, float out_h);
    void sweep_caches();

    // The frame's own pixels for this frame, when they can be drawn into directly.
    void find_frame_pixels(int out_w, int out_h);

    SDL_Renderer* target_;
    SdlRendererOptions options_;
    SDL_Surface* frame_surface_ = nullptr;
    struct SpriteEntry {
        SDL_Texture* texture = nullptr;  // null: failed once, not retried
        std::size_t bytes = 0;
        std::uint64_t last_used = 0;
    };
    std::map<std::string, SpriteEntry, std::less<>> sprite_textures_;
    std::set<std::string, std::less<>> let_go_;  // big pictures let go once: decoded in the frame if drawn again
    std::map<std::string, std::future<Decoded>, std::less<>> decoding_;  // on a worker thread
    std::map<const Picture*, PictureEntry> pictures_;
    std::map<const Texture*, LiveEntry> live_;
    std::map<const void*, ScaledLive> scaled_;  // by plane
    std::unordered_set<SDL_Texture*> opaque_;   // uploaded pictures without a transparent pixel
    std::map<std::tuple<std::string, int, int, int>, TextEntry> texts_;     // text, size, wrap width, alignment
    std::map<std::tuple<std::string, int, int, int, int>, FitEntry> fits_;  // text, size, least size, box
    std::map<int, TTF_Font*> fonts_;
    std::filesystem::path font_path_;
    std::map<std::tuple<std::string, int>, TTF_Font*> fallback_fonts_;  // file, size
    std::map<std::u32string, std::string> fallback_files_;  // missing characters -> file ("": none has them)
    struct SizedEntry {
        SDL_Texture* texture = nullptr;  // null: could not be made, drawn scaled instead
        std::uint64_t last_used = 0;
    };
    std::map<std::tuple<SDL_Texture*, int, int>, SizedEntry> sized_;
    std::map<std::tuple<SDL_Texture*, std::uint32_t>, SizedEntry> tinted_;  // sized copy, colour
    std::map<std::tuple<SDL_Texture*, WarpKey>, SizedEntry> warped_;
    // Skewed shapes drawn straight into the frame once: a shape that comes again gets its copy (a belt at rest),
    // one that never does (a belt on the move) takes no memory.
    std::map<std::tuple<SDL_Texture*, WarpKey>, std::uint64_t> warp_sightings_;
    std::unique_ptr<DrawList> list_;  // kept: its storage serves every frame
    std::unique_ptr<DrawBatch> batch_;
    SDL_Texture* disc_ = nullptr;
    bool geometry_reported_ = false;
    bool ttf_ready_ = false;
    bool font_failed_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t live_uploads_ = 0;
    // Last: it goes first, finishing the decode under way before the maps it would report to.
    std::unique_ptr<Background> background_ = std::make_unique<Background>();
};

// Writes what the world's SDL renderer last drew as a PNG; false (with a logged error) when the world has none or
// the pixels cannot be read or written.
bool save_screenshot(World& w, const std::filesystem::path& file);

}  // namespace platform
