/*
 * Answers image lookups from one JSON configuration, m_config, which init replaces and which
 * starts as an empty table, so lookups before init find nothing. The path lookups rest on fileIn
 * for the file name and baseDir for the prefix, and differ in what they do when one is missing:
 * getImage warns and returns nullopt, while the getters built on stoppingLookup end the app. The
 * file system check is separate and does not read the configuration.
 */
#include "ui/template_kit/image_resources.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/fatal.hpp"
#include "engine/display/image_object.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/util/utilities.hpp"

namespace ui {

ImageResources::ImageResources(engine::Engine& engine, foundation::Logger& logger,
                               const foundation::DeviceInfo& device)
    : m_engine(engine), m_logger(logger), m_device(device) {}

void ImageResources::init(const nlohmann::json& config) {
    // Only a missing configuration stops; any other value is kept, and its lookups find nothing.
    if (config.is_null() || config == false) engine::fatal(m_engine.log(), kChannel, kMissingConfig);
    m_config = config;
    m_logger.dump(kChannel, "init with options: ", m_config);
}

bool ImageResources::isImageExistingOnFileSystem(const std::string& path,
                                                 std::optional<engine::BaseDir> directory) const {
    const engine::BaseDir base = directory.value_or(engine::BaseDir::Documents);
    if (m_device.onAndroid && base == engine::BaseDir::Resource) {
        // Despite being const, this briefly puts an image on the display; it is removed again at
        // once, so no probe stays behind.
        engine::ImageObject* probe = m_engine.display().newImage(nullptr, {.file = path, .base = base});
        if (!probe) return false;
        probe->removeSelf();
        return true;
    }
    const std::filesystem::path file = m_engine.storage().pathFor(path, base);
    std::error_code ec;
    // The error code overload makes a failed file query count as "not a file" instead of throwing.
    // A directory is refused here too.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    // Opening it as well means that a file which exists but cannot be read counts as missing.
    return std::ifstream(file, std::ios::binary).is_open();
}

std::optional<std::string> ImageResources::fileIn(const char* section, const std::string& name) const {
    const auto names = m_config.find(section);
    // find on a configuration that is not a table gives end(), so such a value ends here as a
    // missing section.
    if (names == m_config.end() || !names->is_object()) return std::nullopt;
    const auto file = names->find(name);
    if (file == names->end() || !file->is_string()) return std::nullopt;
    return file->get<std::string>();
}

std::optional<std::string> ImageResources::baseDir() const {
    const auto base = m_config.find("baseDir");
    if (base == m_config.end() || !base->is_string()) return std::nullopt;
    return base->get<std::string>();
}

bool ImageResources::isImageExisting(const std::string& name, const std::string& kind) const {
    const std::string section = foundation::Util::getFileExtension(kind);
    // This matches getImage without strict. A name found only in default gives true here, while a
    // strict getImage still returns nullopt for it.
    return fileIn(section.c_str(), name) || fileIn("default", name);
}

std::optional<std::string> ImageResources::getImage(const std::string& name, const std::string& kind,
                                                    bool strict) const {
    const std::string section = foundation::Util::getFileExtension(kind);
    m_logger.debug(kChannel, "Request for " + name + " and " + section);
    std::optional<std::string> file = fileIn(section.c_str(), name);
    if (!file && !strict) file = fileIn("default", name);
    const std::optional<std::string> base = baseDir();
    // The default section's files get the same prefix. As nothing is put between the parts, "img/"
    // and "a.png" give "img/a.png", but "img" would give "imga.png".
    if (file && base) return *base + *file;
    m_logger.warning(kChannel, "Image " + name + " not found. Bailing out.");
    return std::nullopt;
}

std::string ImageResources::stoppingLookup(const char* section, const std::string& name,
                                           bool messageIsChannel) const {
    const std::optional<std::string> file = fileIn(section, name);
    const std::optional<std::string> base = baseDir();
    if (file && base) return *base + *file;
    const std::string message = "Image " + name + " not found. Bailing out.";
    // This relies on fatal not returning; otherwise the message would be logged again below.
    if (!messageIsChannel) engine::fatal(m_engine.log(), kChannel, message);
    // The message as the logger's only argument, so it is the line's channel with an empty
    // value; the stop itself then says nothing more.
    m_logger.error(message);
    engine::Log quiet;
    quiet.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
    // The hook sits on a Log made just for this call, so the engine's own log is not silenced. No
    // return follows, so here too fatal must not come back.
    engine::fatal(quiet, message, message);
}

std::string ImageResources::getIcon(const std::string& name) const {
    return stoppingLookup("icons", name);
}

std::string ImageResources::getIconBg(const std::string& name) const {
    return stoppingLookup("icon_bg", name, true);
}

std::string ImageResources::getIconFg(const std::string& name) const {
    return stoppingLookup("icon_fg", name);
}

std::string ImageResources::getButtonBg(const std::string& name) const {
    return stoppingLookup("button_bg", name);
}

// A missing object stops the app, so a caller that can do without the picture should ask hasObject
// first.
std::string ImageResources::getObject(const std::string& name) const {
    return stoppingLookup("objects", name);
}

bool ImageResources::hasObject(const std::string& name) const {
    m_logger.debug(kChannel, "Trying to find image : " + name);
    // Tests the same two things stoppingLookup needs, the entry and baseDir, so after true
    // getObject finds its path as long as the configuration is not replaced.
    return fileIn("objects", name) && baseDir();
}

}  // namespace ui
