// Display objects and groups. Every object is owned by its parent group (the stage owns the
// top); game code holds plain pointers for the life of the object, and handles where it must
// outlive it. removeSelf() detaches the object at once; its memory is freed at the frame's
// fixed point, so a listener may remove its own object or a sibling while it runs.
//
// A kind of object is a subclass in a file of its own (shapes, images, texts here): it draws
// itself (draw), names itself and adds its own fields to the tree dump (kindName, describe),
// and says where it is hit (hitsLocal). Containers also give their children and may clip them.
// The engine's draw walk, the tree dump and the touch dispatcher know no kind by name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/display/render_backend.hpp"
#include "engine/input/events.hpp"

namespace engine {

class DisplayTree;
class DrawContext;
class Group;
class ImageCache;

using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

class DisplayObject {
  public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // The kind's name in tree dumps: "group", "rect", "image" ...
    virtual std::string_view kindName() const = 0;
    ObjectId handle() const { return m_handle; }
    Group* parent() const { return m_parent; }
    DisplayTree& tree() const { return m_tree; }
    bool isRemoved() const { return m_removed; }

    std::string name;
    double x = 0, y = 0;
    double anchorX = 0.5, anchorY = 0.5;  // ignored by groups, whose origin is their position
    double width = 0, height = 0;
    double xScale = 1, yScale = 1;
    double rotation = 0;  // degrees
    double alpha = 1;
    bool isVisible = true;
    bool isHitTestable = false;  // receives touches even when invisible or fully transparent
    Color fill;

    // Listeners that live as long as the object; touchListeners().add() gives a removable one.
    void addTouchListener(TouchListener fn) { m_touch.addForLife(std::move(fn)); }
    void addTapListener(TapListener fn) { m_tap.addForLife(std::move(fn)); }
    bool hasTouchListeners() const { return !m_touch.empty(); }
    bool hasTapListeners() const { return !m_tap.empty(); }
    ListenerList<TouchListener>& touchListeners() { return m_touch; }
    ListenerList<TapListener>& tapListeners() { return m_tap; }

    void toFront();
    void toBack();
    // Detaches this object (and its children) from the tree; see the header comment.
    void removeSelf();

    // From this object's local space to its parent's.
    Affine localTransform() const;
    // From local space to content (stage) coordinates.
    Affine contentTransform() const;
    Point contentToLocal(Point content) const;
    Point localToContent(Point local) const;
    // The object's own box in local space (groups: the box around their children).
    virtual Rect localBounds() const;
    // Effective visibility for drawing and touches: visible and not transparent, up the tree.
    bool isShown() const;

    // Draws the object: world maps its local space to output pixels; alpha is its own alpha
    // times its parents'. Only shown objects are drawn (DrawContext::drawObject checks).
    virtual void draw(DrawContext& dc, const Affine& world, double opacity) = 0;
    // Adds the kind's own fields to its tree-dump entry; the common ones are there already.
    virtual void describe(nlohmann::json& out) const { (void)out; }
    // Whether a point in local space is on the object (leaves; containers are hit through
    // their children).
    virtual bool hitsLocal(Point local) const { return localBounds().contains(local); }
    // Containers have children, drawn first to last and hit last to first; leaves have none.
    virtual bool isContainer() const { return false; }
    virtual size_t childCount() const { return 0; }
    virtual DisplayObject* childAt(size_t i) const {
        (void)i;
        return nullptr;
    }
    // A container's clip in its local space: children are drawn and hit only inside it.
    virtual const std::optional<Rect>& childClip() const;
    // Marks the cached images the object draws, so releasing the cache keeps them.
    virtual void keepImages(ImageCache& cache) const { (void)cache; }

  protected:
    explicit DisplayObject(DisplayTree& tree);

  private:
    friend class Group;
    friend class DisplayTree;

    DisplayTree& m_tree;
    Group* m_parent = nullptr;
    ObjectId m_handle;
    bool m_removed = false;
    size_t m_indexInParent = 0;  // a hint: where the parent last saw this object
    ListenerList<TouchListener> m_touch;
    ListenerList<TapListener> m_tap;
};

class Group : public DisplayObject {
  public:
    explicit Group(DisplayTree& tree) : DisplayObject(tree) {}

    // Takes ownership; the child is drawn above the existing ones.
    DisplayObject* insert(std::unique_ptr<DisplayObject> child);
    // Moves an object of the same tree from its current parent into this group, on top.
    void insert(DisplayObject& child);
    size_t numChildren() const;
    DisplayObject* child(size_t i) const;
    Rect localBounds() const override;

    // Children are drawn and hit only inside this rectangle of the group's local space; unset
    // (the default) does not clip. A rotated group clips to the box around its turned clip.
    std::optional<Rect> clip;

    std::string_view kindName() const override { return "group"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;
    bool isContainer() const override { return true; }
    size_t childCount() const override { return numChildren(); }
    DisplayObject* childAt(size_t i) const override { return child(i); }
    const std::optional<Rect>& childClip() const override { return clip; }

  private:
    friend class DisplayObject;
    friend class DisplayTree;
    std::unique_ptr<DisplayObject> detach(DisplayObject& child);
    // Closes the gaps detach leaves, once for any number of removals.
    void compact() const;
    mutable std::vector<std::unique_ptr<DisplayObject>> m_children;
    mutable size_t m_gaps = 0;
};

}  // namespace engine
