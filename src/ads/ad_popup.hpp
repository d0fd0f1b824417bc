// The consent prompt: a native alert with the string table's title, message and two buttons
// (agree first, learn more second). Agreeing records the prompt's level of consent in the
// consent store, which saves it, and then starts the ad manager, so the networks start only
// once the answer is on disk. Learning more opens the maker's data-policy page and leaves the
// consent as it was; dismissing the alert does nothing. The alert closes on any choice and
// nothing shows it again.
//
// Ownership: the prompt owns the pending answer: one that arrives after the prompt has gone is
// dropped. The native services, logger, strings, consent store and ad manager must outlive it.
// How it fails: a missing text is the string table's own fallback ("" when it has none); no
// data-policy address, or one the system will not open, is one warning. Log channel "AD POPUP".
#pragma once

#include <string>

#include "ads/ads_manager.hpp"
#include "ads/gdpr_manager.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/native/native_services.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/log/logger.hpp"
#include "ui/translation/translation.hpp"

namespace ads {

struct AdPopupDef {
    static constexpr const char* kPolicySetting = "dataPolicyUrl";
    // The maker's data-policy page, a setting of the game that builds the prompt.
    std::string dataPolicyUrl;

    // From settings.json: the page under "dataPolicyUrl"; none when it is absent, empty or not
    // a text (learning more then says there is nothing to open).
    static AdPopupDef fromSettings(const foundation::Settings& settings);
};

class AdPopup {
  public:
    static constexpr const char* kChannel = "AD POPUP";
    // The alert's buttons, 1-based as the alert answers.
    static constexpr int kAgree = 1, kLearnMore = 2;

    AdPopup(engine::NativeServices& native, foundation::Logger& logger, const ui::Translation& strings,
            GDPRManager& gdpr, AdsManager& adsManager, AdPopupDef def = {});

    // Shows the prompt; the answer arrives on a later frame.
    void create();

  private:
    void onChoice(int index);

    engine::NativeServices& m_native;
    foundation::Logger& m_logger;
    const ui::Translation& m_strings;
    GDPRManager& m_gdpr;
    AdsManager& m_adsManager;
    AdPopupDef m_def;
    engine::Lifetime m_lifetime;  // the pending answer checks it
};

}  // namespace ads
