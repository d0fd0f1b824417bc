// The key-value state store: stored keys live in state.json in the application-support
// directory; run-only keys (set with persist false) shadow stored ones for this run. The
// store saves itself on suspend and exit.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/listener_list.hpp"

namespace foundation {

struct AppContext;

class StateStore {
public:
    static constexpr const char* kFile = "state.json";

    explicit StateStore(AppContext& ctx);
    ~StateStore();

    // Null when the key holds nothing.
    nlohmann::json get(const std::string& key) const;
    void set(const std::string& key, nlohmann::json value, bool persist = true);
    bool has(const std::string& key) const;
    bool save();

    const nlohmann::json& stored() const { return m_stored; }

private:
    AppContext& m_ctx;
    nlohmann::json m_stored = nlohmann::json::object();
    nlohmann::json m_runOnly = nlohmann::json::object();
    engine::ListenerId m_systemListener = 0;
};

}  // namespace foundation
