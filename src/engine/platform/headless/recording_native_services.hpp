// The headless twin of the device's native services. It records every call as one JSON
// line ({"op": "alert" | "openUrl" | "statusBar" | "immersive" | "capture", ...}) and answers
// alerts from a script of button choices (1 when the script is empty), posted to the task
// queue so that the answer arrives on a later frame, as on a device.
// It holds references to the queue, which must outlive it, and owns the record.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/task_queue.hpp"
#include "engine/native/native_services.hpp"

namespace engine {

class RecordingNativeServices : public NativeServices {
  public:
    // Writes a screenshot and returns its path (empty on failure).
    using CaptureHook = std::function<std::string()>;

    explicit RecordingNativeServices(TaskQueue& tasks, CaptureHook capture = {});

    void showAlert(const AlertRequest& request, AlertCallback callback) override;
    bool openUrl(const std::string& url) override;
    void setStatusBarHidden(bool hidden) override;
    void setImmersiveSticky() override;
    std::string captureScreen() override;

    // The button the next alert answers: 1-based, 0 for cancelled.
    void pushAlertAnswer(int index) { m_alertAnswers.push_back(index); }
    // What openUrl answers from now on (true unless told otherwise).
    void setOpenUrlResult(bool result) { m_openUrlResult = result; }

    const std::vector<nlohmann::json>& record() const { return m_record; }

  private:
    TaskQueue& m_tasks;
    CaptureHook m_capture;
    std::deque<int> m_alertAnswers;
    bool m_openUrlResult = true;
    std::vector<nlohmann::json> m_record;
};

}  // namespace engine
