/*
 * Keeps two JSON objects, one that is written to disk and one that lasts for this run. Reads try
 * the run-only object first, and save writes only the stored one.
 */
#include "foundation/state.hpp"

#include "foundation/app_context.hpp"

namespace foundation {

StateStore::StateStore(AppContext& ctx) : m_ctx(ctx) {
    if (auto data = ctx.storage.readJson(kFile, engine::BaseDir::ApplicationSupport); data && data->is_object())
        m_stored = *data;
    m_systemListener = ctx.engine.systemListeners().add([this](const engine::SystemEvent& e) {
        if (e.type == "applicationSuspend" || e.type == "applicationExit") save();
    });
}

// The listener captures this, so it must be removed before the store goes away.
StateStore::~StateStore() { m_ctx.engine.systemListeners().remove(m_systemListener); }

nlohmann::json StateStore::get(const std::string& key) const {
    if (auto it = m_runOnly.find(key); it != m_runOnly.end()) return *it;
    if (auto it = m_stored.find(key); it != m_stored.end()) return *it;
    return nullptr;
}

// Null erases the key from the chosen object only. Erasing a run-only key uncovers the stored
// value, and a stored write stays hidden while a run-only value exists.
void StateStore::set(const std::string& key, nlohmann::json value, bool persist) {
    if (!persist) {
        if (value.is_null())
            m_runOnly.erase(key);
        else
            m_runOnly[key] = std::move(value);
        return;
    }
    if (value.is_null())
        m_stored.erase(key);
    else
        m_stored[key] = std::move(value);
}

bool StateStore::has(const std::string& key) const { return !get(key).is_null(); }

bool StateStore::save() {
    if (!m_ctx.storage.writeJson(kFile, m_stored, engine::BaseDir::ApplicationSupport)) {
        m_ctx.logger.warning("state", "could not write state.json");
        return false;
    }
    return true;
}

}  // namespace foundation
