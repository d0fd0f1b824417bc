// What start-up asks of the layers above the foundation (analytics, counters, translations,
// ads, popups). The foundation only knows these small interfaces; the composition root plugs
// in the real modules.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace foundation {

// The one door through which the app reports what the child does. A label of null takes the
// app's package name; an event reaches every active tracker when the tracker it names is
// active, a screen view only the named tracker.
class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void init(const nlohmann::json& section, const std::string& uuid,
                      const std::string& packageName) = 0;
    virtual void event(const std::string& category, const std::string& action,
                       const nlohmann::json& label = nullptr, const std::string& tracker = "ga_app",
                       std::optional<double> value = std::nullopt) = 0;
    virtual void scene(const std::string& name, const std::string& tracker = "ga_app") = 0;
    // While set, no period-of-use hit is sent (a full-screen ad is up).
    virtual void setIgnore(bool ignore) = 0;
};

class StatHatService {
  public:
    virtual ~StatHatService() = default;
    // False when the options are refused.
    virtual bool init(const nlohmann::json& options) = 0;
    // delivered, when given, hears once whether the count reached the service (a 2xx answer);
    // it is not called when the count is refused or no connection exists.
    virtual void count(const std::string& stat, double count,
                       std::function<void(bool delivered)> delivered = {}) = 0;
};

// The table with every secret (an API or account key, a token) replaced by "<hidden>", for
// the lines that show a configuration.
inline nlohmann::json withoutSecrets(const nlohmann::json& table) {
    if (!table.is_structured()) return table;
    nlohmann::json out = table;
    for (auto& [key, value] : out.items()) {
        if (key == "apiKey" || key == "accountKey" || key == "user_key" || key == "token")
            value = "<hidden>";
        else
            value = withoutSecrets(value);
    }
    return out;
}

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
    // Appends a record for every advertised app of the provider, in the provider's order, for
    // a list of tiles; nothing when the ad layer has none.
    virtual void showAllNativeAds(std::vector<nlohmann::json>& list, const std::string& provider) {
        (void)list;
        (void)provider;
    }
};

class PopupService {
  public:
    virtual ~PopupService() = default;
    virtual void registerPopup(const std::string& name, const std::string& folder) = 0;
};

}  // namespace foundation
