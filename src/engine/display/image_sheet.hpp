// An image sheet: one image file cut into numbered frame rectangles. Every image made from a
// frame (DisplayTree::newImage with a sheet) shows the sheet's one texture, shared through the
// image cache, through its `source` rectangle; its own width and height are the frame's size.
//
// A sheet is a small value (file, content size, frames): it owns no texture, so it may outlive
// the cache's entry, and a frame image made after the cache let the texture go loads the file
// again. Frames are numbered from 1, in the order they were given, as sheet layouts number them.
//
// DisplayTree::newImageSheet refuses (one warning on channel "display", nullopt) a file that is
// missing or does not decode, a sheet without frames, and a frame that is empty or reaches
// outside the content size; newImage refuses a frame number outside 1..frameCount() the same way.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"

namespace engine {

struct ImageSheetDef {
    std::string file;
    BaseDir base = BaseDir::Resource;
    // In the sheet's content units: pixels of its base-resolution file ("@2x" files are twice).
    std::vector<Rect> frames;
    // The sheet's size in content units; unset takes the base-resolution file's own size.
    std::optional<double> contentWidth, contentHeight;
};

class ImageSheet {
  public:
    const std::string& file() const { return m_file; }                        // as asked for
    const std::filesystem::path& resolvedFile() const { return m_resolved; }  // "@2x" when chosen
    double contentWidth() const { return m_contentWidth; }
    double contentHeight() const { return m_contentHeight; }
    size_t frameCount() const { return m_frames.size(); }
    // Frame number n (from 1); nullopt outside 1..frameCount().
    std::optional<Rect> frame(int number) const;

    // Checks the frames against the content size; the reason when one does not fit, else empty.
    static std::string checkFrames(const std::vector<Rect>& frames, double contentWidth,
                                   double contentHeight);

  private:
    friend class DisplayTree;
    ImageSheet(std::string file, std::filesystem::path resolved, double contentWidth, double contentHeight,
               std::vector<Rect> frames);

    std::string m_file;
    std::filesystem::path m_resolved;
    double m_contentWidth = 0, m_contentHeight = 0;
    std::vector<Rect> m_frames;
};

}  // namespace engine
