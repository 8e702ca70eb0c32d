/*
 * Pins down the order in which a SceneTree calls its nodes and the moment it frees them. Each
 * Probe appends its callbacks and its destruction to a log shared by the test, so comparing the
 * log with a list checks order as well as presence. Ownership goes in through add_child as a
 * unique_ptr, and the raw pointer that comes back is valid only while the node lives. Nodes that
 * are removed or queued last until end_frame, while free_now destroys at once, even in the middle
 * of a walk.
 */
#include "engine/core/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

// A node that writes what happens to it into a shared log.
struct Probe : Node {
    // The log is borrowed and must outlive the probes, whose destructors still write to it. Tests
    // therefore declare it before the tree.
    Probe(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
    ~Probe() override { log->push_back("free " + name()); }
    void on_enter() override { log->push_back("enter " + name()); }
    void on_exit() override { log->push_back("exit " + name()); }
    void process(double) override {
        log->push_back("process " + name());
        // Runs after the log line, so whatever the hook causes is logged behind this node's own
        // "process".
        if (on_process) on_process();
    }
    void tick(double) override { ++ticks; }
    void notification(Notification what) override {
        log->push_back(std::string(what == Notification::BACK_REQUEST ? "back " : "focus ") + name());
    }
    std::vector<std::string>* log;
    std::function<void()> on_process;
    int ticks = 0;
};

bool contains(const std::vector<std::string>& log, const std::string& s) {
    return std::find(log.begin(), log.end(), s) != log.end();
}

}  // namespace

TEST(NodeTree, EnterAndExitInTreeOrderAndPathsFindNamedChildren) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* a = tree.root()->add_child(std::make_unique<Probe>("a", &log));
    a->add_child(std::make_unique<Probe>("b", &log));
    auto detached = std::make_unique<Probe>("c", &log);
    detached->add_child(std::make_unique<Probe>("d", &log));
    // Nothing was logged while the subtree was being built: on_enter waits until the nodes are in
    // a tree.
    a->add_child(std::move(detached));  // a subtree built outside enters whole, parent first
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b", "enter c", "enter d"}));
    EXPECT_EQ(tree.root()->get_node("a/c/d")->name(), "d");
    EXPECT_EQ(tree.root()->get_node("a/x"), nullptr);
    EXPECT_EQ(a->get_child("c")->index_in_parent(), 1);

    log.clear();
    tree.root()->remove_child(a);
    // The exact reverse of entering: children leave before their parent, and later siblings before
    // earlier ones.
    EXPECT_EQ(log, (std::vector<std::string>{"exit d", "exit c", "exit b", "exit a"}));
}

TEST(NodeTree, RemovedNodeLivesUntilTheEndOfItsFrame) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* keep = tree.root()->add_child(std::make_unique<Probe>("keep", &log));
    auto* gone = tree.root()->add_child(std::make_unique<Probe>("gone", &log));
    auto* queued = tree.root()->add_child(std::make_unique<Probe>("queued", &log));

    // Frame k: "keep" removes "gone" and queues "queued" while the tree is processed.
    keep->on_process = [&] {
        // The two ways out differ in when the node leaves the tree: remove_child detaches it now,
        // queue_free leaves it in place until end_frame. Neither frees it during the walk, so a
        // node further on can be dropped from inside a callback.
        tree.root()->remove_child(gone);
        queued->queue_free();
    };
    tree.process(1.0 / 60);
    EXPECT_FALSE(contains(log, "process gone"));   // detached at once: not processed
    EXPECT_TRUE(contains(log, "process queued"));  // still in the tree this frame
    EXPECT_EQ(tree.root()->get_child("queued"), queued);
    EXPECT_FALSE(contains(log, "free gone"));  // but still alive
    EXPECT_EQ(gone->name(), "gone");
    // The removed node and the queued one both wait here.
    EXPECT_EQ(tree.pending_free(), 2u);

    // From here on the pointers gone and queued dangle, so the checks below go by name through the
    // log and the tree.
    tree.end_frame();
    EXPECT_TRUE(contains(log, "free gone"));
    EXPECT_TRUE(contains(log, "free queued"));
    EXPECT_EQ(tree.root()->get_child("queued"), nullptr);

    // Frame k + 1 runs without them.
    keep->on_process = nullptr;
    // The hook had to be cleared before this walk, as it would touch the two freed nodes again.
    log.clear();
    tree.process(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"process keep"}));
}

