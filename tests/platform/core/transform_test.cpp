/*
 * Checks that the world matrix an object hands out equals, bit for bit, one multiplied out afresh
 * from its chain of parents. A small hierarchy goes through a list of changes, and after each one
 * every object is asked twice, in different orders.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "recorder.h"

namespace fireline_test {
namespace {

// The world matrix worked out from scratch, parent by parent.
Mat4 from_scratch(const GameObject& o) {
    // Float products depend on how they are grouped, so the recursion's grouping, the parent's
    // world matrix times the local one, matters for a bitwise match.
    return o.parent() ? from_scratch(*o.parent()) * o.local_matrix() : o.local_matrix();
}

// Comparing bytes tells -0.0f from 0.0f, which == would call equal.
bool same_bits(const Mat4& a, const Mat4& b) { return std::memcmp(&a, &b, sizeof(Mat4)) == 0; }

TEST(Transforms, AKeptWorldMatrixFollowsEveryChangeBitForBit) {
    World w;
    w.create_scene("test");
    GameObject* a = w.create_object("a");
    GameObject* b = w.create_object("b", a);
    GameObject* c = w.create_object("c", b);
    GameObject* other = w.create_object("other");
    c->transform().local_position = {1, 2, 3};
    other->transform().local_scale = {2, 2, 1};

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes build on each other, so their order matters: b is already under other when c
    // moves to a, and "the new parent moves" reaches b only because of that earlier move.
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"the object moves", [&] { c->transform().local_position.x += 0.25f; }},
        {"a grandparent turns",
         [&] {
             a->set_local_euler({0, 0, 30});
         }},
        {"a parent grows",
         [&] {
             b->transform().local_scale = {1.5f, 0.5f, 1};
         }},
        {"set back to the same",
         [&] {
             b->transform().local_scale = {1.5f, 0.5f, 1};
         }},
        {"moved under another", [&] { b->set_parent(other); }},
        {"moved keeping its place", [&] { c->set_parent(a, true); }},
        {"made a root", [&] { c->set_parent(nullptr); }},
        {"the new parent moves", [&] { other->transform().local_position.y = -4; }},
        {"a minus zero", [&] { b->transform().local_position.x = -0.0f; }},
    };
    for (const Case& k : cases) {
        k.change();
        // Children first, then parents first: either way round the answers are the ones worked out afresh.
        for (const GameObject* o : {c, b, a, other})
            EXPECT_TRUE(same_bits(o->world_matrix(), from_scratch(*o))) << k.what << ": " << o->name();
        // Nothing has changed since the first pass, so this one checks that repeated questions get
        // the same answer.
        for (const GameObject* o : {a, b, c, other})
            EXPECT_TRUE(same_bits(o->world_matrix(), from_scratch(*o))) << k.what << ", asked again: " << o->name();
    }
}

}  // namespace
}  // namespace fireline_test
