#include "platform/ui/ui_draw.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace platform {

namespace {

// The canvases drawn on their own: shown, active, and not inside another canvas (which draws them with its own
// tree), in the order of the object tree.
void top_canvases(World& w, std::vector<Canvas*>& out) {
    struct Entry {
        Canvas* canvas;
        std::vector<std::size_t> place;  // scene, then the index among siblings of each object from the root down
    };
    // Kept between walks with their places, so a walk allocates nothing once they are long enough.
    thread_local std::vector<Entry> found;
    std::size_t n = 0;
    for (Canvas* c : w.canvases()) {
        GameObject& o = c->object();
        if (!o.active_in_hierarchy() || o.get<Canvas>() != c || !c->shown()) continue;
        bool nested = false;
        for (GameObject* p = o.parent(); p && !nested; p = p->parent()) nested = p->get<Canvas>() != nullptr;
        if (nested) continue;
        if (n == found.size()) found.emplace_back();
        Entry& e = found[n];
        e.canvas = c;
        e.place.clear();
        const GameObject* x = &o;
        for (; x->parent(); x = x->parent()) {
            const GameObject* p = x->parent();
            std::size_t i = 0;
            while (i < p->child_count() && p->child_at(i) != x) ++i;
            e.place.push_back(i);
        }
        std::size_t si = 0, ri = 0;
        if (!w.root_place(x, si, ri)) continue;  // a scene on its way out
        e.place.push_back(ri);
        e.place.push_back(si);
        std::reverse(e.place.begin(), e.place.end());
        ++n;
    }
    const auto end = found.begin() + static_cast<std::ptrdiff_t>(n);
    std::sort(found.begin(), end, [](const Entry& a, const Entry& b) { return a.place < b.place; });
    out.clear();
    for (auto it = found.begin(); it != end; ++it) out.push_back(it->canvas);
}

template <class Visit>
void walk(GameObject& o, const UiFrame& frame, const Canvas& canvas, Visit& visit) {
    visit(o, frame, canvas);
    for (std::size_t i = 0; i < o.child_count(); ++i) {
        GameObject& ch = *o.child_at(i);
        if (ch.active_self()) walk(ch, ui_child_frame(frame, ch), canvas, visit);
    }
}

// The walk itself, for the pointer every frame and the renderer every drawn one: no call through a std::function
// at each object.
template <class Visit>
void walk_canvases(World& w, Visit visit) {
    // Swapped out for the walk: a visit that walks again gets storage of its own.
    thread_local std::vector<Canvas*> scratch;
    top_canvases(w, scratch);
    std::vector<Canvas*> canvases;
    canvases.swap(scratch);
    // By sorting order, tree order kept among equals (a stable insertion sort: a handful of canvases, and
    // std::stable_sort would ask for a buffer each time).
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases[j]->sortingOrder < canvases[j - 1]->sortingOrder; --j)
            std::swap(canvases[j], canvases[j - 1]);
    for (Canvas* c : canvases) walk(c->object(), c->root_frame(), *c, visit);
    canvases.clear();
    scratch.swap(canvases);  // its storage serves the next walk
}

}  // namespace

void ui_walk(World& w, const std::function<void(GameObject&, const UiFrame&, const Canvas&)>& visit) {
    walk_canvases(w, [&](GameObject& o, const UiFrame& frame, const Canvas& canvas) { visit(o, frame, canvas); });
}

void collect_ui(World& w, std::vector<UiDrawItem>& out) {
    walk_canvases(w, [&](GameObject& o, const UiFrame& frame, const Canvas& canvas) {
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
    walk_canvases(w, [&](GameObject& o, const UiFrame& frame, const Canvas&) {
        // The last graphic of the object that takes the pointer, if the point is inside: most objects have none,
        // and the inside test is the dearer part.
        Graphic* top = nullptr;
        for (const auto& comp : o.components())
            if (auto* g = comp->as<Graphic>(); g && g->takes_pointer()) top = g;
        if (top && frame.contains(screen)) hit = top;
    });
    return hit;
}

}  // namespace platform
