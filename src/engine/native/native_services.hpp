// Services the device offers the game: alerts, opening a URL, the status bar, immersive
// full screen, screen capture and whether another app is installed. The desktop and the
// headless twin implement them; the headless twin records every call and answers alerts from
// a script.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // empty: one "OK" button
};

// index is the 1-based button chosen, or 0 when the alert was cancelled.
using AlertCallback = std::function<void(int index)>;

class NativeServices {
  public:
    virtual ~NativeServices() = default;
    // The callback arrives on the frame loop, never inside this call.
    virtual void showAlert(const AlertRequest& request, AlertCallback callback) = 0;
    // Returns false when the URL could not be handed to the system.
    [[nodiscard]] virtual bool openUrl(const std::string& url) = 0;
    virtual void setStatusBarHidden(bool hidden) = 0;
    virtual void setImmersiveSticky() = 0;
    // Saves what is on screen as a PNG; returns the path written, empty on failure.
    virtual std::string captureScreen() = 0;

    // Whether another app, by its package name, is on the device. A phone asks its system; the
    // desktop and the headless twin answer from the list the device profile gives
    // (installedApps), empty unless one is given.
    virtual bool isAppInstalled(const std::string& package) const {
        return std::find(m_installedApps.begin(), m_installedApps.end(), package) != m_installedApps.end();
    }
    void setInstalledApps(std::vector<std::string> packages) { m_installedApps = std::move(packages); }

  private:
    std::vector<std::string> m_installedApps;
};

}  // namespace engine
