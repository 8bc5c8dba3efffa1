/*
 * Draws a World through SDL frame by frame and can read the result back as a picture. render()
 * collects the draw list, prepares the batch with the clear colour and output size, draws the
 * world and then the UI over it, and leaves presenting to its caller. The batch points back into
 * the renderer and is set up anew for each frame. attach() also records the renderer in a service
 * of the world, which is where save_screenshot looks for it.
 */
#include "platform/backend/sdl/sdl_renderer.h"

#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/backend/sdl/sdl_draw_batch.h"
#include "platform/image/picture.h"
#include "platform/render/draw_list.h"
#include "platform/world.h"

namespace platform {

namespace {

// Which renderer a world's screenshots come from.
struct SdlScreen {
    SdlRenderer* renderer = nullptr;
};

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* target, SdlRendererOptions options)
    : target_(target), options_(std::move(options)), list_(std::make_unique<DrawList>()),
      batch_(std::make_unique<DrawBatch>()) {
    // The batch keeps plain pointers to this object and its opaque_ set, so the renderer must stay
    // at one address for its whole life.
    batch_->owner = this;
    batch_->target = target_;
    batch_->opaque = &opaque_;
    SDL_RendererInfo info{};
    batch_->software = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [path, e] : sprite_textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : pictures_) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : live_) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : scaled_) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : texts_) SDL_DestroyTexture(e.texture);
    if (disc_) SDL_DestroyTexture(disc_);
    for (auto& [key, e] : sized_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : tinted_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : warped_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    for (auto& [key, f] : fallback_fonts_)
        if (f) TTF_CloseFont(f);
    // Comes last, because fonts have to be closed while SDL_ttf is still running.
    if (ttf_ready_) TTF_Quit();
}

void SdlRenderer::attach(World& w) {
    w.set_renderer(this);
    w.service<SdlScreen>().renderer = this;
}

void SdlRenderer::detach(World& w) {
    w.set_renderer(nullptr);
    // Cleared only if it still names this renderer, so another one attached since keeps its
    // screenshots.
    if (w.service<SdlScreen>().renderer == this) w.service<SdlScreen>().renderer = nullptr;
}

bool SdlRenderer::output_size(int& w, int& h) const {
    return SDL_GetRendererOutputSize(target_, &w, &h) == 0 && w > 0 && h > 0;
}

void SdlRenderer::present() { SDL_RenderPresent(target_); }

void SdlRenderer::render(World& w) {
    // Counted even when the frame is skipped below for want of an output size.
    ++frame_;
    int ow = 0, oh = 0;
    if (!output_size(ow, oh)) return;
    SDL_RenderSetViewport(target_, nullptr);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);

    DrawList& list = *list_;
    collect_draw_list(w, static_cast<float>(ow), static_cast<float>(oh), list);
    DrawBatch& batch = *batch_;
    // Nothing is cleared here: the batch carries the clear as pending, together with its colour.
    batch.clear_pending = true;
    batch.clear_colour = to_sdl(list.clear);
    batch.failed = false;
    batch.out_w = static_cast<float>(ow);
    batch.out_h = static_cast<float>(oh);
    // Must run before any drawing, since it decides whether the batch may write to the frame's
    // pixels directly.
    find_frame_pixels(ow, oh);
    draw_world(w, batch);
    draw_ui(w, batch, static_cast<float>(ow), static_cast<float>(oh));
    batch.clear_unless_covered(false);
    batch.flush();
    // Draw now, inside the frame's render step, instead of when the frame is presented or read back.
    SDL_RenderFlush(target_);
    // The flag keeps a failure that returns every frame from filling the log.
    if (batch.failed && !geometry_reported_) {
        geometry_reported_ = true;
        w.log().error(std::string("renderer: SDL_RenderGeometry failed: ") + SDL_GetError());
    }
    // The caches hold a thousand entries in a busy scene: walking them every eighth frame is often enough.
    if (frame_ % 8 == 0) sweep_caches();
}

