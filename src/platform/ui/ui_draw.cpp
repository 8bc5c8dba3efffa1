#include "platform/ui/ui_draw.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace platform {

namespace {

// The canvases drawn on their own: shown, active, and not inside another canvas (which draws them with its own
// tree), in the order of the object tree.
std::vector<Canvas*> top_canvases(World& w) {
    struct Entry {
        Canvas* canvas;
        std::vector<std::size_t> place;  // scene, then the index among siblings of each object from the root down
    };
    std::vector<Entry> found;
    for (Canvas* c : w.canvases()) {
        GameObject& o = c->object();
        if (!o.active_in_hierarchy() || o.get<Canvas>() != c || !c->shown()) continue;
        bool nested = false;
        for (GameObject* p = o.parent(); p && !nested; p = p->parent()) nested = p->get<Canvas>() != nullptr;
        if (nested) continue;
        Entry e{c, {}};
        const GameObject* x = &o;
        for (; x->parent(); x = x->parent()) {
            const GameObject* p = x->parent();
            std::size_t i = 0;
            while (i < p->child_count() && p->child_at(i) != x) ++i;
            e.place.push_back(i);
        }
        const auto& scenes = w.scenes();
        std::size_t si = 0, ri = 0;
        for (; si < scenes.size(); ++si) {
            const Scene& s = *scenes[si];
            for (ri = 0; ri < s.root_count() && s.root_at(ri) != x; ++ri) {}
            if (ri < s.root_count()) break;
        }
        if (si == scenes.size()) continue;  // a scene on its way out
        e.place.push_back(ri);
        e.place.push_back(si);
        std::reverse(e.place.begin(), e.place.end());
        found.push_back(std::move(e));
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.place < b.place; });
    std::vector<Canvas*> out;
    for (auto& e : found) out.push_back(e.canvas);
    return out;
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
    std::vector<Canvas*> canvases = top_canvases(w);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) walk(c->object(), c->root_frame(), *c, visit);
}

void collect_ui(World& w, std::vector<UiDrawItem>& out) {
    ui_walk(w, [&](GameObject& o, const UiFrame& frame, const Canvas& canvas) {
        for (const auto& comp : o.components()) {
            const auto* g = comp->as<Graphic>();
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
            if (auto* g = comp->as<Graphic>(); g && g->takes_pointer()) hit = g;
    });
    return hit;
}

}  // namespace platform
