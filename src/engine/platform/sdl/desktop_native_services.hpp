// The desktop's native services: alerts in an SDL message box, URLs handed to the desktop's
// opener (xdg-open, started without a shell), and screen capture through a hook the renderer
// provides. A desktop window has no status bar and no immersive mode: those calls do nothing.
// The queue and the log must outlive this object. Failures are logged on channel "native"
// and answered as the interface says (alert index 0, openUrl false, empty capture path).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/native/native_services.hpp"

namespace engine {

// True for a URL the desktop may open: an http, https or mailto URL with something after the
// scheme, not starting with "-" (the opener would read it as an option), without spaces or
// control characters. Store links (market:) are refused: the desktop has no store.
bool isOpenableUrl(std::string_view url);

class DesktopNativeServices : public NativeServices {
  public:
    // Writes a screenshot and returns its path (empty on failure).
    using CaptureHook = std::function<std::string()>;

    DesktopNativeServices(TaskQueue& tasks, const Log& log, CaptureHook capture);

    // Blocks in the message box until the player answers; the answer is delivered on the queue.
    void showAlert(const AlertRequest& request, AlertCallback callback) override;
    bool openUrl(const std::string& url) override;
    void setStatusBarHidden(bool) override {}
    void setImmersiveSticky() override {}
    std::string captureScreen() override;

  private:
    TaskQueue& m_tasks;
    const Log& m_log;
    CaptureHook m_capture;
};

}  // namespace engine
