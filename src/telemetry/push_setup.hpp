// The push-notification set-up (`onesignal`): init() reads configuration/onesignalConfig.json
// (through the configuration loader), and on an Android device whose platform has a push app id
// starts the push service, then describes the device and the player to it with one tag set;
// onNotification() is the handler the service calls with an arriving notification, and reports
// the reminders to analytics. The running app makes none; a start-up step could.
//
// The push service itself is a platform SDK this desktop build does not have: the set-up talks to
// it through PushSdk, its four calls, and the desktop plugs in DecliningPushSdk, which says once
// that there is no push service and does nothing. The handler given to the SDK is guarded by the
// set-up's lifetime: a notification that arrives after the set-up has gone reaches nobody.
//
// How it fails (channel "onesignal"): a missing configuration reads as no app id (the loader
// logs its own error) and init() ends with "onesignal config not found. Not being initialized.";
// an app id that is not a text counts as missing. Nothing comes back from the SDK.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/lifetime.hpp"
#include "foundation/config/configuration.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/startup/services.hpp"

namespace telemetry {

// A notification's text, its optional data table (null when none) and whether the app was in
// front when it came.
using PushHandler =
    std::function<void(const std::string& message, const nlohmann::json& additionalData, bool isActive)>;

// What the set-up asks of the push service's SDK. An implementation calls the handler on the
// frame thread only.
class PushSdk {
  public:
    virtual ~PushSdk() = default;
    virtual void init(const std::string& appId, const std::string& projectNumber, PushHandler handler) = 0;
    virtual void setLogLevel(int logLevel, int visualLevel) = 0;
    virtual void sendTags(const nlohmann::json& tags) = 0;
    virtual void sendTag(const std::string& key, const std::string& value) = 0;
};

// The desktop's push service: there is none. The first call says so on the channel; every call
// does nothing and the handler is never called.
class DecliningPushSdk final : public PushSdk {
  public:
    explicit DecliningPushSdk(foundation::Logger& logger) : m_logger(logger) {}
    void init(const std::string& appId, const std::string& projectNumber, PushHandler handler) override;
    void setLogLevel(int logLevel, int visualLevel) override;
    void sendTags(const nlohmann::json& tags) override;
    void sendTag(const std::string& key, const std::string& value) override;

  private:
    void decline();
    foundation::Logger& m_logger;
    bool m_said = false;
};

// What the set-up reads. All must outlive it; analytics may be null (no reports).
struct PushSetupParts {
    const foundation::Configuration& configuration;
    const foundation::StateStore& state;
    const foundation::DeviceInfo& device;
    // The package name chosen at start-up (the context's pkg), or null.
    const nlohmann::json& pkg;
    foundation::Logger& logger;
    foundation::AnalyticsService* analytics = nullptr;
    PushSdk& sdk;
};

class PushSetup {
  public:
    static constexpr const char* kChannel = "onesignal";
    static constexpr const char* kSubject = "onesignal";

    explicit PushSetup(PushSetupParts parts) : m_parts(parts) {}

    void init();
    void onNotification(const std::string& message, const nlohmann::json& additionalData, bool isActive);
    // An empty key sends nothing; the value goes as its text form.
    void setTag(const std::string& key, const nlohmann::json& value);

    // The tag set init() sends.
    nlohmann::json tagSet() const;

  private:
    PushSetupParts m_parts;
    engine::Lifetime m_lifetime;
};

}  // namespace telemetry
