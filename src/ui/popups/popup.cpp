/*
 * Shows a popup made from a layered picture sheet and takes it away again. show builds the group
 * and hands each loaded layer to the virtual handleLayer, where subclasses attach their behaviour.
 * The display tree owns the objects, so the popup keeps only handles and looks them up through
 * live at each use. Presses run from an image's listener through the kit's handleTouchEvent to the
 * callback.
 */
#include "ui/popups/popup.hpp"

#include <cstdio>

#include "engine/engine.hpp"
#include "foundation/audio/sound.hpp"
#include "ui/kit/ui_kit.hpp"

namespace ui {

namespace {

template <class T = engine::DisplayObject>
T* live(const engine::DisplayTree& tree, engine::ObjectId id) {
    // Being found is not enough: an object already marked as removed counts as gone too.
    T* obj = tree.find<T>(id);
    return obj && !obj->isRemoved() ? obj : nullptr;
}

// A number as the app's scripts wrote it: "432", "432.5".
std::string number(double v) {
    char buf[32];
    // The longest result, such as "-1.2345678901234e-100", has 21 characters, so it fits the
    // buffer with its terminator.
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

}  // namespace

Popup::Popup(PopupManager& manager, PopupParts& parts, std::string folder, std::string name,
             PopupCallbacks callbacks)
    : m_manager(manager),
      m_parts(parts),
      m_folder(std::move(folder)),
      m_name(std::move(name)),
      m_callbacks(std::move(callbacks)) {}

Popup::~Popup() {
    // The image listeners capture this, so the pictures must not stay behind. Unlike hide, this
    // plays no sound.
    removeObjects();
}

// From here on the background is removed together with the popup; null makes the popup forget it
// without removing it.
void Popup::setBackground(engine::DisplayObject* background) {
    m_background = background ? background->handle() : engine::ObjectId{};
}

engine::Group* Popup::popupObject() const {
    return live<engine::Group>(m_parts.engine.display(), m_popupObject);
}

engine::Group* Popup::imageGrp() const {
    return live<engine::Group>(m_parts.engine.display(), m_imageGrp);
}

engine::DisplayObject* Popup::background() const {
    return live(m_parts.engine.display(), m_background);
}

void Popup::show(double width, double height, double x, double y) {
    if (m_parts.sound) m_parts.sound->loadAndPlaySoundFile(kSwish);
    if (logsBox()) m_parts.logger.dump("popup", "popup width / height " + number(width) + number(height));
    const std::string layout = m_folder + "/" + layoutPath();
    auto sheet = m_parts.sheets.createSheet(layout, layout + ".png");
    // The swish has already played by now, and popupObject() keeps its earlier value.
    if (!sheet) return;  // the handler has said why
    engine::Group* group = m_parts.sheets.createAllFrames(
        sheet->imageSheet, sheet->layout, {.width = width, .height = height, .centerX = x, .centerY = y}, {},
        [this](SheetImage* layer, const std::string& layerName) {
            if (!layer || !layer->image) return;
            // Named as its layer, for the tree dump and for whoever looks a layer up.
            layer->image->name = layerName;
            handleLayer(*layer->image, layerName);
        });
    // Set once createAllFrames has returned, so a handleLayer called during it cannot reach the
    // new group through popupObject() yet.
    if (group) m_popupObject = group->handle();
}

void Popup::hide() {
    if (m_parts.sound) m_parts.sound->loadAndPlaySoundFile(kSwish);
    m_hidden = true;
    removeObjects();
}

void Popup::removeObjects() {
    const auto& tree = m_parts.engine.display();
    // Empty and stale handles are skipped, so running this again after hide, as the destructor
    // does, is harmless.
    for (engine::ObjectId id : {m_popupObject, m_background, m_imageGrp})
        if (auto* obj = live(tree, id)) obj->removeSelf();
}

void Popup::handleLayer(engine::ImageObject& image, const std::string& layerName) {
    // Only layers that have an entry at this moment get a listener.
    if (m_callbacks.layers.contains(layerName)) setCallback(image, layerName);
}

void Popup::setCallback(engine::ImageObject& image, const std::string& layerName) {
    // The callback is looked up by name at each press, not captured, so an entry replaced or
    // erased later takes effect.
    onPress(image, [this, layerName](const engine::TouchEvent& event) {
        // A copy: the callback may hide the popup.
        auto it = m_callbacks.layers.find(layerName);
        if (it == m_callbacks.layers.end()) return;
        auto callback = it->second;
        if (callback) callback(event);
    });
}

void Popup::onPress(engine::ImageObject& image, std::function<void(const engine::TouchEvent&)> fn) {
    image.addTouchListener([this, fn = std::move(fn)](const engine::TouchEvent& event) {
        return m_parts.kit.handleTouchEvent(event, fn);
    });
}

engine::Group& Popup::ensureImageGrp() {
    // A group that has been removed in the meantime is replaced by a new one, so don't keep the
    // reference across a hide.
    if (auto* grp = imageGrp()) return *grp;
    engine::Group* grp = m_parts.engine.display().newGroup();
    m_imageGrp = grp->handle();
    return *grp;
}

void Popup::setAlpha(engine::ObjectId id, double alpha) const {
    if (auto* obj = live(m_parts.engine.display(), id)) obj->alpha = alpha;
}

}  // namespace ui
