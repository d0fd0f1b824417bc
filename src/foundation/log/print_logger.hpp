// The older print logger of Classes/Libraries/logger, which the cover effects module and the older
// utility module load: log(value) prints a value or a nested print of a table, alert(text) shows an
// alert titled "Error". It is always on. It owns nothing but its hooks and never fails: every value
// prints. (lib/logger and lib/utilities/logger, which the app never loads, are not built.)
#pragma once

#include "foundation/log/logger.hpp"

#include <functional>
#include <set>
#include <string>

namespace foundation {

class PrintLogger {
  public:
    using Sink = Logger::Sink;  // one console print per printed line
    using AlertFn = std::function<void(std::string title, std::string text)>;

    // An empty sink prints to stdout; an empty identity prints tables as tableIdentity.
    PrintLogger(Sink sink, AlertFn alert, IdentityFn identity = {});

    void log(const nlohmann::json& value) const;
    void alert(const std::string& text) const;

  private:
    void walk(const nlohmann::json& value, const std::string& indent, std::set<std::string>& seen) const;
    std::string identity(const nlohmann::json& table) const;

    Sink m_sink;
    AlertFn m_alert;
    IdentityFn m_identity;
};

}  // namespace foundation
