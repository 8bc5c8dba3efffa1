/*
 * Checks what can be reached by name: methods called through send, and fields set from JSON or
 * read back through the registry. Both rest on the names given in describe, not on the C++ members
 * as such. Failures are expected as error lines in the World's log, with the component left as it
 * was, so most tests look at the value and the log together.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace fireline_test {
namespace {

struct Counter : Component {
    static int Bullets;
    static std::vector<bool> Flags;
    int maxBullets = 30;
    Ref<GameObject> target;
    std::vector<int> order;
    static void describe(Describe<Counter>& d) {
        d.field("maxBullets", &Counter::maxBullets);
        d.field("target", &Counter::target);
        d.field("order", &Counter::order);
        d.static_field("Bullets", &Counter::Bullets, 0);
        // The value registered here differs from the empty vector Flags is defined with, so the
        // reset test can tell which of the two a new World brings back.
        d.static_field("Flags", &Counter::Flags, std::vector<bool>{false, false});
        d.method("dec_bulets", &Counter::dec_bulets);
    }
    void dec_bulets() { --Bullets; }
};
int Counter::Bullets = 0;
std::vector<bool> Counter::Flags;
FIRELINE_COMPONENT(Counter)

TEST(Messages, SendCallsEveryComponentThatHasTheMethod) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("trigger");
    auto* a = o->add<Recorder>();
    auto* b = o->add<Recorder>();
    // Counter has no Hit method. It is passed over and does not spoil the result, which is true
    // because the two Recorders took the call.
    o->add<Counter>();
    EXPECT_TRUE(o->send("Hit"));
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(b->hits, 1);
}

TEST(Messages, ArgumentsAreConvertedToWhatTheMethodTakes) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("o");
    auto* r = o->add<Recorder>();
    // Text "4" becomes 4 and the plain 2 is added to it, giving the 6 checked below.
    o->send("HitInt", std::string("4"));
    o->send("HitInt", 2);
    EXPECT_EQ(r->hits, 6);
    o->send("HitFloat", std::string("0.25"));
    EXPECT_FLOAT_EQ(r->last_float, 0.25f);
    o->send("HitText", 7);
    EXPECT_EQ(r->last_text, "7");
    // An argument that does not fit is an error in the log, not a crash.
    o->send("HitInt", std::string("many"));
    // The refused argument adds nothing: the sum stays at 6.
    EXPECT_EQ(r->hits, 6);
    EXPECT_EQ(w.log().lines().back().level, LogLevel::error);
}

TEST(Messages, NoReceiverLogsTheError) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("o");
    o->add<Recorder>();
    EXPECT_FALSE(o->send("BulletsOn"));
    ASSERT_FALSE(w.log().lines().empty());
    EXPECT_EQ(w.log().lines().back().text, "SendMessage BulletsOn has no receiver!");
    EXPECT_EQ(w.log().lines().back().level, LogLevel::error);
    // Counted after the first failure, so the second send, whose last argument makes a receiver
    // optional, must add no line at all.
    const auto n = w.log().lines().size();
    o->send("OnMouseDown", {}, false);
    EXPECT_EQ(w.log().lines().size(), n) << "optional receivers stay quiet";
}

TEST(Registry, ClassWideFieldsResetForEveryNewWorld) {
    {
        World w;
        Counter::Bullets = 17;
        Counter::Flags = {true};
    }
    // With a second World in place, Bullets has gone from 17 back to 0 and Flags from one entry to
    // the two registered ones.
    World w2;
    EXPECT_EQ(Counter::Bullets, 0);
    EXPECT_EQ(Counter::Flags, (std::vector<bool>{false, false}));
    bool listed = false;
    for (auto* f : registry().static_fields()) listed |= f->name == "Counter.Bullets";
    EXPECT_TRUE(listed);
}

TEST(Registry, ContentSetsFieldsByNameAndReportsBadOnes) {
    World w;
    w.create_scene("test");
    auto doc = nlohmann::json::parse(R"({
        "name": "gun",
        "children": [{"name": "gui_bullets"}],
        "components": [{"type": "Counter", "maxBullets": 50, "target": "gui_bullets", "order": [3, 1, 2]},
                       {"type": "Counter", "maxBullets": "lots", "nosuch": 1},
                       {"type": "NoSuchClass"}]})");
    GameObject* gun = w.build(doc, nullptr, "test");
    ASSERT_NE(gun, nullptr);
    auto& comps = gun->components();
    // The unknown class is skipped, while the component with bad fields is still added.
    ASSERT_EQ(comps.size(), 2u);
    auto* c = static_cast<Counter*>(comps[0].get());
    EXPECT_EQ(c->maxBullets, 50);
    EXPECT_EQ(c->target.get(), gun->child("gui_bullets"));
    EXPECT_EQ(c->order, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(static_cast<Counter*>(comps[1].get())->maxBullets, 30) << "a bad value keeps the default";
    int errors = 0;
    for (auto& l : w.log().lines()) errors += l.level == LogLevel::error;
    // One error for each bad entry: the text "lots" for a number, the unknown field nosuch, and
    // the unknown class.
    EXPECT_EQ(errors, 3);
    // Fields read back by name, references as paths.
    const FieldInfo* f = c->info()->field("target");
    ASSERT_NE(f, nullptr);
    // Content named the target relative to gun; it is written back as a path that starts at the
    // root.
    EXPECT_EQ(f->write(*c), "gun/gui_bullets");
}

}  // namespace
}  // namespace fireline_test
