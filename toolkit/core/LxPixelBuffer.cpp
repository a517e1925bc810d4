#include "LxPixelBuffer.h"

#include <utility>
#include <vector>

namespace {

// Where a destination column (or row) samples the source: the two neighbours and the weight of
// the second in 1/256. Pixel centres map onto pixel centres; past the edges the edge pixel holds.
struct Tap {
    int first = 0;
    int second = 0;
    unsigned weight = 0;
};

std::vector<Tap> taps(int from, int to)
{
    std::vector<Tap> result(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        double position = (i + 0.5) * step - 0.5;
        if (position < 0)
            position = 0;
        int first = static_cast<int>(position);
        if (first > from - 1)
            first = from - 1;
        Tap& tap = result[static_cast<std::size_t>(i)];
        tap.first = first;
        tap.second = first + 1 < from ? first + 1 : first;
        tap.weight = static_cast<unsigned>((position - first) * 256 + 0.5);
        if (tap.weight > 256)
            tap.weight = 256;
    }
    return result;
}

// The channels of a and b, mixed: b's share is weight / 256 (each channel keeps 8 bits).
unsigned mix(unsigned a, unsigned b, unsigned weight)
{
    unsigned result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        result |= ((x * (256 - weight) + y * weight + 128) >> 8) << shift;
    }
    return result;
}

}  // namespace

bool lxResampleBilinear(const LxPixelBuffer& from, const LxPixelBuffer& to)
{
    if (from.isNull() || to.isNull())
        return false;
    const std::vector<Tap> columns = taps(from.width, to.width);
    const std::vector<Tap> rows = taps(from.height, to.height);
    std::vector<unsigned> upper(static_cast<std::size_t>(to.width)), lower(upper.size());
    int upperRow = -1, lowerRow = -1;
    // One source row resampled across: the rows a destination row needs are kept from the last.
    const auto across = [&](int row, std::vector<unsigned>& into) {
        const unsigned* source = from.row(row);
        for (int x = 0; x < to.width; ++x) {
            const Tap& tap = columns[static_cast<std::size_t>(x)];
            into[static_cast<std::size_t>(x)] = mix(source[tap.first], source[tap.second], tap.weight);
        }
    };
    for (int y = 0; y < to.height; ++y) {
        const Tap& tap = rows[static_cast<std::size_t>(y)];
        if (tap.first != upperRow) {
            if (tap.first == lowerRow) {
                upper.swap(lower);
                std::swap(upperRow, lowerRow);
            } else {
                across(tap.first, upper);
                upperRow = tap.first;
            }
        }
        if (tap.second != lowerRow) {
            across(tap.second, lower);
            lowerRow = tap.second;
        }
        unsigned* target = to.row(y);
        for (int x = 0; x < to.width; ++x)
            target[x] = mix(upper[static_cast<std::size_t>(x)], lower[static_cast<std::size_t>(x)], tap.weight);
    }
    return true;
}
