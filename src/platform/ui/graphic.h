#pragma once
// Things a canvas draws: sprites, in-memory pictures and text. Each may take the pointer (raycastTarget).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/image/picture.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/res/assets.h"
#include "platform/ui/ui_draw.h"

namespace platform {

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    // Graphics that override these call them too: drawing and the pointer go by shown().
    void on_enable() override { shown_ = true; }
    void on_disable() override { shown_ = false; }

    // Enabled, on an active object and not destroyed.
    bool shown() const { return shown_; }
    bool takes_pointer() const { return shown_ && raycastTarget; }

    // Adds this graphic's draw items for its frame.
    virtual void draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const = 0;

protected:
    UiDrawItem item(UiDrawKind kind, const UiFrame& frame, const UiRect& local) const;

private:
    bool shown_ = false;
};

class Image : public Graphic {
public:
    SpriteRef sprite;
    // Keeps the sprite's proportions, centred in the rect, instead of stretching it.
    bool preserveAspect = false;
    // 0..1 of the rect shown from the left: health and progress bars.
    float fillAmount = 1;

    static void describe(Describe<Image>& d);
    void snapshot(nlohmann::json& out) const override;
    void draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const override;

    void set_sprite(SpriteRef s) { sprite = std::move(s); }
    void set_fill_amount(float f);
    // The part of the local rect the picture covers after aspect and fill.
    UiRect drawn_rect(const UiRect& rect) const;
};

class RawImage : public Graphic {
public:
    // A picture resource by path; a picture set from memory takes its place.
    SpriteRef texture;

    static void describe(Describe<RawImage>& d);
    void snapshot(nlohmann::json& out) const override;
    void draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const override;

    // Pixels from code (a downloaded banner). An empty or malformed picture is refused: false, and the old one stays.
    bool set_picture(Picture p);
    bool set_picture(std::shared_ptr<const Picture> p);
    void clear_picture();
    const std::shared_ptr<const Picture>& picture() const { return picture_; }
    std::uint64_t picture_version() const { return picture_version_; }

private:
    std::shared_ptr<const Picture> picture_;
    std::uint64_t picture_version_ = 0;
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::upperLeft;
    // A text too long for its box is drawn smaller, down to minFontPixels screen pixels, then wrapped and cut
    // (platform/ui/text_fit.h), so it never spills out; bestFit false draws it at its size, wrapped at the box.
    bool bestFit = true;
    float minFontPixels = 10;

    Text() {
        raycastTarget = false;
        color = {0.196f, 0.196f, 0.196f, 1};
    }

    static void describe(Describe<Text>& d);
    void snapshot(nlohmann::json& out) const override;
    void draw(const UiFrame& frame, std::vector<UiDrawItem>& out) const override;

    void set_text(std::string t) { text = std::move(t); }
};

const char* to_string(TextAnchor a);

// Content names the alignment ("middleCenter") or gives its number 0..8, upper left to lower right.
template <>
struct FieldCodec<TextAnchor> {
    static void read(const json& j, TextAnchor& v, FieldContext&);
    static json write(const TextAnchor& v) { return to_string(v); }
};

}  // namespace platform
