#pragma once
// The system's requests to close a program window (Alt+F4, which the window would otherwise only
// see as a key, and the close command of its system menu or task-bar button) and a size that no
// one changes. UI thread only.

#include <functional>

class LxFrameWindow;

// The system's requests to close window run onClose instead of the system's own closing. Every
// other system command (its low four bits cleared) is handed to onOtherCommand, when given, and
// then takes its usual course.
void routeSystemClose(LxFrameWindow* window, std::function<void()> onClose,
                      std::function<void(unsigned command)> onOtherCommand = {});

// Undoes every resize of window after its first show, back to width x height. The object that
// does it is a child object of window.
void keepWindowSize(LxFrameWindow* window, int width, int height);
