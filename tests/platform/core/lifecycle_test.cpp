/*
 * Drives a World by hand, one step per frame, and checks when component hooks run, when objects
 * can be found and when they are freed. Recorder and small probe classes write their hook calls to
 * one shared journal; take_journal hands back what has gathered and empties it, so a test drains
 * it just before the part it measures. Some hooks run straight from the call that causes them,
 * such as awake from add, while others wait for step, so the place of a call relative to step
 * decides the expected list. Destruction is queued and carried out at the end of a step.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace fireline_test {
// Registers the class under its name, by which JSON documents and find_with reach it.
// content_test.cpp looks Recorder up by that name too and has no such line of its own.
FIRELINE_COMPONENT(Recorder)

namespace {

// The label is set before add because add on an active object runs awake and on_enable at once,
// and their journal entries begin with the label. The object owns the component from then on; the
// returned pointer is borrowed and dangles once the component is destroyed.
Recorder* add_recorder(GameObject* o, const std::string& label) {
    auto r = std::make_unique<Recorder>();
    r->label = label;
    return static_cast<Recorder*>(o->add(std::move(r)));
}

// A lower floor of the game reaches a class above it by its registered name: the first live one in tree order,
// enabled and active unless inactive ones are asked for too.
TEST(Lifecycle, FindWithNamesTheFirstObjectHoldingALiveComponentOfAClass) {
    World w;
    w.create_scene("test");
    GameObject* off = w.create_object("off");
    add_recorder(off, "off");
    off->set_active(false);
    GameObject* disabled = w.create_object("disabled");
    add_recorder(disabled, "disabled")->set_enabled(false);
    GameObject* on = w.create_object("on");
    add_recorder(on, "on");
    w.step(kFrame);
    EXPECT_EQ(w.find_with("Recorder"), on);
    // off was created first, so once inactive ones are allowed it comes before disabled and on.
    EXPECT_EQ(w.find_with("Recorder", true), off);
    EXPECT_EQ(w.find_with("NoSuchClass", true), nullptr);
    w.destroy(on);
    w.step(kFrame);
    // off and disabled still hold their Recorders here, so null also shows that neither is taken
    // in place of the destroyed one.
    EXPECT_EQ(w.find_with("Recorder"), nullptr) << "a destroyed component is not found";
}

TEST(Lifecycle, CallsEachHookInOrderOverFrames) {
    World w;
    w.create_scene("test");
    take_journal();
    GameObject* o = w.create_object("o");
    add_recorder(o, "a");
    // Added to an active object: awake and on_enable at once; start waits for the frame.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"a.awake", "a.on_enable"}));
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"a.start", "a.update", "a.late_update"}));
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"a.update", "a.late_update"}));
    o->set_active(false);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"a.on_disable"}));
    w.step(kFrame);
    EXPECT_TRUE(take_journal().empty());
    o->set_active(true);
    w.step(kFrame);
    // start runs only once in a component's life.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"a.on_enable", "a.update", "a.late_update"}));
    // destroy only queues the object: the next frame still runs its update and late_update, and
    // on_disable and on_destroy follow after them.
    w.destroy(o);
    EXPECT_TRUE(take_journal().empty()) << "destruction waits for the end of the frame";
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"a.update", "a.late_update", "a.on_disable", "a.on_destroy"}));
}

TEST(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    World w;
    w.create_scene("test");
    GameObject* parent = w.create_object("parent");
    parent->set_active(false);
    GameObject* child = w.create_object("child", parent);
    take_journal();
    add_recorder(child, "c");
    w.step(kFrame);
    EXPECT_TRUE(take_journal().empty());
    // The child's own flag was on all along; the parent alone held it back. Activating the parent
    // wakes the child inside the call, with no step needed, while start would still wait for a
    // frame.
    parent->set_active(true);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"c.awake", "c.on_enable"}));
}

TEST(Lifecycle, TemplateTreeWakesParentsFirstBeforeAnyStart) {
    World w;
    w.create_scene("test");
    take_journal();
    auto doc = nlohmann::json::parse(R"({
        "name": "gun",
        "components": [{"type": "Recorder", "label": "root1"}, {"type": "Recorder", "label": "root2"}],
        "children": [
            {"name": "trigger", "components": [{"type": "Recorder", "label": "trigger"}],
             "children": [{"name": "spring", "components": [{"type": "Recorder", "label": "spring"}]}]},
            {"name": "off", "active": false, "components": [{"type": "Recorder", "label": "off"}]}
        ]})");
    auto t = std::make_shared<TemplateAsset>(TemplateAsset{"weapons/gun", doc});
    GameObject* gun = w.instantiate(t);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->name(), "gun(Clone)");
    EXPECT_EQ(take_journal(),
              (std::vector<std::string>{"root1.awake", "root1.on_enable", "root2.awake", "root2.on_enable",
                                        "trigger.awake", "trigger.on_enable", "spring.awake", "spring.on_enable"}));
    w.step(kFrame);
    auto j = take_journal();
    // The check below takes the first four entries by iterator, which is undefined on a shorter
    // list, so the test has to end here if there are fewer.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(j.begin(), j.begin() + 4)),
              (std::vector<std::string>{"root1.start", "root2.start", "trigger.start", "spring.start"}));
    // The inactive child's components never woke.
    EXPECT_EQ(std::count(j.begin(), j.end(), "off.awake"), 0);
}

TEST(Lifecycle, FindSeesActiveObjectsOnlyChildSeesAll) {
    World w;
    w.create_scene("test");
    GameObject* panel = w.create_object("panel");
    GameObject* button = w.create_object("button", panel);
    GameObject* label = w.create_object("label", button);
    EXPECT_EQ(w.find("label"), label);
    button->set_active(false);
    EXPECT_EQ(w.find("label"), nullptr) << "an object under an inactive parent is not found";
    EXPECT_EQ(w.find("button"), nullptr);
    EXPECT_EQ(panel->child("button"), button);
    EXPECT_EQ(panel->child("button/label"), label);
    EXPECT_EQ(panel->child("nothing"), nullptr);
    EXPECT_EQ(w.find_path("panel/button/label"), label) << "path steps below the first name find inactive children";
}

TEST(Lifecycle, FindAnswersAsAWalkInSceneOrderWould) {
    World w;
    Scene& first = w.create_scene("first");
    GameObject* a = w.create_object("a");
    GameObject* dup1 = w.create_object("dup", a);
    w.set_active_scene(&w.create_scene("second"));
    GameObject* b = w.create_object("b");
    GameObject* dup2 = w.create_object("dup", b);
    // Back to the first scene, so that late becomes its second root although it was created after
    // b. Creation order would put dup2 before dup3; scene order puts dup3 first, and the checks
    // below tell the two apart.
    w.set_active_scene(&first);
    GameObject* late = w.create_object("late");
    GameObject* dup3 = w.create_object("dup", late);

    EXPECT_EQ(w.find("dup"), dup1) << "of several, the first in scene order, then roots, then children";
    a->set_active(false);
    EXPECT_EQ(w.find("dup"), dup3) << "the first scene's later root comes before the second scene";
    late->set_active(false);
    EXPECT_EQ(w.find("dup"), dup2);
    dup2->set_name("other");
    EXPECT_EQ(w.find("dup"), nullptr);
    EXPECT_EQ(w.find("other"), dup2) << "found by its new name";
    dup3->set_parent(b);
    EXPECT_EQ(w.find("dup"), dup3) << "moved under an active parent";
    w.destroy(b);
    EXPECT_EQ(w.find("b"), nullptr);
    EXPECT_EQ(w.find("other"), dup2) << "a child of a destroyed object is found until the frame ends";
    w.step(kFrame);
    EXPECT_EQ(w.find("other"), nullptr);
    // dup3 went with its new parent b, and dup1 still sits under the inactive a, so no dup can be
    // found until a is switched on again.
    EXPECT_EQ(w.find("dup"), nullptr);
    a->set_active(true);
    EXPECT_EQ(w.find("dup"), dup1);

    // A root found once is still found after the roots before it go and its place among them moves.
    w.create_object("r1");
    GameObject* r2 = w.create_object("r2");
    EXPECT_EQ(w.find("r2"), r2);
    // The first scene's roots are now a, late, r1 and r2. With r1 and a gone, r2 moves from fourth
    // place to second, so a remembered position would no longer lead to it.
    w.destroy(w.find("r1"));
    w.destroy(a);
    w.step(kFrame);
    EXPECT_EQ(w.find("r2"), r2);
    w.dont_destroy_on_load(r2);
    EXPECT_EQ(w.find("r2"), r2) << "kept across loads";
}

TEST(Lifecycle, DestroyedObjectsStayUntilTheEndOfTheFrameThenRefsTurnNull) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("shell");
    Ref<GameObject> ref = o;
    Ref<Recorder> rec = add_recorder(o, "s");
    w.destroy(o);
    // Between destroy and the end of the frame the two views differ: a Ref still reaches the
    // object, while a search by name already passes it over.
    EXPECT_TRUE(ref);
    EXPECT_EQ(w.find("shell"), nullptr);
    w.step(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rec);
}

// Parent and child queued in one frame, in either order: each is destroyed once and nothing is read after it is freed.
TEST(Lifecycle, ParentAndChildQueuedTogetherAreDestroyedOnce) {
    for (bool parent_first : {true, false}) {
        World w;
        w.create_scene("test");
        GameObject* p = w.create_object("p");
        GameObject* c = w.create_object("child", p);
        GameObject* g = w.create_object("grandchild", c);
        add_recorder(p, "p");
        add_recorder(g, "g");
        Ref<GameObject> pr = p, cr = c, gr = g;
        w.step(kFrame);
        take_journal();
        if (parent_first) {
            w.destroy(p);
            // Looks the child up through a parent that is already queued, so a queued object must
            // keep its children until the frame ends. In this order the parent's destruction takes
            // the other two with it while they are still in the queue themselves.
            w.destroy(p->child("child"));
            w.destroy(g);
        } else {
            w.destroy(g);
            w.destroy(c);
            w.destroy(p);
        }
        w.step(kFrame);
        EXPECT_FALSE(pr);
        EXPECT_FALSE(cr);
        EXPECT_FALSE(gr);
        auto j = take_journal();
        // Exactly 1 rules out both a skipped and a repeated on_destroy. The middle object has no
        // Recorder, so only its Ref tells that it went.
        EXPECT_EQ(std::count(j.begin(), j.end(), "p.on_destroy"), 1) << parent_first;
        EXPECT_EQ(std::count(j.begin(), j.end(), "g.on_destroy"), 1) << parent_first;
    }
}

// Asked at the start and two seconds into the game: the delay counts from the call, not from time 0.
TEST(Lifecycle, DelayedDestroyFollowsGameTime) {
    for (int frames_before : {0, 120}) {
        World w;
        w.create_scene("test");
        for (int i = 0; i < frames_before; ++i) w.step(kFrame);
        Ref<GameObject> ref = w.create_object("smoke");
        w.destroy(ref.get(), 0.5);
        // At 60 frames a second 0.5 s is 30 frames: after 29 the object must still be there. The
        // three further frames reach 32, which leaves room for rounding in the summed time.
        for (int i = 0; i < 29; ++i) w.step(kFrame);
        EXPECT_TRUE(ref) << "asked after " << frames_before << " frames";
        for (int i = 0; i < 3; ++i) w.step(kFrame);
        EXPECT_FALSE(ref) << "asked after " << frames_before << " frames";
    }
}

// The frame order: updates, then sequences, then late updates, advance, pre-render, end-of-frame, destruction.
class OrderProbe : public Component {
public:
    static void describe(Describe<OrderProbe>&) {}
    void start() override {
        start_sequence(each_frame());
        start_sequence(at_end());
    }
    // Loops without end, giving control back at each co_await; without that wait the frame would
    // never finish. The wait stands before the entry, so an entry marks the moment the sequence is
    // resumed and not the moment it was started.
    Sequence each_frame() {
        for (;;) {
            co_await next_frame();
            journal().push_back("sequence");
        }
    }
    Sequence at_end() {
        for (;;) {
            co_await end_of_frame();
            journal().push_back("end_of_frame");
        }
    }
    void update() override { journal().push_back("update"); }
    void late_update() override { journal().push_back("late_update"); }
    void advance(double, double) override { journal().push_back("advance"); }
    void on_pre_render() override { journal().push_back("pre_render"); }
    void on_destroy() override { journal().push_back("destroy"); }
};
FIRELINE_COMPONENT(OrderProbe)

TEST(Lifecycle, FrameOrder) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("probe");
    o->add<OrderProbe>();
    w.step(kFrame);
    // The first step ran start and got both sequences going; its entries are thrown away so that
    // the list below holds one full frame. The object is queued before that frame to bring its
    // destruction into the same list.
    take_journal();
    w.destroy(o);
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"update", "sequence", "late_update", "advance", "pre_render",
                                                        "end_of_frame", "destroy"}));
}

TEST(Lifecycle, HostCallbacksArriveAtTheStartOfTheNextFrame) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("Ads");
    auto* r = add_recorder(o, "ads");
    w.step(kFrame);
    take_journal();
    w.post_callback("Ads", "HitText", std::string("ima"));
    EXPECT_EQ(r->last_text, "");
    w.step(kFrame);
    auto j = take_journal();
    ASSERT_FALSE(j.empty());
    // Being first in the journal shows that the callback came before the frame's update, with its
    // text passed along.
    EXPECT_EQ(j.front(), "ads.HitText ima");
    w.post_callback("Nobody", "Hit");
    w.step(kFrame);
    // back() on an empty list is undefined, so the test must stop here if nothing was logged.
    ASSERT_FALSE(w.log().lines().empty());
    EXPECT_NE(w.log().lines().back().text.find("no active object named Nobody"), std::string::npos);
}

}  // namespace
}  // namespace fireline_test

namespace fireline_test {
namespace {

// Components with only some hooks: each pass calls exactly those that have one, in the order they woke, frame
// after frame, also after the others have dropped out of the passes they do nothing in.
class LateOnly : public Component {
public:
    void late_update() override { journal().push_back("late.late_update"); }
};
class UpdateOnly : public Component {
public:
    std::string label = "upd";
    GameObject* spawn_under = nullptr;
    // std::exchange clears spawn_under before the add, so the spawn happens once and not in each
    // frame. The new component grows the set of updating components while the pass is running over
    // it. Its label can be set after add, unlike a Recorder's, because this class writes nothing
    // on waking.
    void update() override {
        journal().push_back(label + ".update");
        // Woken inside the pass: its first update comes in the next frame.
        if (spawn_under) std::exchange(spawn_under, nullptr)->add<UpdateOnly>()->label = "spawned";
    }
};
class Quiet : public Component {};

TEST(Lifecycle, EachPassCallsOnlyTheComponentsThatHaveItsHook) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("o");
    o->add<Quiet>();
    o->add<LateOnly>();
    auto* u = o->add<UpdateOnly>();
    u->spawn_under = w.create_object("p");
    take_journal();
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"upd.update", "late.late_update"}));
    for (int i = 0; i < 2; ++i) {
        w.step(kFrame);
        EXPECT_EQ(take_journal(), (std::vector<std::string>{"upd.update", "spawned.update", "late.late_update"}));
    }
    u->set_enabled(false);
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"spawned.update", "late.late_update"}));
    // Enabled again, u comes before spawned as it did at first: the order is that of waking, and
    // switching a component off and on does not send it to the back.
    u->set_enabled(true);
    // Destroys one component and leaves its object. Unlike the components of a destroyed object,
    // which still get their updates in the next frame, this one is left out at once: no
    // late_update appears below.
    w.destroy(o->get<LateOnly>());
    w.step(kFrame);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"upd.update", "spawned.update"}));
}

// Looking a component up by class: the class itself or one derived from it, never an unrelated one.
class Base : public Component {};
class Derived : public Base {};
TEST(Lifecycle, GetFindsAComponentOfTheClassOrOfADerivedOne) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("o");
    // An unrelated component comes first, so a lookup has to pass it by rather than take whatever
    // the object holds.
    o->add<Quiet>();
    auto* d = o->add<Derived>();
    for (int i = 0; i < 2; ++i) {  // the second time from what the first one learnt
        EXPECT_EQ(o->get<Base>(), d);
        EXPECT_EQ(o->get<Derived>(), d);
        EXPECT_EQ(o->get<LateOnly>(), nullptr);
        EXPECT_NE(o->get<Quiet>(), nullptr);
    }
    // An object without components answers null even though the same class has just been found on
    // another object.
    EXPECT_EQ(w.create_object("bare")->get<Base>(), nullptr);
}

}  // namespace
}  // namespace fireline_test
