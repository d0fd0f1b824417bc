// The UI layer's share of the app: the modules the composition root builds for it and owns.
// Start-up reaches them through the context's hooks; screens through this struct.
#pragma once

#include <memory>

#include "foundation/startup/stand_ins.hpp"
#include "ui/translation/translation_module.hpp"

namespace ui {

struct UiServices {
    std::unique_ptr<TranslationModule> translation;
    // The popup manager is not built yet: its stand-in records what start-up registers.
    std::unique_ptr<foundation::StandInPopups> popupManager;
};

}  // namespace ui