void SdlRenderer::find_frame_pixels(int out_w, int out_h) {
    DrawBatch& batch = *batch_;
    batch.direct = false;
    // With a render target set, drawing goes to a texture, and the window's surface would be the
    // wrong place to write.
    if (!batch.software || !options_.kept_copies || SDL_GetRenderTarget(target_)) return;
    SDL_Surface* s = frame_surface_;
    // A surface given to draw_into comes first. The window's is asked for every frame, because SDL
    // replaces it when the window is resized.
    if (!s)
        if (SDL_Window* window = SDL_RenderGetWindow(target_)) s = SDL_GetWindowSurface(window);
    if (!s || SDL_MUSTLOCK(s) || s->w != out_w || s->h != out_h || !s->pixels) return;
    const Uint32 format = s->format->format;
    // Both formats are 32 bits wide with red, green and blue in the same places; only ARGB8888 has
    // alpha, which frame_alpha records.
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return;
    batch.frame = {static_cast<std::uint8_t*>(s->pixels), s->pitch, s->w, s->h};
    batch.frame_alpha = format == SDL_PIXELFORMAT_ARGB8888;
    batch.direct = true;
}

void SdlRenderer::draw_world(World& w, DrawBatch& batch) {
    // A system's particles come one after another with one sprite: its texture is looked up once for them all.
    const void* particle_sprite = nullptr;
    SDL_Texture* particle_texture = nullptr;
    bool particle_looked_up = false;
    for (const WorldDrawItem& it : list_->world) {
        switch (it.kind) {
        case WorldDrawItem::Kind::plane: draw_plane(it, batch); break;
        case WorldDrawItem::Kind::sprite: {
            SDL_Texture* tex =
                it.sprite->picture ? picture_texture(it.sprite->picture, 0) : sprite_texture(w, it.sprite->path);
            // No texture means the sprite is left out of this frame.
            if (tex) batch.quad(tex, it.corners, it.uv, to_sdl(it.color));
            break;
        }
        case WorldDrawItem::Kind::particle: {
            // The flag is needed because null is also a valid key: a first particle without a
            // sprite would match the initial null and never fetch the disc. Sprites A, A, none,
            // none, A cost three lookups.
            if (!particle_looked_up || it.sprite.get() != particle_sprite) {
                particle_sprite = it.sprite.get();
                particle_texture = it.sprite ? sprite_texture(w, it.sprite->path) : disc_texture();
                particle_looked_up = true;
            }
            if (particle_texture) batch.quad(particle_texture, it.corners, kQuadUv, to_sdl(it.color), true);
            break;
        }
        }
    }
}

bool SdlRenderer::read_pixels(Picture& out) const {
    int w = 0, h = 0;
    if (!output_size(w, h)) return false;
    Picture p;
    p.width = w;
    p.height = h;
    // Four bytes a pixel, multiplied as size_t so that a large output cannot overflow int.
    p.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), w * 4) != 0) return false;
    // A frame is opaque whatever the window surface keeps in its alpha bits.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    // out is written only after the read has succeeded; on failure the caller's picture is
    // unchanged.
    out = std::move(p);
    return true;
}

// Reads the frame first and checks the target path next, so a refused path leaves no file written.
// Each failure logs its own reason.
bool save_screenshot(World& w, const std::filesystem::path& file) {
    SdlRenderer* r = w.service<SdlScreen>().renderer;
    if (!r) {
        w.log().error("screenshot: no SDL renderer is drawing this world");
        return false;
    }
    Picture p;
    if (!r->read_pixels(p)) {
        w.log().error(std::string("screenshot: the frame could not be read back: ") + SDL_GetError());
        return false;
    }
    if (std::string why; !picture_target_ok(file, &why)) {
        w.log().error("screenshot: " + why);
        return false;
    }
    if (!save_png(file, p)) {
        w.log().error("screenshot: could not write " + file.string());
        return false;
    }
    return true;
}

}  // namespace platform
