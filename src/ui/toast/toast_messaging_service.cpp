/*
 * Builds each notice on the heap and keeps it in a list that is swept of removed ones whenever
 * another is made.
 */
#include "ui/toast/toast_messaging_service.hpp"

#include <algorithm>

namespace ui {

ToastMessagingService::ToastMessagingService(engine::Engine& engine, const foundation::ScreenMetrics& screen,
                                             const foundation::Fonts* fonts)
    : m_engine(engine), m_screen(screen), m_fonts(fonts) {}

ToastMessagingService::~ToastMessagingService() = default;

ToastMessage& ToastMessagingService::createMessage(const std::string& text) {
    std::erase_if(m_messages, [](const auto& m) { return m->removed(); });
    // The list holds pointers, so its growth moves no message: references to running notices, and
    // the this held by their timers, stay good.
    m_messages.push_back(std::make_unique<ToastMessage>(
        ToastParts{.engine = m_engine, .screen = m_screen, .font = foundation::getFont(m_fonts)}, text));
    return *m_messages.back();
}

size_t ToastMessagingService::liveCount() const {
    return static_cast<size_t>(
        std::count_if(m_messages.begin(), m_messages.end(), [](const auto& m) { return !m->removed(); }));
}

}  // namespace ui
