#pragma once
// LxDpi: what the system says of a window's dots per inch, and the scale the toolkit draws it at.
// Every size and position the toolkit's users give is in 96-DPI units; a view (LxGraphicsView)
// shows its scene at dpi / 96 in device pixels. Windows before 10 (1607) lack GetDpiForWindow:
// there the monitor's effective DPI (GetDpiForMonitor, Windows 8.1) or else the screen's
// LOGPIXELSX (the system DPI of Vista and 7) stands for it. A process that does not declare
// DPI awareness is told 96 by the system (it stretches such windows itself), so nothing scales.

#include <windows.h>

constexpr int kLxDefaultDpi = 96;
constexpr int kLxMaximumDpi = 480;

// The DPI of the window's monitor as the window is told it (96 for a window that is not aware).
int lxDpiForWindow(HWND hwnd);
// The scale for a DPI: dpi / 96. A DPI of 0 or below 96 is taken as 96, one above 480 as 480,
// with one log line naming what the system reported and what is used.
double lxScaleForDpi(int dpi);
// Turns the calling thread's windows aware of each monitor's DPI when the system knows how
// (Windows 10 1703 and later); false, with nothing changed, elsewhere. Only for tests and tools:
// the programs declare their awareness in their manifests.
bool lxSetThreadPerMonitorAware();
