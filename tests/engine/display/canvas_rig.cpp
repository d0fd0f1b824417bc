/*
 * Gives tests a display tree over a recording renderer and turns a drawn frame into a flat list of
 * RGBA pixels, row by row. Pictures go into the temporary folder by name, and the tree loads them
 * back by that name. Drawing scales the stage by the rig's scale, saves the output as a PNG and
 * decodes it again, so a test sees what was really rendered.
 */
#include "canvas_rig.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/display/draw_context.hpp"

namespace canvas_testing {

CanvasRig::CanvasRig(double scale, int outputWidth, int outputHeight)
    : m_backend(outputWidth, outputHeight, m_log), m_scale(scale) {
    // Set before the storage and the tree exist, so that warnings logged while they are built are
    // collected too.
    m_log.setHook([this](engine::LogLevel level, std::string_view, std::string_view message) {
        if (level <= engine::LogLevel::Warning) m_warnings.emplace_back(message);
    });
    m_storage = std::make_unique<engine::Storage>(
        engine::StorageDirs::forDataDir(SCRATCH_RESOURCE_DIR, m_dir.path()), m_log);
    (void)m_storage->ensureDirs();
    m_tree =
        std::make_unique<engine::DisplayTree>(m_log, m_storage.get(), m_backend.ok() ? &m_backend : nullptr);
    m_tree->setContentScale(scale);
}

CanvasRig::~CanvasRig() {
    // The tree holds pointers to the storage and the backend, so it goes before them.
    m_tree.reset();
}

std::string CanvasRig::writePicture(const std::string& name, int width, int height,
                                    const std::function<Rgba(int, int)>& at) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return name;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c = at(x, y);
            // Rows are stepped by pitch, which may be larger than width * 4.
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            for (int k = 0; k < 4; ++k) p[k] = c[static_cast<size_t>(k)];
        }
    IMG_SavePNG(s, m_storage->pathFor(name, engine::BaseDir::Temporary).string().c_str());
    SDL_FreeSurface(s);
    return name;
}

engine::ImageObject* CanvasRig::image(const std::string& name, engine::Group* parent) {
    return m_tree->newImage(parent, {.file = name, .base = engine::BaseDir::Temporary});
}

std::vector<Rgba> CanvasRig::drawFrame() {
    m_backend.beginFrame({0, 0, 0, 1});
    {
        // The inner block destroys the context before endFrame is called.
        engine::DrawContext dc(m_backend, m_scale);
        dc.drawObject(m_tree->stage(), engine::Affine::scale(m_scale, m_scale), 1.0);
    }
    m_backend.endFrame();
    auto file = m_dir.path() / ("frame" + std::to_string(m_frames++) + ".png");
    std::vector<Rgba> out;
    // Any failure gives an empty list, which outputAt must not be asked to index.
    if (!m_backend.savePng(file)) return out;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            out.push_back({p[0], p[1], p[2], p[3]});
        }
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace canvas_testing
