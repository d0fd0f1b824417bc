// The GUI widget kit: modal windows with a caption, a close button, a fade-in and an automatic
// flow layout of labels and buttons, drawn in a theme (the stock one unless told otherwise).
//
// The kit makes windows on the stage, above every scene, and knows them by name; a second
// window of a name already open replaces the first. A modal window comes with a modal layer
// under it: the theme's colour over the whole screen, fading in to the theme's alpha, taking
// every touch and tap outside the window. Touches on a window and its layer go one at a time
// (TouchDispatcher::setExclusiveTouch): the first finger holds, so two buttons can never be
// pressed at once.
//
// Ownership: the display tree owns the windows and their layers; the kit holds them by handle,
// so a window removed by anyone else is simply gone for it. Destroying a window (its close
// button, a handler, destroyWindow) removes it and its layer at once; its animations end with
// it and its handlers hear nothing more. The kit removes its windows when it goes. Nothing
// here fails: a name that is not open finds nothing.
#pragma once

#include <map>
#include <string>

#include "engine/engine_fwd.hpp"
#include "engine/widgets/gui_theme.hpp"
#include "engine/widgets/gui_window.hpp"

namespace engine {

class GuiKit {
  public:
    explicit GuiKit(Engine& engine, GuiTheme theme = GuiTheme::stock());
    ~GuiKit();
    GuiKit(const GuiKit&) = delete;
    GuiKit& operator=(const GuiKit&) = delete;

    GuiWindow* createWindow(GuiWindowDef def);
    // Null when no window of the name is open.
    GuiWindow* getWindow(const std::string& name) const;
    // The modal layer of the window of that name, or null.
    RectObject* modalLayer(const std::string& name) const;
    // Returns whether a window of the name was open.
    bool destroyWindow(const std::string& name);

    Engine& engine() const { return m_engine; }
    const GuiTheme& theme() const { return m_theme; }
    // The screen's centre and its box, in the stage's coordinates, where windows are laid out.
    Point screenCentre() const;
    Rect screenBox() const;

  private:
    struct Open {
        ObjectId window, modal;
    };
    Engine& m_engine;
    GuiTheme m_theme;
    std::map<std::string, Open> m_open;
};

}  // namespace engine
