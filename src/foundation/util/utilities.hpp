// The two utility modules. Util is the template's utility table (lib/utilities/utilities, which
// the app publishes as `util`): text splitting, colour conversion, a table-to-text function,
// simple shape buttons, a text-fitting search, a once-only function and the file-extension
// function. Utilities is the app's older copy (Classes/Libraries/Utilities) with the same
// contracts, which also writes to the older print logger and lacks jsonToString and
// getFileExtension.
//
// Both refer to the engine (display tree, renderer) and logger they are given, and Utilities to
// the native alerts and the console too; all must outlive them. Nothing
// fails: an RGB record with missing or non-number components reads them as 0 with one warning
// on channel "utilities", and createButton of an unknown type builds nothing and returns null.
// Buttons are made without a parent (on the stage, as every parentless object); the caller
// inserts them where they belong and owns them through the display tree.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/display_object.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/native/native_services.hpp"
#include "foundation/log/print_logger.hpp"
#include "foundation/text/fonts.hpp"

namespace foundation {

// What createButton reads; each type reads only its own fields (see createButton).
struct ButtonOptions {
    double radius = 0;             // "circle"
    std::string defaultFile;       // "circle", "rectangle": the image (the original's `default`)
    double width = 0, height = 0;  // "rectangleText", "rectangle"
    std::string label, font;       // "rectangleText"
    double fontSize = 14;          // "rectangleText"
    engine::TapListener callback;  // any type: the group's tap listener
};

class Util {
  public:
    static constexpr const char* kChannel = "utilities";

    // Buttons are made in tree; fonts are measured by renderer.
    Util(engine::DisplayTree& tree, engine::RenderBackend& renderer, Logger& logger);

    // The pieces between runs of the separator class (default white space); see extensions::split.
    static std::vector<std::string> split(std::string_view text, std::string_view separators = "%s");
    // {r, g, b} of 0..255 as three fractions.
    std::array<double, 3> convertRGB(const nlohmann::json& rgb) const;
    // "key = value" for every entry, in the table's order, joined with ", "; "" for non-tables.
    static std::string jsonToString(const nlohmann::json& table);
    // A new group: a "circle" with an image, a rounded "rectangleText" with a label, or a rounded
    // "rectangle" with an image; null for any other type.
    engine::Group* createButton(const nlohmann::json& fill, double fillAlpha, const nlohmann::json& stroke,
                                double strokeWidth, const std::string& type, const ButtonOptions& options);
    FontFit calculateOptimalFontSize(int characters, double maxWidth, const std::string& font) const;
    // Gives the name back; the first call for a name runs the body, later ones only remember it.
    std::string reportToGoogleOnce(const std::string& name) {
        firstReport(name);
        return name;
    }
    // The once-only rule under both modules' reportToGoogleOnce: true for a name's first call.
    bool firstReport(const std::string& name) { return m_reported.insert(name).second; }
    // The text after the last dot; a name without a dot whole (see the .cpp for the dot rules).
    static std::string getFileExtension(std::string_view name);

  private:
    struct Parts {
        engine::DisplayTree& tree;
        engine::RenderBackend& renderer;
        Logger& logger;
    };
    Parts m_ctx;
    std::set<std::string> m_reported;
};

class Utilities {
  public:
    // print takes the print logger's lines (empty: stdout); alerts go to native.
    Utilities(engine::DisplayTree& tree, engine::RenderBackend& renderer, Logger& logger,
              engine::NativeServices& native, PrintLogger::Sink print);

    static std::vector<std::string> split(std::string_view text, std::string_view separators = "%s") {
        return Util::split(text, separators);
    }
    std::array<double, 3> convertRGB(const nlohmann::json& rgb) const { return m_util.convertRGB(rgb); }
    // As Util's; "rectangleText" also writes an empty line through the print logger.
    engine::Group* createButton(const nlohmann::json& fill, double fillAlpha, const nlohmann::json& stroke,
                                double strokeWidth, const std::string& type, const ButtonOptions& options);
    FontFit calculateOptimalFontSize(int characters, double maxWidth, const std::string& font) const {
        return m_util.calculateOptimalFontSize(characters, maxWidth, font);
    }
    // As Util's; the first call for a name prints "package name clicked: " + name.
    std::string reportToGoogleOnce(const std::string& name);

  private:
    Util m_util;
    PrintLogger m_print;
};

}  // namespace foundation
