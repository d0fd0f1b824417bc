/*
 * Draws a box along one of three paths: a plain fill, a triangle fan for rounded corners, or a
 * texture baked on the CPU when a fill effect is set. Baking is keyed on effect, fill and pixel
 * size, and a changed key discards both the pixels and the texture made from them. The texture is
 * created only at draw time, so the pixels can be had without a draw context.
 */
#include "engine/display/rect_object.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/draw_context.hpp"

namespace engine {

void RectObject::draw(DrawContext& dc, const Affine& world, double opacity) {
    if (fillEffect) return drawEffect(dc, world, opacity);
    Color c = withAlpha(fill, opacity);
    // The radius is held to half the shorter side so corners cannot overlap: a 100 x 20 box with
    // radius 30 gets 10.
    double r = std::min({cornerRadius, width / 2, height / 2});
    if (!m_rounded || r <= 0.5) return dc.fillBox(world, localBounds(), c);
    // A fan from the centre round four quarter circles of six steps each.
    thread_local std::vector<Point> points;
    thread_local std::vector<int> indices;
    points.clear();
    indices.clear();
    points.push_back({width / 2, height / 2});
    const int steps = 6;
    Point corners[4] = {{width - r, r}, {width - r, height - r}, {r, height - r}, {r, r}};
    // Corner 0 sweeps from -90 to 0 degrees, from (width - r, 0) to (width, r), and each later
    // corner starts 90 degrees on, so the rim is one continuous loop.
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= steps; ++s) {
            double a = (k * 90.0 - 90.0 + 90.0 * s / steps) * M_PI / 180.0;
            points.push_back({corners[k].x + r * std::cos(a), corners[k].y + r * std::sin(a)});
        }
    // Four corners of seven points give n = 28 with the centre at index 0; the last triangle joins
    // point 28 back to point 1.
    int n = static_cast<int>(points.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i == n ? 1 : i + 1);
    }
    dc.fillTriangles(world, points, indices, c);
}

const Bitmap* RectObject::rasterise(double pixelsPerUnit) {
    if (!fillEffect) return nullptr;
    auto pixels = [&](double units) {
        double p = std::round(units * pixelsPerUnit);
        // The range is tested while still a double, since converting NaN or an oversized value to
        // int is undefined. Such sizes become 0 and bake nothing.
        return std::isfinite(p) && p >= 1 && p <= 1 << 14 ? static_cast<int>(p) : 0;
    };
    const Baked want{*fillEffect, fill, pixels(width), pixels(height)};
    if (m_baked && *m_baked == want) return m_bakedPixels.empty() ? nullptr : &m_bakedPixels;
    // The key is stored before anything can give up, so an empty result is remembered too and not
    // attempted again on each call.
    m_baked = want;
    m_bakedPixels = {};
    m_bakedTexture.reset();
    m_bakedTextureTried = false;
    if (want.pixelWidth <= 0 || want.pixelHeight <= 0) return nullptr;
    // The box in white, filtered, then tinted: the same order an image's pixels go through.
    Bitmap box(want.pixelWidth, want.pixelHeight);
    std::memset(box.pixels(), 0xFF, static_cast<size_t>(box.pitch()) * static_cast<size_t>(box.height()));
    m_bakedPixels = applyFillEffect(box, want.effect, pixelsPerUnit);
    multiplyTint(m_bakedPixels, want.fill);
    return m_bakedPixels.empty() ? nullptr : &m_bakedPixels;
}

void RectObject::drawEffect(DrawContext& dc, const Affine& world, double opacity) {
    const Bitmap* pixels = rasterise(dc.pixelScale());
    if (!pixels) return;
    if (!m_bakedTexture && !m_bakedTextureTried) {
        // Set before the attempt, so a texture that cannot be made is not retried every frame,
        // only after the next bake.
        m_bakedTextureTried = true;
        m_bakedTexture = dc.backend().createTexture(*pixels);
    }
    if (!m_bakedTexture) return;
    const Rect whole{0, 0, static_cast<double>(m_bakedTexture.width()),
                     static_cast<double>(m_bakedTexture.height())};
    // The fill is in the pixels already: drawn untinted.
    dc.textureBox(world, localBounds(), m_bakedTexture, whole, withAlpha(Color{}, opacity),
                  BlendMode::Normal);
}

void RectObject::describe(nlohmann::json& out) const {
    if (fillEffect) out["effect"] = std::string(fillEffectName(fillEffect->kind));
}

}  // namespace engine
