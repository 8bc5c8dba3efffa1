#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend/sdl/sdl_draw_batch.h"
#include "platform/background.h"
#include "platform/image/picture.h"
#include "platform/res/resources.h"
#include "platform/world.h"

// Textures: pictures and sprite files uploaded once, and the copies the software path draws from (sized, tinted,
// warped), let go when unused.
namespace platform {

namespace {

bool all_opaque(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// In software every blit from another pixel format converts each pixel as it goes: pictures are kept in the
// format the frame is drawn in.
Uint32 texture_format(bool software) { return software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32; }

bool picture_fits(const Picture& p) {
    return p.width > 0 && p.height > 0 &&
           p.rgba.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
}

}  // namespace

SDL_Texture* SdlRenderer::make_texture(int width, int height, const void* pixels, bool solid) {
    // In software, streaming: its pixels can then be read to draw it turned straight into the frame.
    SDL_Texture* t =
        SDL_CreateTexture(target_, texture_format(batch_->software),
                          batch_->software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, pixels, width * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (solid) opaque_.insert(t);
    // Without a GPU, filtering costs more than it shows: the software renderer turns and scales two to three
    // times faster sampling the nearest texel.
    SDL_SetTextureScaleMode(t, batch_->software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* SdlRenderer::upload(const Picture& p) {
    if (!picture_fits(p)) return nullptr;
    const Uint32 format = texture_format(batch_->software);
    const void* pixels = p.rgba.data();
    std::vector<std::uint8_t> converted;
    if (format != SDL_PIXELFORMAT_RGBA32) {
        converted.resize(p.rgba.size());
        if (SDL_ConvertPixels(p.width, p.height, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4, format,
                              converted.data(), p.width * 4) != 0)
            return nullptr;
        pixels = converted.data();
    }
    return make_texture(p.width, p.height, pixels, all_opaque(p.rgba));
}

// Runs on a worker thread: only the file and plain pixel work, nothing of the renderer's.
SdlRenderer::Decoded SdlRenderer::decode_for_texture(const std::filesystem::path& file, bool software) {
    Decoded d;
    d.error = load_picture_pixels(file, d.pixels);
    if (!d.error.empty()) return d;
    d.width = d.pixels.width, d.height = d.pixels.height;
    std::uint8_t* px = d.pixels.rgba.get();
    const std::size_t n = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 4;
    if (!px || n == 0) {
        d.error = "picture has no pixels";
        return d;
    }
    d.solid = true;
    for (std::size_t i = 3; i < n && d.solid; i += 4) d.solid = px[i] == 255;
    const Uint32 format = texture_format(software);
    if (format == SDL_PIXELFORMAT_RGBA32) return d;
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN && format == SDL_PIXELFORMAT_ARGB8888) {
        // Here ARGB8888 is RGBA with red and blue swapped.
        for (std::size_t i = 0; i < n; i += 4) std::swap(px[i], px[i + 2]);
    } else if (SDL_ConvertPixels(d.width, d.height, SDL_PIXELFORMAT_RGBA32, px, d.width * 4, format, px, d.width * 4) !=
               0) {
        d.error = SDL_GetError();
    }
    return d;
}

SDL_Texture* SdlRenderer::sprite_texture(World& w, const std::string& path) {
    if (auto it = sprite_textures_.find(path); it != sprite_textures_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    const auto keep = [&](SDL_Texture* t, int width, int height) {
        sprite_textures_.emplace(path, SpriteEntry{t, static_cast<std::size_t>(width) * height * 4, frame_});
    };
    if (auto it = decoding_.find(path); it != decoding_.end()) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
        Decoded d = it->second.get();
        decoding_.erase(it);
        SDL_Texture* tex = nullptr;
        if (!d.error.empty()) w.log().error("renderer: sprite " + path + ": " + d.error);
        else if (!(tex = make_texture(d.width, d.height, d.pixels.rgba.get(), d.solid)))
            w.log().error("renderer: sprite " + path + " could not become a texture: " + SDL_GetError());
        keep(tex, d.width, d.height);
        return nullptr;  // drawn from the next frame on: its scaled copy is not made on top of the upload
    }
    SDL_Texture* tex = nullptr;
    auto file = w.resources().find(path, {".png"});
    // One let go before comes back as it was: in the frame that draws it, not a few frames late.
    if (file && options_.background_decode_bytes > 0 && !let_go_.count(path)) {
        std::error_code ec;
        if (const auto bytes = std::filesystem::file_size(*file, ec);
            !ec && bytes >= options_.background_decode_bytes) {
            if constexpr (kBackgroundThreads) {
                decoding_.emplace(
                    path, background_->run([f = *file, sw = batch_->software] { return decode_for_texture(f, sw); }));
                return nullptr;
            } else if (frame_ <= 1) {
                return nullptr;  // without threads the first frame still shows at once; the next decodes it
            }
        }
    }
    int width = 0, height = 0;
    if (!file) {
        w.log().error("renderer: no picture for sprite " + path);
    } else if (auto r = load_picture_file(*file); !r.picture) {
        w.log().error("renderer: sprite " + path + ": " + r.error);
    } else if (width = r.picture->width, height = r.picture->height; !(tex = upload(*r.picture))) {
        w.log().error("renderer: sprite " + path + " could not become a texture: " + SDL_GetError());
    }
    keep(tex, width, height);
    return tex;
}

SDL_Texture* SdlRenderer::picture_texture(const std::shared_ptr<const Picture>& p, std::uint64_t version) {
    auto it = pictures_.find(p.get());
    if (it != pictures_.end()) {
        if (it->second.picture.lock() == p && it->second.version == version) return it->second.texture;
        drop(it->second.texture);
        pictures_.erase(it);
    }
    SDL_Texture* tex = upload(*p);
    if (tex) pictures_[p.get()] = {p, version, tex};
    return tex;
}

namespace {

// A new w x h streaming texture of the software renderer whose pixels `fill` writes from `from`'s; null when it
// cannot be made or filled.
template <class Fill>
SDL_Texture* streaming_copy(SDL_Renderer* target, SDL_Texture* from, int w, int h, Fill fill) {
    SDL_Texture* out = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!out) return nullptr;
    void *in_px = nullptr, *out_px = nullptr;
    int in_pitch = 0, out_pitch = 0, fw = 0, fh = 0;
    bool ok = SDL_QueryTexture(from, nullptr, nullptr, &fw, &fh) == 0 &&
              SDL_LockTexture(from, nullptr, &in_px, &in_pitch) == 0;
    if (ok) {
        ok = SDL_LockTexture(out, nullptr, &out_px, &out_pitch) == 0;
        if (ok) {
            ok = fill(Pixels32{static_cast<std::uint8_t*>(in_px), in_pitch, fw, fh},
                      Pixels32{static_cast<std::uint8_t*>(out_px), out_pitch, w, h});
            SDL_UnlockTexture(out);
        }
        SDL_UnlockTexture(from);
    }
    if (!ok) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureScaleMode(out, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    return out;
}

// Lets go of every copy a cache made from `from` (the first part of its key), freeing its texture first.
template <class Cache, class Release>
void drop_made_from(Cache& cache, SDL_Texture* from, Release release) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (std::get<0>(it->first) == from) {
            release(it->second);
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void SdlRenderer::drop_tinted(SDL_Texture* sized) {
    drop_made_from(tinted_, sized, [](const SizedEntry&) {});
}

void SdlRenderer::drop(SDL_Texture* t) {
    opaque_.erase(t);
    // Its copies go with it: a new texture may come at the same address.
    drop_made_from(sized_, t, [this](const SizedEntry& e) {
        drop_tinted(e.texture);
        opaque_.erase(e.texture);
    });
    drop_made_from(warped_, t, [](const SizedEntry&) {});
    std::erase_if(warp_sightings_, [t](const auto& e) { return std::get<0>(e.first) == t; });
    SDL_DestroyTexture(t);
}

SDL_Texture* SdlRenderer::sized(SDL_Texture* t, int w, int h) {
    const auto key = std::make_tuple(t, w, h);
    if (auto it = sized_.find(key); it != sized_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    // Scaled by the renderer itself, unblended and untinted: the same texels its scaled blend would pick.
    SizedEntry& e = sized_[key];
    e.last_used = frame_;
    e.texture = made_from(t, w, h, SDL_Color{255, 255, 255, 255});
    return e.texture;
}

SDL_Texture* SdlRenderer::warped(SDL_Texture* t, const Warp& shape, const SkewedQuad& q) {
    const auto key = std::make_tuple(t, shape.key);
    if (auto it = warped_.find(key); it != warped_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    if (warped_.size() >= kWarpCopies) return nullptr;
    SizedEntry& e = warped_[key];
    e.last_used = frame_;
    const int w = q.copy.w, h = q.copy.h;
    // In software, filled by us from the texture's own pixels into a streaming copy, blended then straight into
    // the frame.
    if (batch_->direct_source(t)) {
        e.texture = streaming_copy(target_, t, w, h, [&](const Pixels32& from, const Pixels32& to) {
            return fill_skewed(to, from, q, batch_->scratch);
        });
        return e.texture;
    }
    Uint32 format = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* out = SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    // Unblended and untinted into a clear copy: the fill's fast path, the same texels the blended fill picks.
    SDL_GetTextureBlendMode(t, &blend);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_Texture* before = SDL_GetRenderTarget(target_);
    bool ok = SDL_SetRenderTarget(target_, out) == 0 && SDL_SetRenderDrawColor(target_, 0, 0, 0, 0) == 0 &&
              SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE) == 0 && SDL_RenderClear(target_) == 0 &&
              SDL_RenderGeometry(target_, t, shape.corners.data(), 6, nullptr, 0) == 0;
    SDL_RenderFlush(target_);
    ok = SDL_SetRenderTarget(target_, before) == 0 && ok;
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(t, blend);
    if (!ok) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    e.texture = out;
    return out;
}

SDL_Texture* SdlRenderer::tinted(SDL_Texture* sized, SDL_Color c) {
    const std::uint32_t colour = static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
                                 static_cast<std::uint32_t>(c.b) << 8 | c.a;
    const auto key = std::make_tuple(sized, colour);
    if (auto it = tinted_.find(key); it != tinted_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    int w = 0, h = 0;
    if (SDL_QueryTexture(sized, nullptr, nullptr, &w, &h) != 0) return nullptr;
    SizedEntry& e = tinted_[key];
    e.last_used = frame_;
    e.texture = made_from(sized, w, h, c);
    return e.texture;
}

// A new w x h texture holding `from` copied over it unblended with the colour as its tint and fade.
SDL_Texture* SdlRenderer::made_from(SDL_Texture* from, int w, int h, SDL_Color mod) {
    // In software, made by us from the texture's own pixels (the texels SDL would pick) into a streaming copy,
    // whose pixels can then be blended straight into the frame.
    if (batch_->direct_source(from))
        return streaming_copy(target_, from, w, h, [&](const Pixels32& in, const Pixels32& to) {
            copy_scaled(in, to, mod, batch_->scratch);
            return true;
        });
    batch_->flush();
    Uint32 format = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    if (SDL_QueryTexture(from, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* out = SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    SDL_GetTextureScaleMode(from, &mode);
    SDL_GetTextureBlendMode(from, &blend);
    SDL_GetTextureColorMod(from, &r, &g, &b);
    SDL_GetTextureAlphaMod(from, &a);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(from, mod.a);
    SDL_Texture* before = SDL_GetRenderTarget(target_);
    bool ok = SDL_SetRenderTarget(target_, out) == 0 && SDL_RenderCopy(target_, from, nullptr, nullptr) == 0;
    SDL_RenderFlush(target_);
    ok = SDL_SetRenderTarget(target_, before) == 0 && ok;
    SDL_SetTextureBlendMode(from, blend);
    SDL_SetTextureColorMod(from, r, g, b);
    SDL_SetTextureAlphaMod(from, a);
    if (!ok) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureScaleMode(out, mode);
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    return out;
}

SDL_Texture* SdlRenderer::disc_texture() {
    if (disc_) return disc_;
    // A white disc fading to its rim: smoke and sparks without a sprite of their own.
    constexpr int n = 64;
    Picture pic;
    pic.width = pic.height = n;
    pic.rgba.resize(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                        dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            const float d = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            std::uint8_t* px = &pic.rgba[static_cast<std::size_t>(y * n + x) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(std::lround(d * d * (3 - 2 * d) * 255));
        }
    disc_ = upload(pic);
    return disc_;
}

namespace {

// Lets go of every entry the rule says is done with (release frees its texture first).
template <class Cache, class Done, class Release>
void sweep(Cache& cache, Done done, Release release) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (done(it->second)) {
            release(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void SdlRenderer::sweep_caches() {
    const auto unused = [this](const auto& e) {
        return frame_ - e.last_used > static_cast<std::uint64_t>(std::max(1, options_.text_cache_frames));
    };
    const auto gone = [](const auto& e) { return e.source.expired(); };
    const auto dropped = [this](const auto& e) {
        if (e.texture) drop(e.texture);
    };
    const auto destroyed = [](const auto& e) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    };
    sweep(texts_, unused, dropped);
    for (auto it = sprite_textures_.begin(); it != sprite_textures_.end();) {
        const SpriteEntry& e = it->second;
        if (e.texture && e.bytes >= options_.let_go_bytes && frame_ - e.last_used > kLetGoFrames) {
            drop(e.texture);
            let_go_.insert(it->first);
            it = sprite_textures_.erase(it);
        } else {
            ++it;
        }
    }
    sweep(fits_, unused, [](const auto&) {});
    // Copies are quick to make again: half a second unused and they go (a growing puff of smoke leaves a size
    // behind every few frames).
    const auto stale = [this](const auto& e) { return frame_ - e.last_used > 30; };
    sweep(sized_, stale, [&](const auto& e) {
        drop_tinted(e.texture);
        opaque_.erase(e.texture);
        destroyed(e);
    });
    // A fading puff of smoke wants a new tinted copy every few frames and never an old one again.
    sweep(
        tinted_, [this](const auto& e) { return frame_ - e.last_used > 16; }, destroyed);
    sweep(warped_, stale, destroyed);
    std::erase_if(warp_sightings_, [this](const auto& e) { return frame_ - e.second > 30; });
    // Camera textures go with the feed they showed.
    sweep(scaled_, gone, dropped);
    sweep(live_, gone, dropped);
    sweep(
        pictures_, [](const auto& e) { return e.picture.expired(); }, [this](const auto& e) { drop(e.texture); });
}

}  // namespace platform
