/*
 * Turns sprites, in-memory pictures and labels into draw items for a canvas, and names their
 * fields for content. Each draw() lets Graphic::item fill in the geometry and colour, adds what
 * its own kind needs and appends the result to the caller's list. An image filled to zero and an
 * empty text append nothing. None of the draw() methods looks at shown(), so that check belongs to
 * whoever calls them.
 */
#include "platform/ui/graphic.h"

#include "platform/anim/animated_property.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace platform {

namespace {

// The members are inherited, so &T::color has type Color Graphic::*; the casts make them pointers
// to members of T, the class being described.
template <class T>
void graphic_fields(Describe<T>& d) {
    d.field("color", static_cast<Color T::*>(&T::color));
    d.field("raycastTarget", static_cast<bool T::*>(&T::raycastTarget));
}

json sprite_json(const SpriteRef& s) { return s ? json(s->path) : json(nullptr); }

// Indexed by the TextAnchor value in both directions, so the order here must match the enum:
// reordering one alone would silently change alignments.
constexpr const char* kAnchorNames[] = {"upperLeft",   "upperCenter", "upperRight",  "middleLeft", "middleCenter",
                                        "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};

}  // namespace

UiDrawItem Graphic::item(UiDrawKind kind, const UiFrame& frame, const UiRect& local) const {
    UiDrawItem it;
    it.kind = kind;
    // A bare pointer: the item must not be used after its object is gone.
    it.object = &object();
    it.corners = frame.corners_of(local);
    // The corners keep any rotation, while rect is the upright box around them. The copied frame
    // swaps in the local rect, which may be smaller than the element's own.
    UiFrame bounds = frame;
    bounds.rect = local;
    it.rect = bounds.screen_rect();
    it.color = color;
    return it;
}

// ---------------------------------------------------------------- Image

void Image::describe(Describe<Image>& d) {
    d.field("sprite", &Image::sprite);
    graphic_fields(d);
    d.field("preserveAspect", &Image::preserveAspect);
    d.field("fillAmount", &Image::fillAmount);
}
FIRELINE_COMPONENT(Image)

void Image::snapshot(nlohmann::json& out) const {
    out["image"] = {{"sprite", sprite_json(sprite)}, {"color", FieldCodec<Color>::write(color)}};
}

// NaN or infinity leaves the old amount in place; 1.5 becomes 1.
void Image::set_fill_amount(float f) { fillAmount = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : fillAmount; }

// Aspect comes first, so the fill cuts the fitted picture and not the whole box. A 200x100 sprite
// in a 100x100 rect has want = 2, so the height shrinks to 50, centred; fillAmount 0.5 then keeps
// the left 50 units of the width.
UiRect Image::drawn_rect(const UiRect& rect) const {
    UiRect r = rect;
    if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.width() > 0 && r.height() > 0) {
        const float want = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        const Vec2 c = r.center();
        Vec2 half = r.size() * 0.5f;
        if (r.width() / r.height() > want) half.x = half.y * want;
        else half.y = half.x / want;
        r = {c - half, c + half};
    }
    // The field is public and also read from content, so it can bypass set_fill_amount and is
    // clamped again here. A non-finite value counts as full.
    const float fill = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    r.max.x = r.min.x + r.width() * fill;
    return r;
}

void Image::draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const {
    const float fill = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0) return;
    const bool in_memory = sprite && sprite->picture;
    UiDrawItem it = item(in_memory ? UiDrawKind::picture : UiDrawKind::image, frame, drawn_rect(frame.rect));
    it.sprite = sprite;
    if (in_memory) it.picture = sprite->picture;
    // The rect was narrowed by this same fraction, so the picture is cut off at the right instead
    // of squeezed.
    it.uv_max.x = fill;
    out.push_back(std::move(it));
}

// ---------------------------------------------------------------- RawImage

void RawImage::describe(Describe<RawImage>& d) {
    d.field("texture", &RawImage::texture);
    graphic_fields(d);
}
FIRELINE_COMPONENT(RawImage)

