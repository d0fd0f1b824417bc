/*
 * Finds font files by name, searches for the largest text size that fits, and keeps the current
 * language's font. The free searches do the measuring; the Fonts methods of the same names supply
 * the renderer and, for one of them, default bounds. init fills the language map that setLanguage
 * reads, so it has to run first for a language to change the default font.
 */
#include "foundation/text/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <system_error>

#include "engine/display/render_backend.hpp"
#include "engine/engine.hpp"
#include "engine/storage/storage.hpp"

namespace foundation {

std::filesystem::path FontFiles::find(const std::string& name) {
    const auto fallback = m_storage.pathFor("fonts/DejaVuSans.ttf", engine::BaseDir::Resource);
    if (name.empty()) return fallback;
    // The explicit length 3 keeps the NUL character in the set; without it the literal would end
    // there and names with an embedded NUL would pass.
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        // insert reports true only for a new name, which limits the warning to one per refused
        // name.
        if (m_refused.insert(name).second)
            m_logger.warning("fonts",
                             "refusing the font name \"" + name +
                                 "\": a font is named by its file name in the resource fonts folders");
        return fallback;
    }
    // The folder outranks the extension: an .otf in "fonts" is taken before a .ttf in "lib/fonts".
    for (const char* dir : {"fonts", "lib/fonts", "Resource/Fonts"})
        for (const char* ext : {".ttf", ".otf"}) {
            auto p = m_storage.pathFor(std::string(dir) + "/" + name + ext, engine::BaseDir::Resource);
            std::error_code ec;
            // The error_code overload reports a failed lookup as false instead of throwing, so the
            // search moves on to the next candidate.
            if (!p.empty() && std::filesystem::is_regular_file(p, ec)) return p;
        }
    return fallback;
}

namespace {

engine::Size measure(engine::RenderBackend& renderer, const std::string& text, const std::string& font,
                     int size) {
    return renderer.measureText(text, engine::TextStyle{.font = font, .size = static_cast<double>(size)});
}

// A bound that is not a number fits nothing; comparisons with NaN are false anyway, but say so.
double boundOf(double value) {
    return std::isnan(value) ? 0 : value;
}

}  // namespace

int getOptimalSize(engine::RenderBackend& renderer, const std::string& font, const std::string& text,
                   double maxWidth, double maxHeight) {
    maxWidth = boundOf(maxWidth);
    maxHeight = boundOf(maxHeight);
    int size = 1;
    engine::Size probe = measure(renderer, text, font, size);
    // The loop stops at the first size that does not fit. If the text is 10 wide per size step and
    // maxWidth is 100, size 9 passes with 90, size 10 fails because 100 is not below 100, and the
    // result is 9.
    while (size < kMaxFontSize && probe.width < maxWidth && probe.height < maxHeight) {
        ++size;
        probe = measure(renderer, text, font, size);
    }
    // At the cap the last size was not tested, so the one below it is the last known fit.
    return size - 1;
}

FontFit calculateOptimalFontSize(engine::RenderBackend& renderer, int characters, double maxWidth,
                                 const std::string& font) {
    maxWidth = boundOf(maxWidth);
    // A negative count cast straight to size_t would ask for an enormous string; the clamp makes
    // it an empty one and also caps the allocation.
    const std::string text(static_cast<size_t>(std::clamp(characters, 0, 100000)), 'a');
    int size = 1;
    engine::Size probe = measure(renderer, text, font, size);
    while (size < kMaxFontSize && probe.width < maxWidth) {
        ++size;
        probe = measure(renderer, text, font, size);
    }
    return {size - 1, probe.height};
}

Fonts::Fonts(engine::RenderBackend& renderer, const ScreenMetrics& screen, Logger& logger)
    : m_ctx{renderer, screen, logger} {}

void Fonts::init(const nlohmann::json& section) {
    Logger& log = m_ctx.logger;
    log.debug(kChannel, "Mapping fonts");
    if (section.is_null()) return;
    if (!section.is_object()) {
        log.warning(kChannel, "the fonts section is not an object; no fonts mapped");
        return;
    }
    for (const auto& [language, font] : section.items()) {
        if (!font.is_string()) {
            log.warning(kChannel, "font for " + language + " is not a text; skipped");
            continue;
        }
        // A repeated init replaces the entries it names and keeps the others.
        m_map[language] = font;
        log.log(kChannel, language + " " + font.get<std::string>());
    }
}

void Fonts::setLanguage(const std::string& code) {
    m_ctx.logger.log(kChannel, "setting language to " + code);
    std::string font = fontFor(code);
    // A language with no font, or an empty one, leaves the previous choice in place; it does not
    // go back to the system font.
    if (!font.empty()) m_defaultFont = font;
}

std::string Fonts::fontFor(const std::string& code) const {
    auto it = m_map.find(code);
    return it != m_map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int Fonts::getOptimalSize(const std::string& font, const std::string& text, std::optional<double> maxWidth,
                          std::optional<double> maxHeight) const {
    // The namespace prefix is needed: the unqualified name would find this member, not the free
    // function. The screen is read here at each call, so a changed size counts at once.
    return foundation::getOptimalSize(m_ctx.renderer, font, text, maxWidth.value_or(m_ctx.screen.w),
                                      maxHeight.value_or(m_ctx.screen.h));
}

FontFit Fonts::calculateOptimalFontSize(int characters, double maxWidth, const std::string& font) const {
    return foundation::calculateOptimalFontSize(m_ctx.renderer, characters, maxWidth, font);
}

std::string getFont(const Fonts* fonts) {
    return fonts ? fonts->defaultFont() : Fonts::kSystemFont;
}

}  // namespace foundation
