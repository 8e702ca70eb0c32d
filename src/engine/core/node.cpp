#include "engine/core/node.h"

#include <algorithm>

namespace zarvo {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children go first, last one first, as a tree is torn down.
    while (!children_.empty()) children_.pop_back();
}

void Node::attach(std::unique_ptr<Node> child) {
    if (!child) return;
    if (child.get() == this || child->parent_) {
        // Already owned (by its parent, or by whoever owns this node): refused, and the
        // handle let go of rather than freeing a node that stays in use.
        (void)child.release();
        return;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (tree_) raw->enter_tree(tree_);
}

std::unique_ptr<Node> Node::detach(Node* child) {
    auto find = [this, child] {
        return std::find_if(children_.begin(), children_.end(),
                            [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    };
    if (!child || find() == children_.end()) return nullptr;
    if (child->tree_) child->exit_tree();
    // Look the child up again: exit hooks may have added or removed siblings, or the child.
    auto it = find();
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Node::enter_tree(SceneTree* tree) {
    tree_ = tree;
    if (queued_) tree->queue_.push_back(this);
    on_enter();
    // Index loop: on_enter of a child may add further children.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i] && !children_[i]->tree_) children_[i]->enter_tree(tree);
    }
}

void Node::exit_tree() {
    for (size_t i = children_.size(); i-- > 0;) {
        if (children_[i] && children_[i]->tree_) children_[i]->exit_tree();
    }
    on_exit();
    if (queued_ && tree_) tree_->unqueue(this);
    if (tree_ && tree_->focus_owner_ == this) tree_->focus_owner_ = nullptr;
    tree_ = nullptr;
}

void Node::remove_child(Node* child) {
    SceneTree* tree = tree_;
    std::unique_ptr<Node> owned = detach(child);
    if (!owned) return;
    if (tree) {
        tree->graveyard_.push_back(std::move(owned));
    } else {
        owned.reset();
    }
}

std::unique_ptr<Node> Node::take_child(Node* child) {
    return detach(child);
}

void Node::queue_free() {
    if (queued_) return;
    queued_ = true;
    if (tree_) tree_->queue_.push_back(this);
}

void Node::free_now() {
    SceneTree* tree = tree_;
    if (tree) tree->forget(this);
    if (parent_) {
        std::unique_ptr<Node> owned = parent_->detach(this);
        owned.reset();  // deletes this
        return;
    }
    if (tree && tree->root_.get() == this) {
        tree->set_root(nullptr);  // deletes this; a fresh empty root stands in
        return;
    }
    // A node with no parent and no tree is owned by whoever holds its unique_ptr.
}

Node* Node::get_child(std::string_view name) const {
    for (const auto& c : children_) {
        if (c && c->name_ == name) return c.get();
    }
    return nullptr;
}

Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    while (at && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) at = at->get_child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(at);
}

int Node::index_in_parent() const {
    if (!parent_) return -1;
    for (size_t i = 0; i < parent_->children_.size(); ++i) {
        if (parent_->children_[i].get() == this) return int(i);
    }
    return -1;
}

SceneTree::SceneTree() {
    set_root(std::make_unique<Node>("root"));
}

SceneTree::~SceneTree() {
    if (root_) root_->exit_tree();
    root_.reset();
    graveyard_.clear();
}

Node* SceneTree::set_root(std::unique_ptr<Node> root) {
    if (root_) {
        forget(root_.get());
        root_->exit_tree();
        root_.reset();
    }
    if (!root || root->parent_) root = std::make_unique<Node>("root");
    root_ = std::move(root);
    root_->enter_tree(this);
    return root_.get();
}

void SceneTree::collect(Walk& w) {
    w.nodes.clear();
    w.skip_to.clear();
    if (!root_) return;
    // Iterative pre-order walk; skip_to[i] is filled when node i's subtree is done.
    std::vector<Walk::Frame>& stack = w.stack;
    stack.clear();
    stack.push_back({root_.get(), 0, 0});
    w.nodes.push_back(root_.get());
    w.skip_to.push_back(0);
    while (!stack.empty()) {
        Walk::Frame& f = stack.back();
        if (f.next_child < f.node->children_.size()) {
            Node* c = f.node->children_[f.next_child++].get();
            if (!c) continue;
            const size_t index = w.nodes.size();
            w.nodes.push_back(c);
            w.skip_to.push_back(0);
            stack.push_back({c, index, 0});
        } else {
            w.skip_to[f.index] = int(w.nodes.size());
            stack.pop_back();
        }
    }
}

void SceneTree::forget(Node* node) {
    if (walks_.empty()) return;
    // Null the node and its subtree in every walk in progress.
    std::vector<Node*> doomed{node};
    for (size_t i = 0; i < doomed.size(); ++i) {
        for (const auto& c : doomed[i]->children_) {
            if (c) doomed.push_back(c.get());
        }
    }
    for (Walk* w : walks_) {
        for (Node*& n : w->nodes) {
            if (std::find(doomed.begin(), doomed.end(), n) != doomed.end()) n = nullptr;
        }
    }
}

void SceneTree::unqueue(Node* node) {
    auto it = std::find(queue_.begin(), queue_.end(), node);
    if (it != queue_.end()) queue_.erase(it);
}

void SceneTree::tick(double dt) {
    walk([dt](Node* n) {
        n->tick(dt);
        return true;
    });
}

void SceneTree::process(double dt) {
    walk([dt](Node* n) {
        n->process(dt);
        return true;
    });
}

bool SceneTree::input(const InputEvent& event) {
    bool taken = false;
    walk([&](Node* n) {
        if (!taken) taken = n->input(event);
        return !taken;
    });
    return taken;
}

void SceneTree::notify(Notification what) {
    walk([what](Node* n) {
        n->notification(what);
        return true;
    });
}

void SceneTree::end_frame() {
    while (!queue_.empty()) {
        Node* n = queue_.back();
        queue_.pop_back();
        n->queued_ = false;  // exit_tree must not look for it again
        if (n->parent_) {
            n->parent_->remove_child(n);  // into the graveyard, freed just below
        } else if (root_.get() == n) {
            set_root(nullptr);  // the root asked to go: a fresh empty root stands in
        }
    }
    graveyard_.clear();
    ++frames_;
}

}  // namespace zarvo
