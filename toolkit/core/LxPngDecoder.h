#pragma once
// PNG decoding through the platform's imaging component (WIC) into a GDI+ bitmap of 32-bit ARGB
// pixels. GDI+ finds its codec anew for every image it decodes from a stream; asking for the PNG
// decoder by its class makes a skin's many small images several times cheaper to load. Needs COM
// on the calling thread (LxApplication keeps the UI thread in a single-threaded apartment).

#include <objidl.h>

#include "LxContainers.h"
#include "LxGdiplus.h"

// True when the bytes start with the PNG signature.
bool lxIsPng(const LxByteArray& bytes);

// The first frame of the PNG in the stream, with the file's resolution. Null when COM is not
// initialised on this thread (nothing logged) or the stream does not decode (one log line); the
// stream's position is then wherever the decoder left it.
LxGpImage lxDecodePng(IStream* stream);
