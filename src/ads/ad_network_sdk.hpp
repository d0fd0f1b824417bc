// What a network provider asks of its ad network's SDK, the engine plug-in of AdMob, Kidoz or
// Appodeal: start with a listener and options, load, show and hide an ad type, ask whether one
// is loaded, hand over user details. The SDK reports through the listener, on the engine's
// event thread, events of the form {"phase", "type", "response", "data"}; a provider relies on
// isLoaded answering true only for an ad that show can display at once, and on a "closed"
// event after every interstitial or rewarded video shown.
//
// No network SDK exists on this platform: NoAdNetwork stands in for each and declines
// everything, as a network with no fill would, so every path of the providers runs. The
// provider owns its SDK; the listener dies with it.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ads {

class AdNetworkSdk {
  public:
    using Listener = std::function<void(const nlohmann::json& event)>;
    virtual ~AdNetworkSdk() = default;

    virtual void init(Listener listener, const nlohmann::json& options) = 0;
    virtual void load(const std::string& type, const nlohmann::json& options) = 0;
    virtual void show(const std::string& type, const nlohmann::json& options) = 0;
    virtual void hide(const std::string& type, const nlohmann::json& options) = 0;
    // options: null, or what the provider hands along (Appodeal's banner parameters).
    virtual bool isLoaded(const std::string& type, const nlohmann::json& options) = 0;
    virtual void setUserDetails(const nlohmann::json& details) = 0;
    // The network's own test ad unit of the type, which developer devices load; "" when the
    // network has none for it.
    virtual std::string testAdUnitId(const std::string& type) const = 0;
};

// Starts nothing, reports nothing, loads nothing: every ad counts as not loaded.
class NoAdNetwork final : public AdNetworkSdk {
  public:
    void init(Listener, const nlohmann::json&) override {}
    void load(const std::string&, const nlohmann::json&) override {}
    void show(const std::string&, const nlohmann::json&) override {}
    void hide(const std::string&, const nlohmann::json&) override {}
    bool isLoaded(const std::string&, const nlohmann::json&) override { return false; }
    void setUserDetails(const nlohmann::json&) override {}
    std::string testAdUnitId(const std::string&) const override { return {}; }
};

}  // namespace ads
