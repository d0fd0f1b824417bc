// The user's consent to advertising as the network providers read it: a level, unset until the
// consent store records one. The ad manager owns one and hands it to its providers through
// ProviderEnv; the consent prompt would set it and then start the manager. Nothing in the
// running app sets it, so no network provider starts. A plain value; nothing fails.
#pragma once

#include <optional>

namespace ads {

enum class ConsentLevel {
    Undefined = -1,  // no answer yet
    Revoke = 0,      // consent withdrawn
    No = 1,          // consent refused
    Cookie = 2,      // given through the prompt: enough to start ad networks
    Yes = 3,         // full consent
};

class Consent {
  public:
    std::optional<ConsentLevel> level() const { return m_level; }
    void set(ConsentLevel level) { m_level = level; }
    // The level is set and at least Cookie.
    bool haveConsent() const { return m_level && *m_level >= ConsentLevel::Cookie; }
    // Full consent, the only level at which an ad request may say the user agreed.
    bool full() const { return m_level == ConsentLevel::Yes; }

  private:
    std::optional<ConsentLevel> m_level;
};

}  // namespace ads
