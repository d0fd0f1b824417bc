#include "foundation/log/print_logger.hpp"

#include <utility>

namespace foundation {

using nlohmann::json;

PrintLogger::PrintLogger(Sink sink, AlertFn alert, IdentityFn identity)
    : m_sink(std::move(sink)), m_alert(std::move(alert)), m_identity(std::move(identity)) {
    if (!m_sink) m_sink = engine::consoleSink();
}

void PrintLogger::log(const json& value) const {
    std::set<std::string> seen;
    if (value.is_object() || value.is_array()) {
        m_sink(identity(value) + " {");
        walk(value, "  ", seen);
        m_sink("}");
    } else {
        walk(value, "  ", seen);
    }
    m_sink("");
}

void PrintLogger::alert(const std::string& text) const {
    if (m_alert) m_alert("Error", text);
}

// The walk of the original print_r: a table seen before in this print (by identity text) prints as
// "*identity"; a table field's opening line shows the identity of the table being walked, not the
// field's, as the original did.
void PrintLogger::walk(const json& value, const std::string& indent, std::set<std::string>& seen) const {
    const std::string self = textOf(value, m_identity);
    // A scalar gets here only as the outermost value; field prints nested ones itself, so equal
    // numbers in a table do not count as repeats.
    if (!seen.insert(self).second) {
        m_sink(indent + "*" + self);
        return;
    }
    if (!value.is_object() && !value.is_array()) {
        m_sink(indent + self);
        return;
    }
    const auto field = [&](const std::string& key, const json& item) {
        if (item.is_object() || item.is_array()) {
            m_sink(indent + "[" + key + "] => " + self + " {");
            // With key "name" at indent 2, "[name] => " is 4 + 6 = 10 wide: the closing brace gets
            // 12 spaces, right under the identity, and the nested fields get 14.
            walk(item, indent + std::string(key.size() + 8, ' '), seen);
            m_sink(indent + std::string(key.size() + 6, ' ') + "}");
        } else if (item.is_string()) {
            m_sink(indent + "[" + key + "] => \"" + item.get_ref<const std::string&>() + "\"");
        } else {
            m_sink(indent + "[" + key + "] => " + textOf(item, m_identity));
        }
    };
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) field(key, item);
    } else {
        // Keys count from 1, as in Lua: value[0] prints as [1].
        for (std::size_t i = 0; i < value.size(); ++i) field(std::to_string(i + 1), value[i]);
    }
}

std::string PrintLogger::identity(const json& table) const {
    return m_identity ? m_identity(table) : tableIdentity(table);
}

}  // namespace foundation