void RawImage::snapshot(nlohmann::json& out) const {
    // Only the picture's width and height are written, not its pixels.
    json pic = picture_ ? json::array({picture_->width, picture_->height}) : json(nullptr);
    out["rawImage"] = {{"texture", sprite_json(texture)}, {"picture", pic}, {"color", FieldCodec<Color>::write(color)}};
}

bool RawImage::set_picture(Picture p) { return set_picture(std::make_shared<const Picture>(std::move(p))); }

bool RawImage::set_picture(std::shared_ptr<const Picture> p) {
    // Four rgba entries per pixel: a 2x3 picture must have exactly 24. Casting before multiplying
    // keeps the product in size_t.
    const bool ok = p && p->width > 0 && p->height > 0 &&
                    p->rgba.size() == static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height) * 4;
    if (!ok) {
        world().log().error(object().path() + ": RawImage refused a picture with no pixels or a wrong pixel count");
        return false;
    }
    picture_ = std::move(p);
    // Goes up on each accepted picture and on each real clear, and travels in the draw item, so a
    // change shows without comparing pixels.
    ++picture_version_;
    return true;
}

void RawImage::clear_picture() {
    if (!picture_) return;
    picture_.reset();
    ++picture_version_;
}

void RawImage::draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const {
    // A picture set from memory wins over the texture; after clear_picture() the texture is drawn
    // again.
    UiDrawItem it = item(picture_ ? UiDrawKind::picture : UiDrawKind::image, frame, frame.rect);
    if (picture_) {
        it.picture = picture_;
        it.picture_version = picture_version_;
    } else {
        it.sprite = texture;
    }
    out.push_back(std::move(it));
}

// ---------------------------------------------------------------- Text

void Text::describe(Describe<Text>& d) {
    d.field("text", &Text::text);
    d.field("fontSize", &Text::fontSize);
    d.field("alignment", &Text::alignment);
    d.field("bestFit", &Text::bestFit);
    d.field("minFontPixels", &Text::minFontPixels);
    graphic_fields(d);
}
FIRELINE_COMPONENT(Text)

void Text::snapshot(nlohmann::json& out) const { out["text"] = text; }

void Text::draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const {
    if (text.empty()) return;
    UiDrawItem it = item(UiDrawKind::text, frame, frame.rect);
    it.text = text;
    // fontSize is in local units and the item wants screen pixels: size 14 under a y scale of 2
    // gives 28.
    it.font_size = static_cast<float>(fontSize) * frame.y_scale();
    it.alignment = alignment;
    // Already in screen pixels, so it isn't scaled. Values below 1 become 1 and non-finite ones
    // 10; without bestFit the item keeps its default.
    if (bestFit) it.min_font_size = std::isfinite(minFontPixels) ? std::max(1.0f, minFontPixels) : 10.0f;
    out.push_back(std::move(it));
}

const char* to_string(TextAnchor a) {
    // A negative value turns into a huge unsigned one, so the single comparison below catches both
    // ends.
    const auto i = static_cast<std::size_t>(a);
    return i < std::size(kAnchorNames) ? kAnchorNames[i] : "upperLeft";
}

// Takes 4 or "middleCenter" for the same anchor. Names must match exactly, a number such as 4.0 is
// refused because it isn't an integer, and v is untouched when this throws.
void FieldCodec<TextAnchor>::read(const json& j, TextAnchor& v, FieldContext&) {
    if (j.is_number_integer()) {
        const auto i = j.get<long long>();
        if (i < 0 || i >= static_cast<long long>(std::size(kAnchorNames)))
            throw FieldError("alignment number must be 0..8, got " + j.dump());
        v = static_cast<TextAnchor>(i);
        return;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (std::size_t i = 0; i < std::size(kAnchorNames); ++i)
            if (s == kAnchorNames[i]) {
                v = static_cast<TextAnchor>(i);
                return;
            }
    }
    throw FieldError("unknown alignment " + j.dump() + " (upperLeft, upperCenter, ... middleCenter, ... lowerRight)");
}

}  // namespace platform

namespace platform {
namespace {
// Colour curves of clips reach UI graphics too (fades of buttons, panels, labels).
const bool graphic_colours_animate = (add_color_target<Graphic>(), true);
}  // namespace
}  // namespace platform
