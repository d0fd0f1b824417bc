// Asks an X window to close as a window manager does when the user clicks its close button
// (WM_DELETE_WINDOW), for the real-window test. Kept apart: Xlib's macros clash with names in
// the tests.
#pragma once

#include <string>

namespace testing_support {

// False when the display cannot be opened or the message not sent.
bool askWindowToClose(const std::string& display, unsigned long window);

}  // namespace testing_support
