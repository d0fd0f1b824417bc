// The user's consent to advertising as the network providers read it: a level, unset until the
// consent store (gdpr_manager) records one, with when it was given and the prompt's texts the
// user answered. The ad manager owns one and hands it to its providers through ProviderEnv;
// the consent store fills it from gdpr.json or from the prompt, and the prompt then starts the
// manager. Nothing in the running app fills it, so no network provider starts. A plain value;
// nothing fails.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ads {

enum class ConsentLevel {
    Undefined = -1,  // no answer yet
    Revoke = 0,      // consent withdrawn
    No = 1,          // consent refused
    Cookie = 2,      // given through the prompt: enough to start ad networks
    Yes = 3,         // full consent
};

// What gdpr.json keeps.
struct ConsentRecord {
    ConsentLevel level = ConsentLevel::Undefined;
    // When the level was recorded, in the local "%c" form; none before the user answered.
    std::optional<std::string> date;
    // The prompt's message and its two buttons, as the user read them when answering.
    std::string text, btn0, btn1;
    bool operator==(const ConsentRecord&) const = default;
};

class Consent {
  public:
    std::optional<ConsentLevel> level() const {
        return m_record ? std::optional(m_record->level) : std::nullopt;
    }
    // Null until a level is set.
    const ConsentRecord* record() const { return m_record ? &*m_record : nullptr; }
    void set(ConsentRecord record) { m_record = std::move(record); }
    // A level without a date or texts.
    void set(ConsentLevel level) { m_record = ConsentRecord{.level = level}; }
    // The level is set and at least Cookie.
    bool haveConsent() const { return m_record && m_record->level >= ConsentLevel::Cookie; }
    // Full consent, the only level at which an ad request may say the user agreed.
    bool full() const { return m_record && m_record->level == ConsentLevel::Yes; }

  private:
    std::optional<ConsentRecord> m_record;
};

}  // namespace ads
