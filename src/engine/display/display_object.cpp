/*
 * Keeps the links, order and ownership of the display tree and builds the transforms between its
 * spaces. A parent owns its children through a vector, and each child remembers its slot there.
 * Detaching empties the slot and leaves a gap, so code that walks, counts or reorders children
 * must call compact() first. A removed object passes from its parent to the tree, which holds it
 * from then on.
 */
#include "engine/display/display_object.hpp"

#include <algorithm>
#include <limits>

#include "engine/display/display_tree.hpp"
#include "engine/display/draw_context.hpp"

namespace engine {

DisplayObject::DisplayObject(DisplayTree& tree) : m_tree(tree) {
    m_handle = tree.registerObject(this);
}

DisplayObject::~DisplayObject() {
    if (m_handle) m_tree.unregister(*this);
}

// Compacting first makes the slot numbers match the live children. Moving B forward in A B C D
// gives A C D B, so only slots from B's old one onward are renumbered.
void DisplayObject::toFront() {
    if (!m_parent) return;
    m_parent->compact();
    auto& kids = m_parent->m_children;
    size_t at = m_indexInParent;
    std::rotate(kids.begin() + static_cast<std::ptrdiff_t>(at),
                kids.begin() + static_cast<std::ptrdiff_t>(at) + 1, kids.end());
    for (size_t i = at; i < kids.size(); ++i) kids[i]->m_indexInParent = i;
}

void DisplayObject::toBack() {
    if (!m_parent) return;
    m_parent->compact();
    auto& kids = m_parent->m_children;
    size_t at = m_indexInParent;
    std::rotate(kids.begin(), kids.begin() + static_cast<std::ptrdiff_t>(at),
                kids.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    for (size_t i = 0; i <= at; ++i) kids[i]->m_indexInParent = i;
}

void DisplayObject::removeSelf() {
    if (m_removed || !m_parent) return;
    // Must come before detach, which clears m_parent.
    if (m_parent == &m_tree.sceneLayer()) m_tree.m_sceneViewLeft = true;
    auto owned = m_parent->detach(*this);
    if (owned) m_tree.retire(std::move(owned));
}

// Factors apply right to left: anchor shift, scale, turn, move. With width 100, anchorX 0.5,
// xScale 2 and x 300, the left edge goes 0, -50, -100, 200.
Affine DisplayObject::localTransform() const {
    // Most objects are not turned: no sine and cosine for them (the same numbers either way).
    Affine t = rotation == 0
                   ? Affine{xScale, 0, 0, yScale, x, y}
                   : Affine::translate(x, y) * Affine::rotate(rotation) * Affine::scale(xScale, yScale);
    if (isContainer()) return t;
    return t * Affine::translate(-anchorX * width, -anchorY * height);
}

Affine DisplayObject::contentTransform() const {
    Affine t = localTransform();
    for (const DisplayObject* p = m_parent; p; p = p->m_parent) t = p->localTransform() * t;
    return t;
}

Point DisplayObject::contentToLocal(Point content) const {
    return contentTransform().inverse().apply(content);
}

Point DisplayObject::localToContent(Point local) const {
    return contentTransform().apply(local);
}

Rect DisplayObject::localBounds() const {
    return {0, 0, width, height};
}

const std::optional<Rect>& DisplayObject::childClip() const {
    // Static because the caller gets a reference, which must outlive the call.
    static const std::optional<Rect> kNone;
    return kNone;
}

bool DisplayObject::isShown() const {
    for (const DisplayObject* o = this; o; o = o->m_parent)
        if (!o->isVisible || o->alpha <= 0) return false;
    return true;
}

DisplayObject* Group::insert(std::unique_ptr<DisplayObject> child) {
    if (!child) return nullptr;
    child->m_parent = this;
    child->m_indexInParent = m_children.size();
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

// Ownership can only come from a current parent, so an object without one is ignored. Inserting a
// child into the group it is already in moves it to the top.
void Group::insert(DisplayObject& child) {
    if (&child == this || child.m_removed) return;
    // A group cannot go into its own subtree.
    for (const DisplayObject* p = this; p; p = p->m_parent)
        if (p == &child) return;
    if (!child.m_parent) return;
    auto owned = child.m_parent->detach(child);
    if (owned) insert(std::move(owned));
}

std::unique_ptr<DisplayObject> Group::detach(DisplayObject& child) {
    // The child knows where it sits, so removing many siblings costs no search each; the gap
    // it leaves is closed once, at the next walk over the children.
    size_t at = child.m_indexInParent;
    // A stale slot number gives null and changes nothing. Removing B from A B C leaves A, null, C
    // with C still numbered 2, so the other numbers stay valid until compact() runs.
    if (at >= m_children.size() || m_children[at].get() != &child) return nullptr;
    std::unique_ptr<DisplayObject> owned = std::move(m_children[at]);
    if (at + 1 == m_children.size())
        m_children.pop_back();
    else
        ++m_gaps;
    owned->m_parent = nullptr;
    return owned;
}

// Shifts live children down in order and renumbers them: A, null, C becomes A C with C at 1. It is
// const, on mutable members, so that reading methods can call it.
void Group::compact() const {
    if (m_gaps == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!m_children[i]) continue;
        if (out != i) m_children[out] = std::move(m_children[i]);
        m_children[out]->m_indexInParent = out;
        ++out;
    }
    m_children.resize(out);
    m_gaps = 0;
}

size_t Group::numChildren() const {
    compact();
    return m_children.size();
}

DisplayObject* Group::child(size_t i) const {
    compact();
    return i < m_children.size() ? m_children[i].get() : nullptr;
}

// Turned children count by the box around their four mapped corners. Hidden children count as
// well, and a group without children gives a default Rect.
Rect Group::localBounds() const {
    compact();
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool any = false;
    for (auto& c : m_children) {
        Rect b = c->localBounds();
        Affine t = c->localTransform();
        for (Point corner : {Point{b.x, b.y}, Point{b.x + b.width, b.y}, Point{b.x, b.y + b.height},
                             Point{b.x + b.width, b.y + b.height}}) {
            Point p = t.apply(corner);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            any = true;
        }
    }
    if (!any) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

void Group::draw(DrawContext& dc, const Affine& world, double opacity) {
    // A refused clip returns without popClip, so only a push that succeeded is popped at the end.
    if (clip && !dc.pushClip(world, *clip)) return;  // nothing of the group is inside the clip
    compact();
    for (size_t i = 0; i < m_children.size(); ++i) dc.drawObject(*m_children[i], world, opacity);
    if (clip) dc.popClip();
}

}  // namespace engine
