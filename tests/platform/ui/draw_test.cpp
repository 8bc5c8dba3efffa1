/*
 * Checks the list of draw items that collect_ui makes from the world, and the image, picture and
 * text components that feed it. Elements are set up through the fixture, collected into a vector
 * and read back by index, so the order of the items is part of what is tested. The last test
 * covers how a text's alignment is read from JSON and written back.
 */
#include "platform/ui/ui_draw.h"
#include "ui_fixture.h"

namespace fireline_test {
namespace {

// Only the path and size are filled in: the path tells sprites apart and the size gives the aspect
// ratio.
std::shared_ptr<SpriteAsset> sprite(const char* path, int w, int h) {
    auto s = std::make_shared<SpriteAsset>();
    s->path = path;
    s->width = w;
    s->height = h;
    return s;
}

TEST_F(UiWorld, DrawItemsComeBackToFrontWithWhatTheRendererNeeds) {
    make(1280, 720);  // scale 2/3
    // The popup is created before the elements below yet has to come last, because sortingOrder
    // puts its canvas above the fixture's.
    GameObject* top = w->create_object("Top");
    top->add<Canvas>()->sortingOrder = 3;
    box("popup", {0, 0}, {300, 300}, top);

    GameObject* bar = element("bar", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {600, 30});
    // 600 units are 400 pixels at this scale, so the half-filled bar comes out 200 pixels wide.
    bar->get<Image>()->fillAmount = 0.5f;
    GameObject* icon = box("icon", {0, 0}, {300, 300});
    icon->get<Image>()->sprite = sprite("ui/icon", 200, 100);
    icon->get<Image>()->preserveAspect = true;
    auto* label = icon->add<Text>();
    label->text = "READY";
    label->fontSize = 30;
    label->alignment = TextAnchor::middleCenter;
    box("ghost", {0, 0}, {50, 50})->get<Image>()->color.a = 0;  // see-through: nothing to draw
    box("hidden", {0, 0}, {50, 50})->set_active(false);
    box("blank", {0, 0}, {50, 50})->add<Text>();  // an empty text draws nothing; its image does

    std::vector<UiDrawItem> items;
    collect_ui(*w, items);
    std::vector<std::string> order;
    // The icon object yields two items, its image and its text, so the suffix is needed to tell
    // them apart.
    for (const auto& it : items) order.push_back(it.object->name() + (it.kind == UiDrawKind::text ? ":text" : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"bar", "icon", "icon:text", "blank", "popup"}));

    const float s = 2.0f / 3.0f;
    const UiDrawItem& b = items[0];
    EXPECT_NEAR(b.rect.width(), 300 * s, 0.01f) << "half of the 600-unit bar";
    // The texture range is cut together with the rect; the full range on half the width would
    // squeeze the picture.
    EXPECT_FLOAT_EQ(b.uv_max.x, 0.5f);
    const UiDrawItem& i = items[1];
    EXPECT_EQ(i.sprite->path, "ui/icon");
    EXPECT_NEAR(i.rect.width(), 300 * s, 0.01f);
    EXPECT_NEAR(i.rect.height(), 150 * s, 0.01f) << "2:1 sprite kept 2:1 inside a square";
    EXPECT_NEAR(i.rect.center().y, 360, 0.01f);
    const UiDrawItem& t = items[2];
    EXPECT_EQ(t.text, "READY");
    EXPECT_NEAR(t.font_size, 30 * s, 0.01f);
    EXPECT_EQ(t.alignment, TextAnchor::middleCenter);
    EXPECT_EQ(items[4].canvas_order, 3);
}

TEST_F(UiWorld, RawImageShowsAPictureFromMemory) {
    auto* raw = box("banner", {0, 0}, {400, 100})->add<RawImage>();
    w->log().clear_memory();
    // 2 x 2 pixels at four bytes each need 16 bytes and only 3 are given. The good picture below
    // has 2 x 1 x 4 = 8.
    Picture bad{2, 2, std::vector<std::uint8_t>(3)};
    EXPECT_FALSE(raw->set_picture(bad));
    EXPECT_TRUE(logged("Canvas/banner: RawImage refused"));
    EXPECT_EQ(raw->picture(), nullptr);

    Picture p{2, 1, std::vector<std::uint8_t>(8, 255)};
    ASSERT_TRUE(raw->set_picture(p));
    const auto version = raw->picture_version();
    std::vector<UiDrawItem> items;
    collect_ui(*w, items);
    ASSERT_EQ(items.size(), 2u);  // the box's image, then the banner
    EXPECT_EQ(items[1].kind, UiDrawKind::picture);
    EXPECT_EQ(items[1].picture->width, 2);
    EXPECT_EQ(items[1].picture_version, version);

    raw->clear_picture();
    EXPECT_NE(raw->picture_version(), version) << "the renderer must see the change";
    // Emptied first so that index 1 belongs to the new list. The banner still yields an item
    // without its picture, now of the image kind.
    items.clear();
    collect_ui(*w, items);
    EXPECT_EQ(items[1].kind, UiDrawKind::image);
}

TEST_F(UiWorld, TextAlignmentReadsByNameOrNumber) {
    const json doc = json::parse(R"({"name": "Labels", "children": [
        {"name": "a", "components": [{"type": "Text", "alignment": "lowerRight", "text": "x"}]},
        {"name": "b", "components": [{"type": "Text", "alignment": 4}]},
        {"name": "c", "components": [{"type": "Text", "alignment": "centre", "fontSize": 22}]}]})");
    GameObject* root = w->build(doc, &canvas->object(), "labels");
    EXPECT_EQ(root->child("a")->get<Text>()->alignment, TextAnchor::lowerRight);
    EXPECT_EQ(root->child("b")->get<Text>()->alignment, TextAnchor::middleCenter);
    auto* c = root->child("c")->get<Text>();
    EXPECT_EQ(c->alignment, TextAnchor::upperLeft) << "a bad value leaves the default";
    EXPECT_EQ(c->fontSize, 22) << "and the rest loads";
    EXPECT_TRUE(logged("unknown alignment \"centre\""));
    // Writing gives the name, though a number is accepted when reading.
    EXPECT_EQ(FieldCodec<TextAnchor>::write(TextAnchor::lowerRight), "lowerRight");
}

}  // namespace
}  // namespace fireline_test
