#!/usr/bin/env python3
"""Measures the screenshots of the display-scale tests (8-bit RGB or RGBA PNGs, not interlaced).

usage: png-measure.py ink FILE X Y W H
           the height of the text ink in the rectangle: from the first to the last row holding a
           pixel with a channel below 160 (the UI's texts on a light background)
       png-measure.py edge FILE X Y H
           the pixels of the column X from Y down H pixels whose colour is neither the first
           pixel's nor the last one's (each channel within 24): how many pixels a colour change
           spans
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('%s: not a PNG' % path)
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit('%s: not an 8-bit RGB(A) PNG without interlace' % path)
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return rows


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command, rows = sys.argv[1], read_png(sys.argv[2])
    args = [int(v) for v in sys.argv[3:]]
    if command == 'ink' and len(args) == 4:
        x, y, w, h = args
        inked = [j for j in range(y, y + h) if any(min(rows[j][i]) < 160 for i in range(x, x + w))]
        print(inked[-1] - inked[0] + 1 if inked else 0)
    elif command == 'edge' and len(args) == 3:
        x, y, h = args
        column = [rows[j][x] for j in range(y, y + h)]
        near = lambda p, q: all(abs(u - v) <= 24 for u, v in zip(p, q))
        print(sum(1 for p in column if not near(p, column[0]) and not near(p, column[-1])))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
