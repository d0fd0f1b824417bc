// Services the device offers the game: alerts, opening a URL, the status bar, immersive
// full screen and screen capture. The desktop and the headless twin implement them; the
// headless twin records every call and answers alerts from a script.
#pragma once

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
};

}  // namespace engine
