/*
 * Answers native calls without a device: each call appends a JSON entry to m_record, alert answers
 * go out through the task queue, and openUrl() and captureScreen() answer at once.
 */
#include "engine/platform/headless/recording_native_services.hpp"

#include <utility>

namespace engine {

RecordingNativeServices::RecordingNativeServices(TaskQueue& tasks, CaptureHook capture)
    : m_tasks(tasks), m_capture(std::move(capture)) {}

void RecordingNativeServices::showAlert(const AlertRequest& request, AlertCallback callback) {
    m_record.push_back({{"op", "alert"},
                        {"title", request.title},
                        {"message", request.message},
                        {"buttons", request.buttons}});
    int answer = 1;
    // An answer is taken from the script even when no callback is given, so each alert uses up one
    // entry.
    if (!m_alertAnswers.empty()) {
        answer = m_alertAnswers.front();
        m_alertAnswers.pop_front();
    }
    if (callback) m_tasks.post([callback = std::move(callback), answer] { callback(answer); });
}

bool RecordingNativeServices::openUrl(const std::string& url) {
    m_record.push_back({{"op", "openUrl"}, {"url", url}});
    return m_openUrlResult;
}

void RecordingNativeServices::setStatusBarHidden(bool hidden) {
    m_record.push_back({{"op", "statusBar"}, {"hidden", hidden}});
}

void RecordingNativeServices::setImmersiveSticky() {
    m_record.push_back({{"op", "immersive"}});
}

std::string RecordingNativeServices::captureScreen() {
    // The hook runs before the entry is written because the entry holds the path it returned;
    // without a hook an empty path is recorded.
    std::string path = m_capture ? m_capture() : std::string();
    m_record.push_back({{"op", "capture"}, {"path", path}});
    return path;
}

}  // namespace engine
