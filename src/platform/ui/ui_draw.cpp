#include "platform/ui/ui_draw.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace platform {

namespace {

void find_canvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.active_self()) return;
    if (Canvas* c = o.get<Canvas>()) {
        // A hidden canvas hides everything under it, nested canvases too.
        if (c->shown()) out.push_back(c);
        return;
    }
    for (std::size_t i = 0; i < o.child_count(); ++i) find_canvases(*o.child_at(i), out);
}

void walk(GameObject& o, const UiFrame& frame, const Canvas& canvas,
          const std::function<void(GameObject&, const UiFrame&, const Canvas&)>& visit) {
    visit(o, frame, canvas);
    for (std::size_t i = 0; i < o.child_count(); ++i) {
        GameObject& ch = *o.child_at(i);
        if (ch.active_self()) walk(ch, ui_child_frame(frame, ch), canvas, visit);
    }
}

}  // namespace

void ui_walk(World& w, const std::function<void(GameObject&, const UiFrame&, const Canvas&)>& visit) {
    std::vector<Canvas*> canvases;
    for (const auto& s : w.scenes())
        for (std::size_t i = 0; i < s->root_count(); ++i) find_canvases(*s->root_at(i), canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) walk(c->object(), c->root_frame(), *c, visit);
}

void collect_ui(World& w, std::vector<UiDrawItem>& out) {
    ui_walk(w, [&](GameObject& o, const UiFrame& frame, const Canvas& canvas) {
        for (const auto& comp : o.components()) {
            const auto* g = dynamic_cast<const Graphic*>(comp.get());
            if (!g || !g->shown() || !(g->color.a > 0)) continue;
            const std::size_t first = out.size();
            g->draw(frame, out);
            for (std::size_t i = first; i < out.size(); ++i) out[i].canvas_order = canvas.sortingOrder;
        }
    });
}

Graphic* ui_raycast(World& w, Vec2 screen) {
    // Walk in draw order and keep the last hit: what is drawn last is on top.
    Graphic* hit = nullptr;
    ui_walk(w, [&](GameObject& o, const UiFrame& frame, const Canvas&) {
        if (!frame.contains(screen)) return;
        for (const auto& comp : o.components())
            if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->takes_pointer()) hit = g;
    });
    return hit;
}

}  // namespace platform
