// The display tree: the stage, the scene layer at its bottom, and every display object.
// Objects created without a parent go on the stage above the scene layer, so popups and
// overlays lie above every scene. The tree hands out handles, finds objects by handle, keeps
// removed objects alive until collectGarbage() at the frame's fixed point, and tells
// subscribers (animations, focus) when an object leaves. It owns the image cache, and lets go
// of the textures nothing on the stage shows when a scene's view leaves.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/display/display_object.hpp"
#include "engine/display/image_cache.hpp"
#include "engine/display/picture_cache.hpp"
#include "engine/display/stamp_cache.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"

namespace engine {

// The kinds the tree makes; whoever uses one includes its header.
class CanvasObject;
class ImageObject;
class ImageSheet;
struct ImageSheetDef;
class RectObject;
class TextObject;

struct RectDef {
    double x = 0, y = 0, width = 0, height = 0;
    double cornerRadius = 0;  // above 0 makes a rounded rectangle
    Color fill;
};

struct ImageDef {
    std::string file;
    BaseDir base = BaseDir::Resource;
    // Size in content units; unset takes the image's natural size.
    std::optional<double> width, height;
    double x = 0, y = 0;
};

struct TextDef {
    std::string text;
    double x = 0, y = 0;
    std::string font;
    double fontSize = 14;
    double width = 0;  // wrap width; 0 for one line per line break
    std::string align = "left";
    Color fill;
};

class DisplayTree {
  public:
    // storage and renderer may be null in tests that need neither images nor text.
    DisplayTree(const Log& log, const Storage* storage, RenderBackend* renderer);
    ~DisplayTree();

    Group& stage() { return *m_stage; }
    Group& sceneLayer() { return *m_sceneLayer; }

    // Content units per output pixel is 1 / contentScale; "@2x" files are chosen from 1.3 on.
    void setContentScale(double scale) { m_contentScale = scale; }
    double contentScale() const { return m_contentScale; }
    RenderBackend* renderer() const { return m_renderer; }
    ImageCache& images() { return m_images; }
    // Image files decoded for canvas stamps, kept for the tree's life.
    StampCache& stamps() { return m_stamps; }
    // Picture files decoded for fill effects and stamps of images, bounded; let go with the
    // image cache.
    DecodedImages& decodedImages() { return m_decoded; }
    // Buffers of big bitmaps that went away, for the next ones (canvases, filtered pixels).
    BitmapPool& bitmapPool() { return m_pool; }
    const Storage* storage() const { return m_storage; }
    const Log& log() const { return m_log; }
    // Releases the textures of image files that no object on the stage shows, and the decoded
    // pictures.
    void releaseImageCache();

    Group* newGroup(Group* parent = nullptr);
    RectObject* newRect(Group* parent, const RectDef& def);
    // Null (with a warning) when the file is missing or does not decode.
    ImageObject* newImage(Group* parent, const ImageDef& def);
    // A sheet of frames cut from one image file (image_sheet.hpp says what it refuses).
    std::optional<ImageSheet> newImageSheet(const ImageSheetDef& def);
    // An image of frame number frameNumber (from 1) of the sheet, at the frame's size, centred
    // on (0, 0); null (with a warning) for a frame the sheet does not have or a file gone bad.
    ImageObject* newImage(Group* parent, const ImageSheet& sheet, int frameNumber);
    TextObject* newText(Group* parent, const TextDef& def);
    // An off-screen canvas of width x height content units, centred on its (x, y).
    CanvasObject* newCanvas(Group* parent, double width, double height);

    // Null for an id whose object is gone (its slot may hold a newer object by now).
    DisplayObject* find(ObjectId h) const;
    template <class T>
    T* find(ObjectId h) const {
        return dynamic_cast<T*>(find(h));
    }

    // Called for every object (children first) that leaves the tree.
    using RemovalHook = std::function<void(DisplayObject&)>;
    [[nodiscard]] Subscription onRemoved(RemovalHook hook) { return m_removalHooks.add(std::move(hook)); }

    // Frees removed objects; the frame calls it at its fixed point. After a scene's view has
    // gone, it also releases the image cache.
    void collectGarbage();
    size_t liveCount() const { return m_liveCount; }

    // Resolves an image file for the content scale: "name@2x.ext" when the scale calls
    // for it and the file exists, else the file itself. Empty when neither exists.
    std::filesystem::path resolveImage(const std::filesystem::path& file) const;

  private:
    friend class DisplayObject;
    template <class T>
    T* adopt(Group* parent, std::unique_ptr<T> obj);
    ObjectId registerObject(DisplayObject* obj);
    void unregister(DisplayObject& obj);
    void retire(std::unique_ptr<DisplayObject> obj);

    const Log& m_log;
    const Storage* m_storage;
    RenderBackend* m_renderer;
    ImageCache m_images;
    StampCache m_stamps{*this};
    DecodedImages m_decoded;
    BitmapPool m_pool;
    bool m_sceneViewLeft = false;
    double m_contentScale = 1;

    struct Slot {
        DisplayObject* obj = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> m_slots{Slot{}};  // slot 0 is never used
    std::vector<uint32_t> m_freeSlots;
    size_t m_liveCount = 0;
    std::vector<std::unique_ptr<DisplayObject>> m_graveyard;
    ListenerList<RemovalHook> m_removalHooks;
    bool m_destroying = false;

    std::unique_ptr<Group> m_stage;
    Group* m_sceneLayer = nullptr;
};

}  // namespace engine
