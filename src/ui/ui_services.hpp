// The UI layer's share of the app: the modules the composition root builds for it and owns.
// Start-up reaches them through the context's hooks; screens through this struct.
#pragma once

#include <memory>

#include "ui/gates/kit_parent_gate.hpp"
#include "ui/gates/parent_lock.hpp"
#include "ui/kit/ui_kit.hpp"
#include "ui/popups/popup_manager.hpp"
#include "ui/sprites/sheet_handler.hpp"
#include "ui/translation/translation_module.hpp"

namespace ui {

struct UiServices {
    std::unique_ptr<TranslationModule> translation;
    // The UI kit `ui`: made when start-up registers the popups (it reads its configuration
    // then), null before. The sheet handler, the popup manager and the window gate are made
    // with it; the manager and the gate go before the kit they use.
    std::unique_ptr<Ui> kit;
    std::unique_ptr<SheetHandler> sheets;
    std::unique_ptr<PopupManager> popupManager;
    // The window-style gate; callers set parentLockCallback before each create.
    std::unique_ptr<ParentLock> parentLock;
    // The kit's own full-screen gate (createParentGate); nothing in the game opens it.
    std::unique_ptr<KitParentGate> kitGate;
};

}  // namespace ui
