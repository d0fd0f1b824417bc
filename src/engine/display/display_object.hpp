// Display objects: groups, rectangles, rounded rectangles, images and texts. Every object is
// owned by its parent group (the stage owns the top); game code holds plain pointers for the
// life of the object, and handles where it must outlive it. removeSelf() detaches the object
// at once; its memory is freed at the frame's fixed point, so a listener may remove its own
// object or a sibling while it runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/display/render_backend.hpp"
#include "engine/input/events.hpp"

namespace engine {

class DisplayTree;
class Group;

enum class DisplayKind { Group, Rect, RoundedRect, Image, Text };
const char* kindName(DisplayKind kind);

using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

class DisplayObject {
public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    DisplayKind kind() const { return m_kind; }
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

protected:
    DisplayObject(DisplayKind kind, DisplayTree& tree);

private:
    friend class Group;
    friend class DisplayTree;

    DisplayKind m_kind;
    DisplayTree& m_tree;
    Group* m_parent = nullptr;
    ObjectId m_handle;
    bool m_removed = false;
    ListenerList<TouchListener> m_touch;
    ListenerList<TapListener> m_tap;
};

class Group : public DisplayObject {
public:
    explicit Group(DisplayTree& tree) : DisplayObject(DisplayKind::Group, tree) {}

    // Takes ownership; the child is drawn above the existing ones.
    DisplayObject* insert(std::unique_ptr<DisplayObject> child);
    // Moves an object of the same tree from its current parent into this group, on top.
    void insert(DisplayObject& child);
    size_t numChildren() const { return m_children.size(); }
    DisplayObject* child(size_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
    Rect localBounds() const override;

private:
    friend class DisplayObject;
    friend class DisplayTree;
    std::unique_ptr<DisplayObject> detach(DisplayObject& child);
    std::vector<std::unique_ptr<DisplayObject>> m_children;
};

class RectObject : public DisplayObject {
public:
    RectObject(DisplayTree& tree, DisplayKind kind = DisplayKind::Rect) : DisplayObject(kind, tree) {}
    double cornerRadius = 0;  // rounded rectangles only
    Color strokeColor{0, 0, 0, 0};
    double strokeWidth = 0;
};

class ImageObject : public DisplayObject {
public:
    explicit ImageObject(DisplayTree& tree) : DisplayObject(DisplayKind::Image, tree) {}
    std::string imagePath;                 // as asked for (relative to its base directory)
    std::filesystem::path resolvedFile;    // the file actually loaded ("@2x" when chosen)
    TextureInfo texture;
    double naturalWidth = 0, naturalHeight = 0;  // content units
    BlendMode blend = BlendMode::Normal;
};

class TextObject : public DisplayObject {
public:
    explicit TextObject(DisplayTree& tree) : DisplayObject(DisplayKind::Text, tree) {}
    ~TextObject() override;

    const std::string& text() const { return m_text; }
    const TextStyle& style() const { return m_style; }
    // Both re-measure the text: width and height follow the new natural size.
    void setText(std::string text);
    void setStyle(TextStyle style);
    // The cached texture, rendered again when the text, style or scale changed.
    TextureInfo texture(double pixelScale);

private:
    void remeasure();
    std::string m_text;
    TextStyle m_style;
    TextureInfo m_texture;
    double m_textureScale = 0;
    bool m_dirty = true;
};

}  // namespace engine
