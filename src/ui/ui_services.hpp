// The UI layer's share of the app: the modules the composition root builds for it and owns.
// Start-up reaches them through the context's hooks; screens through this struct.
#pragma once

#include <memory>

#include "foundation/startup/stand_ins.hpp"
#include "ui/kit/ui_kit.hpp"
#include "ui/translation/translation_module.hpp"

namespace ui {

struct UiServices {
    std::unique_ptr<TranslationModule> translation;
    // The popup manager is not built yet: its stand-in records what start-up registers.
    std::unique_ptr<foundation::StandInPopups> popupManager;
    // The UI kit `ui`: made when start-up registers the popups (it reads its configuration
    // then), null before.
    std::unique_ptr<Ui> kit;
};

}  // namespace ui
