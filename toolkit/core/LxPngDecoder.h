#pragma once
// PNG decoding in the process (stb_image) into a GDI+ bitmap of 32-bit ARGB pixels. GDI+ finds
// its codec anew for every image it decodes from a stream, and the platform's imaging component
// costs tens of milliseconds to load on first use; a skin's many small images load several times
// faster this way. Only for the program's own images: files from disk still go to GDI+.

#include "LxContainers.h"
#include "LxGdiplus.h"

// True when the bytes start with the PNG signature.
bool lxIsPng(const LxByteArray& bytes);

// The PNG's pixels, with the resolution its pHYs chunk gives (96 dpi without one). Null, with one
// log line, when the bytes do not decode or the image is wider or taller than 32767 pixels.
LxGpImage lxDecodePng(const LxByteArray& bytes);
