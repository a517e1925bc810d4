#pragma once
// The gallery's scroll page: a frame window "lxgallery scroll" with a title bar and a scroll area
// holding a long document of Chinese and Latin paragraphs. Every move of the document prints
// "scroll <value of the vertical bar>" (two decimals) on standard output, for the scripts that
// drive it from outside.

class LxFrameWindow;

// The native window's place and size on the screen, and the scroll area's rectangle in the frame
// window's content (which starts 8 pixels into the native window, inside the shadow).
constexpr int kScrollPageX = 950, kScrollPageY = 60, kScrollPageWidth = 320, kScrollPageHeight = 520;
constexpr int kScrollAreaX = 12, kScrollAreaY = 56, kScrollAreaWidth = 280, kScrollAreaHeight = 420;
// Where the document sits in the area (its left and top margins; the bottom margin equals the top).
constexpr int kDocumentLeft = 8, kDocumentTop = 6;

// A new page, not shown yet; the caller owns it.
LxFrameWindow* buildGalleryScrollPage();
