#pragma once
// The node tree: every long-lived object of a running game is a Node with named
// children. Hooks run in tree order (a parent before its children, earlier children
// before later ones): tick() at the fixed rate, process() once per frame, input() for
// each input event the interface did not take, notification() for platform notices.
//
// Removing a node is deferred: remove_child() detaches it at once but frees it at the
// end of the frame, queue_free() keeps it in the tree until the end of the frame and
// then frees it, so pointers held during a frame stay valid until that frame ends.
// free_now() frees at once; a traversal in progress then skips the freed nodes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"

namespace zarvo {

class SceneTree;

enum class Notification {
    BACK_REQUEST,  // Android's back key, Escape's desktop stand-in is left to the game
    FOCUS_OUT,     // the application lost the focus (window hidden, app sent to back)
    FOCUS_IN,      // the application has the focus again after a FOCUS_OUT
};

class Node {
  public:
    explicit Node(std::string name = "");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    Node* parent() const { return parent_; }
    SceneTree* tree() const { return tree_; }
    bool is_inside_tree() const { return tree_ != nullptr; }

    // Adds a child last and returns it; enters the tree when this node is in one. A
    // node that already has a parent, or this node itself, is refused and left as it is.
    template <class T>
    T* add_child(std::unique_ptr<T> child) {
        T* raw = child.get();
        attach(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    // Detaches a child now and frees it at the end of the current frame (at once when
    // this node is in no tree). Does nothing when `child` is not a child of this node.
    void remove_child(Node* child);
    // Detaches a child and hands it back, alive, to the caller.
    std::unique_ptr<Node> take_child(Node* child);
    // Stays in the tree until the end of the frame, then is detached and freed.
    void queue_free();
    bool is_queued_for_free() const { return queued_; }
    // Detaches and frees this node at once (its parent's unique owner is released).
    void free_now();

    size_t child_count() const { return children_.size(); }
    Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // The first child with this name, or null.
    Node* get_child(std::string_view name) const;
    // A descendant by a path of names separated by '/', or null.
    Node* get_node(std::string_view path) const;
    int index_in_parent() const;

    // Hooks.
    virtual void on_enter() {}  // after entering the tree; parents enter before children
    virtual void on_exit() {}   // before leaving the tree; children exit before parents
    virtual void tick(double /*dt*/) {}
    virtual void process(double /*dt*/) {}
    // Returns true to stop the event from reaching the nodes after this one.
    virtual bool input(const InputEvent& /*event*/) { return false; }
    virtual void notification(Notification /*what*/) {}

  private:
    friend class SceneTree;
    void attach(std::unique_ptr<Node> child);
    std::unique_ptr<Node> detach(Node* child);
    void enter_tree(SceneTree* tree);
    void exit_tree();

    std::string name_;
    Node* parent_ = nullptr;
    SceneTree* tree_ = nullptr;
    bool queued_ = false;
    std::vector<std::unique_ptr<Node>> children_;
};

class SceneTree {
  public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* root() const { return root_.get(); }
    // Replaces the root (the old one exits and is freed at once).
    Node* set_root(std::unique_ptr<Node> root);

    void tick(double dt);
    void process(double dt);
    // Offers the event to each node in tree order until one takes it.
    bool input(const InputEvent& event);
    void notify(Notification what);
    // Calls f(node) for every node in tree order; nodes freed meanwhile are skipped and
    // nodes added meanwhile wait for the next walk. f returns false to skip a subtree.
    template <class F>
    void walk(F&& f);

    // Frees what was removed or queued during the frame and counts the frame.
    void end_frame();
    uint64_t frames() const { return frames_; }

    // The node that holds the keyboard focus (a text field), or null. It loses the
    // focus when it leaves the tree.
    Node* focus_owner() const { return focus_owner_; }
    void set_focus_owner(Node* node) { focus_owner_ = node; }
    size_t pending_free() const { return queue_.size() + graveyard_.size(); }

  private:
    friend class Node;
    struct Walk {
        std::vector<Node*> nodes;
        std::vector<int> skip_to;  // index just past each node's subtree
        struct Frame {
            Node* node;
            size_t index;
            size_t next_child;
        };
        std::vector<Frame> stack;  // kept between walks, so a steady walk allocates nothing
    };
    void collect(Walk& w);
    void forget(Node* node);  // a node about to be destroyed
    void unqueue(Node* node);

    std::unique_ptr<Node> root_;
    std::vector<Node*> queue_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<Walk*> walks_;
    std::vector<std::unique_ptr<Walk>> walk_pool_;
    uint64_t frames_ = 0;
    Node* focus_owner_ = nullptr;
};

template <class F>
void SceneTree::walk(F&& f) {
    std::unique_ptr<Walk> w;
    if (walk_pool_.empty()) {
        w = std::make_unique<Walk>();
    } else {
        w = std::move(walk_pool_.back());
        walk_pool_.pop_back();
    }
    collect(*w);
    walks_.push_back(w.get());
    for (size_t i = 0; i < w->nodes.size();) {
        Node* n = w->nodes[i];
        if (n && n->tree_ == this && !f(n)) {
            i = size_t(w->skip_to[i]);
            continue;
        }
        ++i;
    }
    walks_.pop_back();
    walk_pool_.push_back(std::move(w));
}

}  // namespace zarvo
