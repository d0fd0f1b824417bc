/*
 * Creates display objects, hands them to their parent group and gives out generational handles
 * that stop resolving once an object is retired. Removal has two steps: retire marks a subtree,
 * tells the hooks and frees its handles at once, while collectGarbage destroys the memory later,
 * so code still running on a removed object keeps a valid pointer. The image factories pick a
 * file, load it through the image cache and work out its size in content units before anything is
 * inserted, so a failed step leaves the tree's objects as they were.
 */
#include "engine/display/display_tree.hpp"

#include <system_error>

#include "engine/display/canvas_object.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/image_sheet.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

DisplayTree::DisplayTree(const Log& log, const Storage* storage, RenderBackend* renderer)
    : m_log(log), m_storage(storage), m_renderer(renderer), m_images(renderer), m_decoded(renderer) {
    m_stage = std::make_unique<Group>(*this);
    m_stage->name = "stage";
    auto layer = std::make_unique<Group>(*this);
    layer->name = "scenes";
    m_sceneLayer = static_cast<Group*>(m_stage->insert(std::move(layer)));
}

DisplayTree::~DisplayTree() {
    // Set before any object dies, so a retire caused by a destructor skips the removal hooks.
    // Destroying the objects in this body, not during member destruction, keeps the tree's other
    // members usable meanwhile, for instance when a canvas gives its pixel buffer back to the
    // tree's pool.
    m_destroying = true;
    m_graveyard.clear();
    m_stage.reset();
}

