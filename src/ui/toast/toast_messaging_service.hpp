// toastMessagingService: makes the toast notices (toast_message.hpp) and keeps them while they
// run. The service owns every message it made; a message that has been removed is let go when
// the next one is made, and the service's end cleans up whatever still runs, so no slide or
// hide timer outlives it. Messages are independent: two shown at once lie over each other.
// The engine, the screen metrics and the fonts must outlive the service. Nothing fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/fonts.hpp"
#include "ui/toast/toast_message.hpp"

namespace ui {

class ToastMessagingService {
  public:
    // fonts: the default font's source; null draws in the system font.
    ToastMessagingService(engine::Engine& engine, const foundation::ScreenMetrics& screen,
                          const foundation::Fonts* fonts);
    ~ToastMessagingService();
    ToastMessagingService(const ToastMessagingService&) = delete;
    ToastMessagingService& operator=(const ToastMessagingService&) = delete;

    // A notice hidden above the screen, laid out by the screen as it stands now. The reference
    // holds until the service goes, or until the message is removed and another is made.
    ToastMessage& createMessage(const std::string& text);
    // Messages made and not removed yet.
    size_t liveCount() const;

  private:
    engine::Engine& m_engine;
    const foundation::ScreenMetrics& m_screen;
    const foundation::Fonts* m_fonts;
    std::vector<std::unique_ptr<ToastMessage>> m_messages;
};

}  // namespace ui
