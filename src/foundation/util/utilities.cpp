/*
 * Builds simple shape buttons, converts colour records and tables, and finds file extensions. Util
 * does the work with the tree, renderer and logger it is given; Utilities wraps its own Util and
 * adds print-logger output before or after delegating. The only state that changes between calls
 * is the set of reported names inside each Util, so two instances remember names separately.
 */
#include "foundation/util/utilities.hpp"

#include "engine/display/display_tree.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/engine.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/util/extensions.hpp"

namespace foundation {

namespace {

// The button kinds createButton knows; anything else builds nothing.
bool knownButtonType(const std::string& type) {
    return type == "circle" || type == "rectangleText" || type == "rectangle";
}

}  // namespace

Util::Util(engine::DisplayTree& tree, engine::RenderBackend& renderer, Logger& logger)
    : m_ctx{tree, renderer, logger} {}

std::vector<std::string> Util::split(std::string_view text, std::string_view separators) {
    return extensions::split(text, separators);
}

// {255, 128, 0} gives 1, about 0.502 and 0. Values are not clamped, so 510 gives 2. Several bad
// components still cause only one warning, and the good ones keep their values.
std::array<double, 3> Util::convertRGB(const nlohmann::json& rgb) const {
    std::array<double, 3> out{};
    bool bad = !rgb.is_object();
    const char* keys[] = {"r", "g", "b"};
    for (size_t i = 0; i < 3 && rgb.is_object(); ++i) {
        auto it = rgb.find(keys[i]);
        if (it != rgb.end() && it->is_number())
            out[i] = it->get<double>() / 255;
        else
            bad = true;
    }
    if (bad)
        m_ctx.logger.warning(kChannel, "convertRGB: not an {r, g, b} record, missing parts read as 0:", rgb);
    return out;
}

std::string Util::jsonToString(const nlohmann::json& table) {
    if (!table.is_object() && !table.is_array()) return "";
    std::string out;
    // An empty out marks the first entry. That test holds because each entry adds at least " = ",
    // even with an empty key and value.
    auto add = [&out](const std::string& key, const nlohmann::json& value) {
        if (!out.empty()) out += ", ";
        out += key + " = " + textOf(value);
    };
    if (table.is_object())
        for (const auto& [key, value] : table.items()) add(key, value);
    else
        for (size_t i = 0; i < table.size(); ++i) add(std::to_string(i + 1), table[i]);
    return out;
}

engine::Group* Util::createButton(const nlohmann::json& fill, double fillAlpha, const nlohmann::json& stroke,
                                  double strokeWidth, const std::string& type, const ButtonOptions& options) {
    // Tested before anything is created or converted, so an unknown type leaves no empty group on
    // the stage and logs no colour warning.
    if (!knownButtonType(type)) return nullptr;
    engine::DisplayTree& tree = m_ctx.tree;
    // Each conversion warns on its own, so a call with two bad records logs two warnings.
    // fillAlpha applies to the fill alone; the stroke is always opaque.
    const auto f = convertRGB(fill);
    const auto s = convertRGB(stroke);
    const engine::Color fillColor{static_cast<float>(f[0]), static_cast<float>(f[1]),
                                  static_cast<float>(f[2]), static_cast<float>(fillAlpha)};
    const engine::Color strokeColor{static_cast<float>(s[0]), static_cast<float>(s[1]),
                                    static_cast<float>(s[2]), 1};
    engine::Group* group = tree.newGroup();
    // Without a file the button is still built and returned, just without its image; the warning
    // is the only sign.
    auto image = [&](double width, double height) {
        if (options.defaultFile.empty()) {
            m_ctx.logger.warning(kChannel, "createButton: no image given for a " + type + " button");
            return;
        }
        tree.newImage(group, engine::ImageDef{.file = options.defaultFile, .width = width, .height = height});
    };

    if (type == "circle") {
        // The circle is a square with its corners fully rounded: a radius of 20 gives a 40 by 40
        // rectangle with corner radius 20, and the image is stretched to the same 40 by 40.
        const double d = 2 * options.radius;
        engine::RectObject* shape =
            tree.newRect(group, {.width = d, .height = d, .cornerRadius = options.radius, .fill = fillColor});
        shape->strokeColor = strokeColor;
        shape->strokeWidth = strokeWidth;
        image(d, d);
    } else if (type == "rectangleText") {
        engine::RectObject* shape = tree.newRect(
            group, {.width = options.width, .height = options.height, .cornerRadius = 4, .fill = fillColor});
        shape->strokeColor = strokeColor;
        shape->strokeWidth = strokeWidth;
        tree.newText(group, {.text = options.label, .font = options.font, .fontSize = options.fontSize});
    } else {
        // The plain rectangle leaves the stroke width at the display's default.
        engine::RectObject* shape = tree.newRect(
            group, {.width = options.width, .height = options.height, .cornerRadius = 4, .fill = fillColor});
        shape->strokeColor = strokeColor;
        image(options.width, options.height);
    }
    if (options.callback) group->addTapListener(options.callback);
    return group;
}

FontFit Util::calculateOptimalFontSize(int characters, double maxWidth, const std::string& font) const {
    // The foundation:: qualifier is required: inside the class the plain name finds this member
    // and hides the free function.
    return foundation::calculateOptimalFontSize(m_ctx.renderer, characters, maxWidth, font);
}

// "archive.tar.gz" gives "gz", ".profile" gives "profile", and "photo." gives "photo", since the
// empty piece after its dot is dropped. "." alone gives an empty string.
std::string Util::getFileExtension(std::string_view name) {
    // This return also takes the empty name, on which front() and back() below would be undefined.
    if (name.find('.') == std::string_view::npos) return std::string(name);
    std::vector<std::string_view> pieces;
    // Each round adds the piece up to the next dot, and the last round adds the rest. A name with
    // n dots therefore gives n + 1 pieces, some of them possibly empty. The pieces are views into
    // name and are copied only on return.
    for (size_t start = 0;;) {
        size_t dot = name.find('.', start);
        pieces.push_back(
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A leading dot gives no empty first piece and a trailing dot no empty last one.
    if (name.front() == '.') pieces.erase(pieces.begin());
    if (name.back() == '.' && !pieces.empty()) pieces.pop_back();
    return pieces.empty() ? std::string() : std::string(pieces.back());
}

Utilities::Utilities(engine::DisplayTree& tree, engine::RenderBackend& renderer, Logger& logger,
                     engine::NativeServices& native, PrintLogger::Sink print)
    : m_util(tree, renderer, logger),
      m_print(std::move(print), [&native](std::string title, std::string text) {
          // The alert gets an empty third field and a callback that ignores its argument, so
          // nothing here reacts to how the alert is closed.
          native.showAlert({std::move(title), std::move(text), {}}, [](int) {});
      }) {}

engine::Group* Utilities::createButton(const nlohmann::json& fill, double fillAlpha,
                                       const nlohmann::json& stroke, double strokeWidth,
                                       const std::string& type, const ButtonOptions& options) {
    // The empty line is written before the button is built.
    if (type == "rectangleText") m_print.log("");
    return m_util.createButton(fill, fillAlpha, stroke, strokeWidth, type, options);
}

std::string Utilities::reportToGoogleOnce(const std::string& name) {
    // firstReport both tests and records the name, so it must be called exactly once per report; a
    // second call for the same name would answer false and suppress the line.
    if (m_util.firstReport(name)) m_print.log("package name clicked: " + name);
    return name;
}

}  // namespace foundation
