#include "engine/display/rect_object.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/display/draw_context.hpp"

namespace engine {

void RectObject::draw(DrawContext& dc, const Affine& world, double opacity) {
    Color c = withAlpha(fill, opacity);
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
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= steps; ++s) {
            double a = (k * 90.0 - 90.0 + 90.0 * s / steps) * M_PI / 180.0;
            points.push_back({corners[k].x + r * std::cos(a), corners[k].y + r * std::sin(a)});
        }
    int n = static_cast<int>(points.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i == n ? 1 : i + 1);
    }
    dc.fillTriangles(world, points, indices, c);
}

}  // namespace engine
