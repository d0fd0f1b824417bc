// image_resources, the template's image lookup: short image names to file paths, from an image
// configuration grouped by use (see ImageResources::init), and whether an image file exists.
// The template widgets and the reward-particle wrappers take their pictures through it; the
// running game hands it no configuration, so there it answers from an empty one.
//
// Every path answered is the configuration's baseDir followed by the file name found, joined
// without a separator. A section the configuration lacks, or an entry that is not a text,
// counts as missing.
//
// Failures, on channel "image_resources": getImage of a missing image is one warning and
// nullopt, the caller goes on. init without a configuration, and getIcon / getIconBg /
// getIconFg / getButtonBg / getObject of a missing image (or without baseDir) cannot be gone
// on from: they stop the app through engine::fatal. isImageExistingOnFileSystem never fails.
//
// The lookup refers to the engine, the logger and the device facts it is given, which must
// outlive it; it keeps only its configuration.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/log/logger.hpp"

namespace ui {

class ImageResources {
  public:
    static constexpr const char* kChannel = "image_resources";
    static constexpr const char* kMissingConfig = "general image config file is missing. Bailing out.";

    ImageResources(engine::Engine& engine, foundation::Logger& logger, const foundation::DeviceInfo& device);

    // The configuration replaces the current one. Keys: baseDir, default, one section per image
    // kind (named as getFileExtension names the kind), icons, icon_bg, icon_fg, button_bg,
    // objects; each section maps image names to file names. Anything but a table stops the app.
    void init(const nlohmann::json& config);

    // Whether an image file exists at path in directory (the documents directory when none is
    // given). On Android the resource tree is probed by making the image, as the packaged
    // resources there are no plain files; everywhere else by opening the file for reading.
    bool isImageExistingOnFileSystem(const std::string& path,
                                     std::optional<engine::BaseDir> directory = std::nullopt) const;
    // Whether the kind's section or default names the image; no path is built, so baseDir
    // need not be set.
    bool isImageExisting(const std::string& name, const std::string& kind) const;
    // From the kind's section, else (unless strict) from default; nullopt with a warning when
    // neither names it or baseDir is missing.
    std::optional<std::string> getImage(const std::string& name, const std::string& kind,
                                        bool strict = false) const;

    std::string getIcon(const std::string& name) const;
    std::string getIconBg(const std::string& name) const;
    std::string getIconFg(const std::string& name) const;
    std::string getButtonBg(const std::string& name) const;
    std::string getObject(const std::string& name) const;
    bool hasObject(const std::string& name) const;

    const nlohmann::json& config() const { return m_config; }

  private:
    // The file the section names for the image, if it names one.
    std::optional<std::string> fileIn(const char* section, const std::string& name) const;
    std::optional<std::string> baseDir() const;
    // The path from the section, or a stop with the message (logged with the message as the
    // logger's only argument when messageIsChannel, as getIconBg has always logged it).
    std::string stoppingLookup(const char* section, const std::string& name,
                               bool messageIsChannel = false) const;

    engine::Engine& m_engine;
    foundation::Logger& m_logger;
    const foundation::DeviceInfo& m_device;
    nlohmann::json m_config = nlohmann::json::object();
};

}  // namespace ui
