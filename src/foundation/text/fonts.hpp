// The font choice and the text-fitting searches. Fonts keeps the `fonts` map of settings.json
// (language code -> font name) and the current `defaultFont`, which stays the system font until
// setLanguage finds a non-empty entry for the language; the translation module calls
// setLanguage with the language it chose. The fitting searches measure real glyphs through the
// renderer (engine::RenderBackend::measureText), counting up from size 1.
//
// Fonts belongs to the AppContext that made it; it reads the renderer and the screen
// metrics it is given at each call, and both must outlive it. Nothing fails: a missing or malformed map
// copies nothing (one warning for a malformed one), and a box that cannot hold size 1 gives 0. The searches
// stop at kMaxFontSize, so an empty text or an unbounded box cannot keep them counting for ever.
//
// FontFiles is where a font name becomes a file, for the renderer's font resolver.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"

namespace engine {
class RenderBackend;
class Storage;
}  // namespace engine

namespace foundation {

// What calculateOptimalFontSize gives: the largest fitting size, and the probe's height one size
// above it (where the search stopped).
struct FontFit {
    int size = 0;
    double height = 0;
    bool operator==(const FontFit&) const = default;
};

// The largest font size up to which the search counts; sizes are whole content units.
inline constexpr int kMaxFontSize = 1000;

// The largest whole size at which the text in the font is strictly narrower than maxWidth and
// strictly lower than maxHeight, counting up from 1; 0 when size 1 already fails.
int getOptimalSize(engine::RenderBackend& renderer, const std::string& font, const std::string& text,
                   double maxWidth, double maxHeight);
// The same search for a probe of that many letters "a", testing the width only.
FontFit calculateOptimalFontSize(engine::RenderBackend& renderer, int characters, double maxWidth,
                                 const std::string& font);

// A font is named by its file name (without extension) in the resource fonts folders, never by
// a path: a name from a settings table must not open a file elsewhere (a pipe would hang the
// first text drawn). A name that is not found, or not a plain name, draws in the game's own
// default font, so the renderer never falls back to opening the name as it was given. A name
// refused for being a path says so once. Storage and logger must outlive it.
class FontFiles {
  public:
    FontFiles(const engine::Storage& storage, Logger& logger) : m_storage(storage), m_logger(logger) {}
    std::filesystem::path find(const std::string& name);

  private:
    const engine::Storage& m_storage;
    Logger& m_logger;
    std::set<std::string> m_refused;
};

class Fonts {
  public:
    // The font the platform draws in when nothing else is chosen (shipped in resources/fonts).
    static constexpr const char* kSystemFont = "DejaVuSans";
    static constexpr const char* kChannel = "fonts";

    // Text is measured by renderer.
    Fonts(engine::RenderBackend& renderer, const ScreenMetrics& screen, Logger& logger);

    // Copies every entry of the section; a missing section copies nothing. Entries whose value
    // is not a text are skipped with a warning.
    void init(const nlohmann::json& section);
    // The language's font becomes defaultFont when the map holds a non-empty one for it.
    void setLanguage(const std::string& code);

    const std::string& defaultFont() const { return m_defaultFont; }
    // The font mapped to the language, or "" when there is none.
    std::string fontFor(const std::string& code) const;
    // The map as copied by init: language code -> font name.
    const nlohmann::json& map() const { return m_map; }

    // Missing bounds take the screen metrics' content width w and height h.
    int getOptimalSize(const std::string& font, const std::string& text,
                       std::optional<double> maxWidth = std::nullopt,
                       std::optional<double> maxHeight = std::nullopt) const;
    FontFit calculateOptimalFontSize(int characters, double maxWidth, const std::string& font) const;

  private:
    struct Parts {
        engine::RenderBackend& renderer;
        const ScreenMetrics& screen;
        Logger& logger;
    };
    Parts m_ctx;
    nlohmann::json m_map = nlohmann::json::object();
    std::string m_defaultFont = kSystemFont;
};

// The current defaultFont of the fonts, or the system font before start-up made them (null).
std::string getFont(const Fonts* fonts);

}  // namespace foundation
