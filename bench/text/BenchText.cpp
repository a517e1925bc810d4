// Laying out and painting a long text: the toolkit's layout engine (line breaking, then every
// piece drawn) against GDI+ measuring and drawing the same text into the same width with its own
// line breaking (one measure, one draw). Both draw into an offscreen layer as high as the text.
// usage: bench_text.exe <UTF-8 text file> [width]
// Prints the times per pass (ours with a fresh engine, whose every measure is new, and with one
// engine that remembers its measures), the cost of one wheel step of the text scrolled in a scroll
// area (and what that step repaints) and, last, "ratio=<ours / GDI+>" of laying out and painting
// with the warm engine, after the same ratio for the fresh one.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LxFont.h"
#include "LxGdiplus.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"
#include "LxTextDocument.h"
#include "LxTextLayoutEngine.h"
#include "Text.h"
#include "UniqueResource.h"
#include "WheelStep.h"

namespace {

constexpr int kPasses = 3;
constexpr int kRounds = 9;

std::wstring readUtf8(const wchar_t* path)
{
    UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return std::wstring();
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::wstring text = multiByteToWide(bytes.data(), static_cast<int>(bytes.size()), CP_UTF8);
    text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
    return text;
}

double now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Mean of kPasses passes, in milliseconds.
template <typename Pass>
double timed(Pass pass)
{
    const double start = now();
    for (int i = 0; i < kPasses; ++i)
        pass();
    return (now() - start) * 1000.0 / kPasses;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_text <UTF-8 text file> [width]\n");
        return 2;
    }
    const std::wstring text = readUtf8(argv[1]);
    const double width = argc > 2 ? _wtof(argv[2]) : 441.0;
    if (text.empty()) {
        std::fprintf(stderr, "bench_text: cannot read the text\n");
        return 1;
    }
    LxGdiplusSession gdiplus;
    if (!gdiplus.started())
        return 1;
    const LxFont font(L"Microsoft YaHei", 12.0, 0, LxColor{51, 51, 51, 255});

    LxTextDocument doc;
    doc.charFormat(0)->setFont(font);
    doc.textFormat(0)->setReflow(true);
    doc.insertText(LxString(text.c_str(), text.size()), -1);
    LxTextLayoutEngine engine;
    const LxRectF box{0.0, 0.0, width, 100000.0};
    LxRectF bound;
    engine.boundingRect(doc, box, bound);
    std::vector<LxTextLayoutEngine::Line> lines;
    std::vector<LxTextLayoutEngine::Piece> pieces;
    engine.layout(doc, box, lines, pieces);
    const LxRectF theirs = LxFont::measureText(LxString(text.c_str(), text.size()), font, width);
    const int height = static_cast<int>(std::max(bound.bottom(), theirs.height)) + 2;
    std::printf("text: %d characters, width %.0f px, font %ls %.0f px\n", doc.length(), width,
                LxFont::resolvedFamilyName(font).c_str(), font.size());
    std::printf("ours:  %zu lines, %.1f px high\n", lines.size(), bound.bottom());
    std::printf("gdi+:  %.1f px high\n", theirs.height);

    LxOffscreenLayer layer(static_cast<int>(width) + 20, height);
    if (!layer.isValid())
        return 1;
    const LxString whole(text.c_str(), text.size());
    // The contenders take turns, round after round, so that both meet the same load of a shared
    // machine; each keeps its best round.
    // Ours twice: a fresh engine each pass (every measure made anew, as for the first paint) and
    // one engine throughout (the measures it remembers, as for every later paint).
    double oursLayout = 1e300, ours = 1e300, coldLayout = 1e300, cold = 1e300, gdipMeasure = 1e300, gdip = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        coldLayout = std::min(coldLayout, timed([&] {
                                  LxTextLayoutEngine fresh;
                                  fresh.layout(doc, box, lines, pieces);
                              }));
        cold = std::min(cold, timed([&] {
                            LxTextLayoutEngine fresh;
                            LxPainter painter(layer);
                            fresh.drawRuns(painter, doc, box);
                        }));
        oursLayout = std::min(oursLayout, timed([&] { engine.layout(doc, box, lines, pieces); }));
        ours = std::min(ours, timed([&] {
                            LxPainter painter(layer);
                            engine.drawRuns(painter, doc, box);
                        }));
        gdipMeasure = std::min(gdipMeasure, timed([&] { LxFont::measureText(whole, font, width); }));
        gdip = std::min(gdip, timed([&] {
                            const LxRectF measured = LxFont::measureText(whole, font, width);
                            LxPainter painter(layer);
                            painter.drawText(LxRectF{0.0, 0.0, width, measured.height}, whole, font);
                        }));
    }
    std::printf("ours, fresh engine: layout %.2f ms, layout and paint %.2f ms\n", coldLayout, cold);
    std::printf("ours, warm engine:  layout %.2f ms, layout and paint %.2f ms\n", oursLayout, ours);
    std::printf("gdi+: measure %.2f ms, measure and draw %.2f ms\n", gdipMeasure, gdip);
    benchWheelStep(whole, font, width);
    std::printf("fresh-engine ratio=%.2f\n", cold / gdip);
    std::printf("ratio=%.2f\n", ours / gdip);
    return 0;
}
