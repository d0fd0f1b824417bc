// What start-up asks of the layers above the foundation (analytics, counters, translations,
// ads, popups). The foundation only knows these small interfaces; the composition root plugs
// in the real modules.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace foundation {

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void init(const nlohmann::json& section, const std::string& uuid,
                      const std::string& packageName) = 0;
    virtual void event(const std::string& category, const std::string& action,
                       const nlohmann::json& label = nullptr, const std::string& tracker = "ga_app",
                       std::optional<double> value = std::nullopt) = 0;
    virtual void scene(const std::string& name, const std::string& tracker = "ga_app") = 0;
};

class StatHatService {
  public:
    virtual ~StatHatService() = default;
    // False when the options are refused.
    virtual bool init(const nlohmann::json& options) = 0;
    virtual void count(const std::string& stat, double count) = 0;
};

class TranslationService {
  public:
    virtual ~TranslationService() = default;
    // Chooses the language; may reset the locale of the context.
    virtual void load() = 0;
};

class AdsService {
  public:
    virtual ~AdsService() = default;
    // One house-ad record of the provider ("HOUSE") for a list tile, or nothing: no catalogue,
    // the frequency cap not reached yet, no app to show. A record is an object with the
    // creative's image, button, title, link, creative, package, optional experiment, and the
    // folder its pictures are in (baseDir: "documents", "temporary", "applicationSupport" or
    // "resource"); the caller owns it. An ad layer with no house ads answers nothing.
    virtual std::optional<nlohmann::json> showNativeAd(const std::string& provider) {
        (void)provider;
        return std::nullopt;
    }
};

class PopupService {
  public:
    virtual ~PopupService() = default;
    virtual void registerPopup(const std::string& name, const std::string& folder) = 0;
};

}  // namespace foundation
