#include "app/capture.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/output_file.hpp"
#include "engine/engine.hpp"
#include "engine/storage/file_reader.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/log/logger.hpp"

namespace app {

namespace {

// Of the storage's temporary-file pattern, so a draft a killed run leaves is cleared at the
// next start.
constexpr const char* kDraftName = ".screenshot.png.tmp-drafts";
// Far beyond the largest output's PNG.
constexpr std::size_t kMaxPngBytes = std::size_t{1} << 30;

// A PNG ends with its IEND chunk. The image writer does not report every failed write (a full
// disk loses the tail when the file is closed), so a draft counts once its end is there.
bool holdsWholePng(const std::string& bytes) {
    static constexpr std::string_view kEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return bytes.size() >= kEnd.size() && std::string_view(bytes).ends_with(kEnd);
}

constexpr std::string_view kCapturePrefix = "capture-";
constexpr std::string_view kCaptureSuffix = ".png";

// N of "capture-N.png", or nothing for any other name.
std::optional<uint64_t> captureNumber(std::string_view name) {
    if (name.size() <= kCapturePrefix.size() + kCaptureSuffix.size() || !name.starts_with(kCapturePrefix) ||
        !name.ends_with(kCaptureSuffix))
        return std::nullopt;
    const auto digits =
        name.substr(kCapturePrefix.size(), name.size() - kCapturePrefix.size() - kCaptureSuffix.size());
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoull(std::string(digits));
}

std::vector<std::pair<uint64_t, std::string>> capturesIn(const engine::Storage& storage) {
    std::vector<std::pair<uint64_t, std::string>> captures;
    for (const auto& name : storage.listDir(storage.pathFor("", engine::BaseDir::Temporary)))
        if (auto n = captureNumber(name)) captures.emplace_back(*n, name);
    std::sort(captures.begin(), captures.end());
    return captures;
}

std::string nextCaptureName(const engine::Storage& storage) {
    const auto captures = capturesIn(storage);
    const uint64_t next = captures.empty() ? 1 : captures.back().first + 1;
    return std::string(kCapturePrefix) + std::to_string(next) + std::string(kCaptureSuffix);
}

void keepNewestCaptures(const engine::Storage& storage) {
    auto captures = capturesIn(storage);
    if (captures.size() <= kCapturesKept) return;
    captures.resize(captures.size() - kCapturesKept);
    for (const auto& [n, name] : captures)
        (void)storage.removeFile(storage.pathFor(name, engine::BaseDir::Temporary));
}

}  // namespace

bool takeScreenshot(engine::Engine& engine, const engine::Storage& storage, foundation::Logger& logger,
                    const std::filesystem::path& file) {
    const std::string what = "the screenshot";
    if (!mayWriteOutput(logger, file, what)) return false;
    const auto draft = storage.pathFor(kDraftName, engine::BaseDir::Temporary);
    auto& renderer = engine.platform().renderer();
    bool drawn;
    if (engine.platform().isHeadless()) {
        engine.draw();
        drawn = renderer.savePng(draft);
    } else {
        // A window's frame is read back while it is drawn.
        drawn = renderer.savePng(draft);
        engine.draw();
    }
    std::optional<std::string> png;
    if (drawn) png = engine::readRegularFile(draft, kMaxPngBytes, nullptr);
    (void)storage.removeFile(draft);
    if (!drawn) return false;  // the renderer has said why
    if (!png || !holdsWholePng(*png)) {
        logger.warning("main", "cannot write " + what + " to " + file.string() +
                                   ": the picture could not be made whole (is the disk full?)");
        return false;
    }
    return writeOutputFile(storage, logger, file, *png, what);
}

std::string captureScreen(engine::Engine& engine, const engine::Storage& storage,
                          foundation::Logger& logger) {
    auto file = storage.pathFor(nextCaptureName(storage), engine::BaseDir::Temporary);
    const bool written = takeScreenshot(engine, storage, logger, file);
    keepNewestCaptures(storage);
    return written ? file.string() : std::string();
}

}  // namespace app
