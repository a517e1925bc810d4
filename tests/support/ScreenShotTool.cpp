// screen_shot.exe <x> <y> <width> <height> <name.png> [<px> <py>]...
// Copies a rectangle of the screen, writes it below build/ as name.png and prints the colour of
// each given point of it ("<px> <py> <r> <g> <b>", one line each): the eyes and the pixel checks
// of the scripts that drive programs from outside.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "LxGdiplus.h"
#include "RealWindow.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 6 || (argc - 6) % 2 != 0) {
        std::fprintf(stderr, "usage: screen_shot <x> <y> <width> <height> <name.png> [<px> <py>]...\n");
        return 2;
    }
    LxGdiplusSession gdiplus;
    const int w = _wtoi(argv[3]), h = _wtoi(argv[4]);
    if (!gdiplus.started() || w <= 0 || h <= 0)
        return 1;
    const ScreenShot shot(_wtoi(argv[1]), _wtoi(argv[2]), w, h);
    shot.save(argv[5]);
    for (int i = 6; i + 1 < argc; i += 2) {
        const int px = _wtoi(argv[i]), py = _wtoi(argv[i + 1]);
        if (px < 0 || py < 0 || px >= w || py >= h) {
            std::printf("%d %d outside\n", px, py);
            continue;
        }
        const LxColor c = shot.at(px, py);
        std::printf("%d %d %d %d %d\n", px, py, c.r, c.g, c.b);
    }
    return 0;
}
