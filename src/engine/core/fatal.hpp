// The one way out for a check that must stop the app (a broken install, a state the code
// cannot go on from). Expected failures never come here: they are logged and return false.
//
// fatal() logs the message as an error through the given Log, shows it through the show hook
// (the desktop platform sets a message box; headless runs show nothing), then calls the stop
// handler, which by default aborts. Tests replace the stop handler (FatalHandlerScope) with one
// that throws or records; a handler that returns still ends in std::abort, so fatal() never
// returns to its caller. The hooks are process-wide, like std::set_terminate, and are set on
// the frame thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"

namespace engine {

using FatalShow = std::function<void(const std::string& message)>;
using FatalHandler = std::function<void(const std::string& message)>;

[[noreturn]] void fatal(const Log& log, std::string_view channel, std::string_view message);

// Both return the hook they replace; an empty function restores the default.
FatalShow setFatalShow(FatalShow show);
FatalHandler setFatalHandler(FatalHandler handler);

// Puts a stop handler in place for its own lifetime (tests).
class FatalHandlerScope {
  public:
    explicit FatalHandlerScope(FatalHandler handler) : m_previous(setFatalHandler(std::move(handler))) {}
    ~FatalHandlerScope() { setFatalHandler(std::move(m_previous)); }
    FatalHandlerScope(const FatalHandlerScope&) = delete;
    FatalHandlerScope& operator=(const FatalHandlerScope&) = delete;

  private:
    FatalHandler m_previous;
};

}  // namespace engine
