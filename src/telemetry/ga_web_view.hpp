// What the measurement client needs of the platform's hidden web view: open one on a page of
// the resource folder and hear of each navigation (its URL, or the error code of one that
// failed) until the view is dropped. The composition root adapts the platform's web view to
// this; tests script it. Navigations arrive on the frame loop, never inside the opening call.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace telemetry {

struct GaNavigation {
    std::string url;
    std::optional<int> errorCode;
};

// The open view; dropping it removes the view, and no navigation is reported afterwards. The
// client drops it from inside its navigation callback, once it has what it came for.
class GaWebView {
  public:
    virtual ~GaWebView() = default;
};

struct GaWebViewFrame {
    double x = 0, y = 0, width = 0, height = 0;
};

// Null when the view cannot be made (the opener says why).
using GaWebViewOpener =
    std::function<std::unique_ptr<GaWebView>(const std::string& resourcePage, GaWebViewFrame frame,
                                             std::function<void(const GaNavigation&)> onNavigation)>;

}  // namespace telemetry