ObjectId DisplayTree::registerObject(DisplayObject* obj) {
    uint32_t index;
    if (!m_freeSlots.empty()) {
        // A reused slot keeps the generation that unregister raised: freed at generation 3, slot 7
        // comes back as {7, 4}, and the old {7, 3} finds nothing.
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    m_slots[index].obj = obj;
    ++m_liveCount;
    return {index, m_slots[index].generation};
}

void DisplayTree::unregister(DisplayObject& obj) {
    ObjectId h = obj.m_handle;
    // A repeated call ends here, because the first one cleared m_handle. Otherwise the slot would
    // enter the free list twice and two objects would end up sharing it.
    if (!h || h.index >= m_slots.size() || m_slots[h.index].generation != h.generation) return;
    m_slots[h.index].obj = nullptr;
    ++m_slots[h.index].generation;
    m_freeSlots.push_back(h.index);
    --m_liveCount;
    obj.m_handle = {};
}

DisplayObject* DisplayTree::find(ObjectId h) const {
    if (!h || h.index >= m_slots.size()) return nullptr;
    const Slot& s = m_slots[h.index];
    return s.generation == h.generation ? s.obj : nullptr;
}

void DisplayTree::retire(std::unique_ptr<DisplayObject> obj) {
    // Children first, so a hook never sees a parent gone before its child.
    std::function<void(DisplayObject&)> leave = [&](DisplayObject& o) {
        if (auto* g = dynamic_cast<Group*>(&o))
            for (auto& c : g->m_children)
                if (c) leave(*c);  // detach leaves gaps until the group's next walk
        // Hooks run between the mark and the unregister: they see isRemoved() as true while the
        // object's handle still resolves through find.
        o.m_removed = true;
        if (!m_destroying)
            m_removalHooks.walk([&](RemovalHook& hook) {
                hook(o);
                return false;
            });
        unregister(o);
    };
    leave(*obj);
    // Only the root moves here. Its descendants are still owned by their groups, so the whole
    // subtree is freed together in collectGarbage.
    m_graveyard.push_back(std::move(obj));
}

void DisplayTree::collectGarbage() {
    // Destructors of removed objects may remove further objects; loop until quiet.
    while (!m_graveyard.empty()) {
        // Moved out first, because a destructor that retires another object appends to
        // m_graveyard, which must not be the vector being cleared. The loop then picks up that
        // newcomer.
        auto batch = std::move(m_graveyard);
        m_graveyard.clear();
        batch.clear();
    }
    // Several requests since the last call still cost one cache release.
    if (m_sceneViewLeft) {
        m_sceneViewLeft = false;
        releaseImageCache();
    }
}

// Mark and sweep: walks from the stage with an explicit stack, lets each object mark its images,
// then has the cache release the rest. Visibility is not checked, so hidden objects keep theirs,
// but an object not inserted under the stage is not reached. m_decoded gets no marks and is
// emptied outright.
void DisplayTree::releaseImageCache() {
    std::vector<const DisplayObject*> todo{m_stage.get()};
    while (!todo.empty()) {
        const DisplayObject* o = todo.back();
        todo.pop_back();
        o->keepImages(m_images);
        for (size_t i = 0, n = o->childCount(); i < n; ++i) todo.push_back(o->childAt(i));
    }
    m_images.release();
    m_decoded.clear();
}

// A null parent means the stage itself, so the object lands on top of the stage's children, the
// scene layer included.
template <class T>
T* DisplayTree::adopt(Group* parent, std::unique_ptr<T> obj) {
    Group* into = parent ? parent : m_stage.get();
    return static_cast<T*>(into->insert(std::move(obj)));
}

Group* DisplayTree::newGroup(Group* parent) {
    auto g = std::make_unique<Group>(*this);
    return adopt(parent, std::move(g));
}

RectObject* DisplayTree::newRect(Group* parent, const RectDef& def) {
    auto r = std::make_unique<RectObject>(*this, def.cornerRadius > 0);
    r->x = def.x;
    r->y = def.y;
    r->width = def.width;
    r->height = def.height;
    r->cornerRadius = def.cornerRadius;
    r->fill = def.fill;
    return adopt(parent, std::move(r));
}

std::filesystem::path DisplayTree::resolveImage(const std::filesystem::path& file) const {
    std::error_code ec;
    if (m_contentScale >= 1.3) {
        auto hi = file.parent_path() / (file.stem().string() + "@2x" + file.extension().string());
        if (std::filesystem::is_regular_file(hi, ec)) return hi;
    }
    if (std::filesystem::is_regular_file(file, ec)) return file;
    return {};
}

ImageObject* DisplayTree::newImage(Group* parent, const ImageDef& def) {
    std::filesystem::path base =
        m_storage ? m_storage->pathFor(def.file, def.base) : std::filesystem::path(def.file);
    std::filesystem::path file = resolveImage(base);
    if (file.empty()) {
        m_log.warning("display", "image not found: " + def.file);
        return nullptr;
    }
    auto loaded = m_images.acquire(file);
    if (!loaded) {
        m_log.warning("display", "image does not decode: " + file.string());
        return nullptr;
    }
    const Texture* tex = m_images.texture(*loaded);
    double texWidth = tex ? tex->width() : 0, texHeight = tex ? tex->height() : 0;
    // resolveImage returns either the base path or its @2x sibling, so a different path means a
    // sharp version with two pixels per content unit.
    bool doubled = file != base;
    auto img = std::make_unique<ImageObject>(*this);
    img->imagePath = def.file;
    img->resolvedFile = file;
    img->setImage(*loaded);
    img->naturalWidth = texWidth / (doubled ? 2.0 : 1.0);
    img->naturalHeight = texHeight / (doubled ? 2.0 : 1.0);
    // The base file gives the size in content units: a sharp version may be a pixel off double.
    std::error_code ec;
    // For a base 101 pixels wide with a sharp version of 201, halving gives 100.5 and the base
    // gives 101. The halved size stays when the base is missing or cannot be measured.
    if (doubled && m_renderer && std::filesystem::is_regular_file(base, ec))
        if (auto baseSize = m_renderer->imageSize(base)) {
            img->naturalWidth = baseSize->width;
            img->naturalHeight = baseSize->height;
        }
    // Each side falls back on its own, without keeping proportions: a natural 100 x 50 with only
    // width 200 given becomes 200 x 50.
    img->width = def.width.value_or(img->naturalWidth);
    img->height = def.height.value_or(img->naturalHeight);
    img->x = def.x;
    img->y = def.y;
    return adopt(parent, std::move(img));
}

// Makes a description of the sheet, not a display object. Loading the image now makes a file that
// does not decode fail here rather than at the first frame.
std::optional<ImageSheet> DisplayTree::newImageSheet(const ImageSheetDef& def) {
    std::filesystem::path base =
        m_storage ? m_storage->pathFor(def.file, def.base) : std::filesystem::path(def.file);
    std::filesystem::path file = resolveImage(base);
    if (file.empty()) {
        m_log.warning("display", "image sheet not found: " + def.file);
        return std::nullopt;
    }
    auto loaded = m_images.acquire(file);
    if (!loaded) return std::nullopt;  // the backend said why, naming the file
    double width = def.contentWidth.value_or(0), height = def.contentHeight.value_or(0);
    // The file is measured only when a side is missing, and a given side still wins. If measuring
    // fails too, the missing side reaches checkFrames as 0.
    if (!def.contentWidth || !def.contentHeight) {
        // As for plain images: the base file gives the size, a sharp version is twice it.
        std::optional<Size> own;
        std::error_code ec;
        if (m_renderer && std::filesystem::is_regular_file(base, ec)) own = m_renderer->imageSize(base);
        if (!own)
            if (const Texture* tex = m_images.texture(*loaded))
                own = Size{tex->width() / (file != base ? 2.0 : 1.0),
                           tex->height() / (file != base ? 2.0 : 1.0)};
        if (own) {
            width = def.contentWidth.value_or(own->width);
            height = def.contentHeight.value_or(own->height);
        }
    }
    if (std::string why = ImageSheet::checkFrames(def.frames, width, height); !why.empty()) {
        m_log.warning("display", "image sheet " + def.file + " refused: " + why);
        return std::nullopt;
    }
    return ImageSheet(def.file, file, width, height, def.frames);
}

ImageObject* DisplayTree::newImage(Group* parent, const ImageSheet& sheet, int frameNumber) {
    std::optional<Rect> frame = sheet.frame(frameNumber);
    if (!frame) {
        m_log.warning("display",
                      "image sheet " + sheet.file() + " has no frame " + std::to_string(frameNumber));
        return nullptr;
    }
    // The cache answers the texture the sheet's other frames show, or loads it again after a
    // release: one texture per sheet either way.
    auto loaded = m_images.acquire(sheet.resolvedFile());
    if (!loaded) return nullptr;  // the backend said why, naming the file
    auto img = std::make_unique<ImageObject>(*this);
    img->imagePath = sheet.file();
    img->resolvedFile = sheet.resolvedFile();
    img->setImage(*loaded);
    // The natural size is that of the whole sheet, while source and the object's size are the
    // frame's: a 100 x 100 frame of a 400 x 100 sheet keeps 400 x 100 as natural size and shows at
    // 100 x 100.
    img->naturalWidth = sheet.contentWidth();
    img->naturalHeight = sheet.contentHeight();
    img->source = *frame;
    img->width = frame->width;
    img->height = frame->height;
    return adopt(parent, std::move(img));
}

TextObject* DisplayTree::newText(Group* parent, const TextDef& def) {
    auto t = std::make_unique<TextObject>(*this);
    t->x = def.x;
    t->y = def.y;
    t->fill = def.fill;
    // The definition's width becomes the wrapping width; it is not written to the object's own
    // width.
    TextStyle style{.font = def.font, .size = def.fontSize, .align = def.align, .wrapWidth = def.width};
    t->setStyle(style);
    t->setText(def.text);
    return adopt(parent, std::move(t));
}

CanvasObject* DisplayTree::newCanvas(Group* parent, double width, double height) {
    return adopt(parent, std::make_unique<CanvasObject>(*this, width, height));
}

}  // namespace engine
