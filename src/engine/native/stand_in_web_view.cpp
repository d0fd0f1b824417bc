/*
 * Answers a page load without a browser: load() looks the page up in the resource tree, builds
 * either an error or a file URL carrying the user agent, and posts it to the completion queue,
 * which later hands it to the listener.
 */
#include "engine/native/stand_in_web_view.hpp"

#include <filesystem>

#include "engine/net/url.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

namespace {

constexpr std::string_view kChannel = "native";

// A file URL for an absolute path: each segment escaped, the slashes kept.
std::string fileUrl(const std::filesystem::path& path) {
    std::string out = "file://";
    const std::string text = path.generic_string();
    size_t start = 0;
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        out += urlEscape(std::string_view(text).substr(start, slash - start));
        if (slash < text.size()) out += '/';
        start = slash + 1;
    }
    return out;
}

}  // namespace

StandInWebView::StandInWebView(TaskQueue& completions, const Storage& storage, const Log& log,
                               std::string userAgent)
    : m_completions(completions), m_storage(storage), m_log(log), m_userAgent(std::move(userAgent)) {}

StandInWebView::~StandInWebView() = default;

void StandInWebView::load(std::string_view page, LifetimeToken owner, WebViewListener listener) {
    m_loads.emplace_back(page);
    WebViewNavigation navigation;
    const std::filesystem::path path = m_storage.pathFor(page, BaseDir::Resource);
    std::error_code ec;
    // With ec given, a failing lookup counts as a missing page instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        navigation.isError = true;
        navigation.errorMessage = "the page " + std::string(page) + " is not in the resources";
        m_log.error(kChannel, "web view: " + navigation.errorMessage);
    } else {
        navigation.url = fileUrl(std::filesystem::absolute(path, ec)) + "#" + urlEscape(m_userAgent);
    }
    // Two checks at delivery time: the guard drops the report if this web view is gone,
    // owner.alive() if the asker is.
    m_completions.post(
        m_lifetime.token().guard([owner = std::move(owner), listener = std::move(listener), navigation] {
            if (owner.alive() && listener) listener(navigation);
        }));
}

}  // namespace engine
