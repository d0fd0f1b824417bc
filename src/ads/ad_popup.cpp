/*
 * Turns one tap on a native alert into recorded consent followed by an ad start, or into a visit
 * to the policy page. create() only builds the alert and hands it over; the answer comes back
 * later through onChoice(), which does the work.
 */
#include "ads/ad_popup.hpp"

#include <utility>

namespace ads {

// The string check comes first because get<std::string>() throws on any other JSON type, null
// included.
AdPopupDef AdPopupDef::fromSettings(const foundation::Settings& settings) {
    const nlohmann::json& page = settings.get(kPolicySetting);
    return {.dataPolicyUrl = page.is_string() ? page.get<std::string>() : std::string()};
}

AdPopup::AdPopup(engine::NativeServices& native, foundation::Logger& logger, const ui::Translation& strings,
                 GDPRManager& gdpr, AdsManager& adsManager, AdPopupDef def)
    : m_native(native),
      m_logger(logger),
      m_strings(strings),
      m_gdpr(gdpr),
      m_adsManager(adsManager),
      m_def(std::move(def)) {}

void AdPopup::create() {
    auto text = [&](int id) { return m_strings.getString(id).value_or(""); };
    engine::AlertRequest request{
        .title = text(GDPRManager::kTitleId),
        .message = text(GDPRManager::kMessageId),
        .buttons = {text(GDPRManager::kAgreeId), text(GDPRManager::kLearnId)},
    };
    // The callback captures a bare this, hence the lifetime guard around it.
    m_native.showAlert(request, m_lifetime.token().guard([this](int index) { onChoice(index); }));
}

void AdPopup::onChoice(int index) {
    m_logger.debug(kChannel, "alert answered with button " + std::to_string(index));
    // An index other than 1 or 2 matches neither branch and leaves only the debug line.
    if (index == kAgree) {
        (void)m_gdpr.setConsent(ConsentLevel::Cookie);
        m_adsManager.start();
    } else if (index == kLearnMore) {
        if (m_def.dataPolicyUrl.empty())
            m_logger.warning(kChannel, "no data-policy page is set; there is nothing to open");
        else if (!m_native.openUrl(m_def.dataPolicyUrl))
            m_logger.warning(kChannel,
                             "the data-policy page " + m_def.dataPolicyUrl + " could not be opened");
    }
}

}  // namespace ads
