// The web view where the platform has no browser engine to embed (the desktop and headless
// runs): an honest stand-in that does what the one page the app loads would do. load() checks
// that the page is a file of the resource tree and reports, through the engine's completion
// queue (on the next frame when asked between frames, never inside load()), the navigation
// that page makes: the page's own file URL with the device profile's user agent after '#',
// percent-encoded as by urlEscape:
//
//     file:///.../resources/lib/analytics/ua.html#Mozilla%2F5.0%20%28iPhone%3B...
//
// A reader takes everything after the first '#' and unescapes it once. A missing page is logged
// on channel "native" and reported, the same way, as an error. Every load is kept in loads()
// for tests. The queue, storage and log must outlive the web view; destroying it drops what it has not
// reported.
#pragma once

#include <string>
#include <vector>

#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/native/web_view.hpp"

namespace engine {

class Storage;

class StandInWebView final : public WebView {
  public:
    // Reports go through the completion queue; pages are looked up in the storage's resources.
    StandInWebView(TaskQueue& completions, const Storage& storage, const Log& log, std::string userAgent);
    ~StandInWebView() override;

    void load(std::string_view page, LifetimeToken owner, WebViewListener listener) override;

    const std::vector<std::string>& loads() const { return m_loads; }

  private:
    TaskQueue& m_completions;
    const Storage& m_storage;
    const Log& m_log;
    std::string m_userAgent;
    std::vector<std::string> m_loads;
    Lifetime m_lifetime;  // guards every queued report
};

}  // namespace engine