TEST(NodeTree, FreeNowDuringAWalkSkipsTheFreedSubtree) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* first = tree.root()->add_child(std::make_unique<Probe>("first", &log));
    auto* second = tree.root()->add_child(std::make_unique<Probe>("second", &log));
    second->add_child(std::make_unique<Probe>("inner", &log));
    log.clear();
    // Both changes hit the root's list of children while the tree is walking it, which is what
    // this test is about.
    first->on_process = [&] {
        second->free_now();
        tree.root()->add_child(std::make_unique<Probe>("late", &log));  // waits for the next walk
    };
    tree.process(0.0);
    // No "process" line for second, inner or late: the freed nodes are skipped, and the new one
    // has entered but isn't visited by this walk. "free second" comes before "free inner" because
    // a parent's destructor body runs before its children are destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"process first", "exit inner", "exit second", "free second",
                                             "free inner", "enter late"}));
    // These are first and late.
    EXPECT_EQ(tree.root()->child_count(), 2u);

    // The root freed at once leaves a fresh empty root, as a queued root does.
    tree.root()->free_now();
    // The root is asked for again because the old one is gone. The check stops the test here on
    // null, as the next lines use the pointer.
    ASSERT_NE(tree.root(), nullptr);
    EXPECT_EQ(tree.root()->child_count(), 0u);
    EXPECT_TRUE(contains(log, "free first"));
    EXPECT_TRUE(tree.root()->is_inside_tree());
}

TEST(NodeTree, QueuedTwiceOrQueuedWithItsParentIsFreedOnce) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* parent = tree.root()->add_child(std::make_unique<Probe>("p", &log));
    auto* kid = parent->add_child(std::make_unique<Probe>("k", &log));
    // The child is queued ahead of its parent, so it could be freed by its own entry and again as
    // part of the parent's subtree. The parent's second entry must not free it twice either.
    kid->queue_free();
    parent->queue_free();
    parent->queue_free();
    tree.end_frame();
    // Exactly one rules out a leak as well as a second free.
    EXPECT_EQ(std::count(log.begin(), log.end(), "free k"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "free p"), 1);
    EXPECT_EQ(tree.root()->child_count(), 0u);
}

TEST(NodeTree, TakeChildHandsTheNodeBackAliveAndNotificationsReachEveryNode) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* a = tree.root()->add_child(std::make_unique<Probe>("a", &log));
    a->add_child(std::make_unique<Probe>("b", &log));
    std::unique_ptr<Node> taken = tree.root()->take_child(a);
    // Ownership has passed to taken, so the end of the frame has nothing to free, unlike after
    // remove_child.
    tree.end_frame();
    EXPECT_FALSE(contains(log, "free a"));
    // The whole subtree has left the tree, not just the node that was taken.
    EXPECT_EQ(taken->get_child("b")->tree(), nullptr);

    tree.root()->add_child(std::move(taken));
    log.clear();
    tree.notify(Notification::BACK_REQUEST);
    tree.notify(Notification::FOCUS_OUT);
    EXPECT_EQ(log, (std::vector<std::string>{"back a", "back b", "focus a", "focus b"}));

    // A child can't be added twice or to itself.
    EXPECT_EQ(tree.root()->child_count(), 1u);
    // Neither null nor the root itself is a child of the root, so both calls do nothing.
    tree.root()->remove_child(nullptr);
    tree.root()->remove_child(tree.root());
    EXPECT_EQ(tree.root()->child_count(), 1u);
}

TEST(NodeTree, AddingANodeThatAlreadyHasItsPlaceChangesNothing) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* a = tree.root()->add_child(std::make_unique<Probe>("a", &log));
    auto* b = a->add_child(std::make_unique<Probe>("b", &log));
    // A second owner of a node that has a parent, and a node given to itself: refused,
    // and the node stays alive where it was.
    tree.root()->add_child(std::unique_ptr<Node>(b));
    // The temporary unique_ptr claims a node that already has an owner. Refusing must let go of
    // the pointer without deleting it, or the tree would be left holding a freed node and delete
    // it again later.
    a->add_child(std::unique_ptr<Node>(a));
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->child_count(), 1u);
    EXPECT_EQ(tree.root()->child_count(), 1u);
    EXPECT_FALSE(contains(log, "free a"));
    EXPECT_FALSE(contains(log, "free b"));
}
