#include "engine/display/image_sheet.hpp"

#include <cmath>
#include <sstream>

namespace engine {

ImageSheet::ImageSheet(std::string file, std::filesystem::path resolved, double contentWidth,
                       double contentHeight, std::vector<Rect> frames)
    : m_file(std::move(file)),
      m_resolved(std::move(resolved)),
      m_contentWidth(contentWidth),
      m_contentHeight(contentHeight),
      m_frames(std::move(frames)) {}

std::optional<Rect> ImageSheet::frame(int number) const {
    if (number < 1 || static_cast<size_t>(number) > m_frames.size()) return std::nullopt;
    return m_frames[static_cast<size_t>(number - 1)];
}

std::string ImageSheet::checkFrames(const std::vector<Rect>& frames, double contentWidth,
                                    double contentHeight) {
    if (frames.empty()) return "the sheet has no frames";
    if (!(contentWidth > 0) || !(contentHeight > 0) || !std::isfinite(contentWidth) ||
        !std::isfinite(contentHeight))
        return "the sheet has no size";
    // A frame reaching past the edge would sample pixels of no frame (or none at all): the
    // layout and the sheet disagree, which is worth saying at once rather than drawing wrong.
    for (size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        bool inside = f.width > 0 && f.height > 0 && f.x >= 0 && f.y >= 0 && f.x + f.width <= contentWidth &&
                      f.y + f.height <= contentHeight;
        if (!inside) {
            std::ostringstream why;
            why << "frame " << i + 1 << " (" << f.x << ", " << f.y << ", " << f.width << " x " << f.height
                << ") is not inside the sheet's " << contentWidth << " x " << contentHeight;
            return why.str();
        }
    }
    return {};
}

}  // namespace engine
