// A hidden web view: it loads a page of the resource tree and tells its listener where the page
// navigates, which is how a page hands a value to the app (lib/analytics/ua.html reports the
// browser's user agent this way). Nothing is shown.
//
// Every report arrives on the frame loop, never inside load(), and only while the owner given to
// load() lives and the web view itself exists. A page that is not there is reported as an error
// (and logged once where it is found).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/lifetime.hpp"

namespace engine {

struct WebViewNavigation {
    bool isError = false;
    std::string url;           // where the page navigated; empty on error
    std::string errorMessage;  // when isError
};
using WebViewListener = std::function<void(const WebViewNavigation&)>;

class WebView {
  public:
    virtual ~WebView() = default;
    // page is a name in the resource tree ("lib/analytics/ua.html").
    virtual void load(std::string_view page, LifetimeToken owner, WebViewListener listener) = 0;
};

}  // namespace engine
