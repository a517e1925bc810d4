/*
 * Checks LxImage and its helpers: the program's own PNG decoder against GDI+'s decoding of the
 * same bytes, refusal of cut or damaged PNG data, frame selection on an animated GIF, null images
 * from bad input, the shared LxImageCache and the one kept stretched copy. streamOf and
 * gdiplusDecoded build the GDI+ reference image, and sameImage compares two images by size,
 * horizontal resolution and every pixel. The cache checks count the reference the cache itself
 * holds on each record it keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ComSupport.h"
#include "DebugMessage.h"
#include "DrawingFixture.h"
#include "LxPainter.h"
#include "LxPngDecoder.h"
#include "TestSupport.h"

namespace {

class ImageTest : public DrawingTest {};

// A memory stream over a copy of the bytes; null when none could be made.
ComPtr<IStream> streamOf(const unsigned char* data, unsigned size)
{
    ComPtr<IStream> stream;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    // If GlobalAlloc fails, the empty ComPtr goes back to the caller.
    if (!block)
        return stream;
    memcpy(block, data, size);
    // Passing TRUE hands the block to the stream, which frees it when released; only when the
    // stream cannot be made is the block freed here.
    if (CreateStreamOnHGlobal(block, TRUE, stream.put()) != S_OK)
        GlobalFree(block);
    return stream;
}

// GDI+'s own decoding of the bytes, for comparison.
LxGpImage gdiplusDecoded(const unsigned char* data, unsigned size)
{
    ComPtr<IStream> stream = streamOf(data, size);
    Gdiplus::GpBitmap* bitmap = nullptr;
    // A null stream and a failed GDI+ decode both give an empty LxGpImage, which the caller's
    // ASSERT_TRUE catches.
    if (!stream || LxGdip::GdipCreateBitmapFromStream(stream.get(), &bitmap) != Gdiplus::Ok)
        return LxGpImage();
    return LxGpImage(bitmap);
}

// Same size, resolution and non-premultiplied ARGB in every pixel.
::testing::AssertionResult sameImage(Gdiplus::GpImage* actual, Gdiplus::GpImage* expected)
{
    UINT w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    LxGdip::GdipGetImageWidth(actual, &w1);
    LxGdip::GdipGetImageHeight(actual, &h1);
    LxGdip::GdipGetImageWidth(expected, &w2);
    LxGdip::GdipGetImageHeight(expected, &h2);
    // A width of 0 also fails, so two empty or undecoded images never count as the same.
    if (w1 != w2 || h1 != h2 || w1 == 0)
        return ::testing::AssertionFailure() << w1 << "x" << h1 << " against " << w2 << "x" << h2;
    Gdiplus::REAL dpi1 = 0, dpi2 = 0;
    LxGdip::GdipGetImageHorizontalResolution(actual, &dpi1);
    LxGdip::GdipGetImageHorizontalResolution(expected, &dpi2);
    // Only the horizontal resolution is compared, allowing half a dot per inch of difference for
    // float rounding.
    if (std::abs(dpi1 - dpi2) > 0.5f)
        return ::testing::AssertionFailure() << "resolution " << dpi1 << " against " << dpi2;
    for (UINT y = 0; y < h1; ++y)
        for (UINT x = 0; x < w1; ++x) {
            Gdiplus::ARGB a = 0, b = 0;
            LxGdip::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(actual), x, y, &a);
            LxGdip::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(expected), x, y, &b);
            // The first differing pixel ends the scan and is reported with its position and both
            // ARGB values in hex.
            if (a != b) {
                char text[64];
                snprintf(text, sizeof text, "pixel (%u, %u) %08lx against %08lx", x, y, static_cast<unsigned long>(a),
                         static_cast<unsigned long>(b));
                return ::testing::AssertionFailure() << text;
            }
        }
    return ::testing::AssertionSuccess();
}

}  // namespace

// The program decodes its skin's PNG files itself; what it gets must be what GDI+ gives, for every
// colour type, partial alpha and resolution included.
TEST_F(ImageTest, PngDecoderGivesGdiplusPixels)
{
    // Each kind is checked three ways: GDI+ gives the reference, lxDecodePng must match it, and
    // LxImage::fromData must match it too and report one frame.
    for (const PngKind& kind : kPngKinds) {
        SCOPED_TRACE(kind.name);
        const LxGpImage expected = gdiplusDecoded(kind.bytes, kind.size);
        ASSERT_TRUE(expected);
        const LxByteArray bytes(reinterpret_cast<const char*>(kind.bytes), kind.size);
        const LxGpImage decoded = lxDecodePng(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(sameImage(decoded.get(), expected.get()));
        const LxImage image = LxImage::fromData(bytes);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(sameImage(image.bitmap(), expected.get()));
        EXPECT_EQ(image.frameCount(), 1);
    }
}

// Cut or oversized PNG files are refused and give a null image.
TEST_F(ImageTest, PngDecodingRefusesDamagedBytes)
{
    const PngKind& kind = kPngKinds[0];
    const std::string whole(reinterpret_cast<const char*>(kind.bytes), kind.size);
    std::string wide = whole;  // the header claims 40000 pixels across
    // Offset 16 is the header's width field, after the 8-byte signature and the chunk's length and
    // type, so these four bytes change only the width.
    wide.replace(16, 4, std::string("\0\0\x9c\x40", 4));
    // The first half of the file, the bare 8-byte signature, 20 bytes that end inside the header,
    // and the whole file with the widened header.
    const std::string cases[] = {whole.substr(0, kind.size / 2), whole.substr(0, 8), whole.substr(0, 20), wide};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.size());
        const LxByteArray bytes(text.data(), text.size());
        EXPECT_FALSE(lxDecodePng(bytes));
        EXPECT_TRUE(LxImage::fromData(bytes).isNull());
    }
    // Bytes that are not PNG at all are refused as well.
    EXPECT_FALSE(lxDecodePng(LxByteArray("GIF89a", 6)));
}

TEST_F(ImageTest, PngFromMemoryHasItsSizeAndOneFrame)
{
    const LxImage image = ninePatchImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 30);
    EXPECT_EQ(image.height(), 30);
    EXPECT_EQ(image.frameCount(), 1);
    EXPECT_EQ(image.frameDelay(), 0);
    LxImage copy = image;
    copy.setActiveFrame(3);  // a single-frame image ignores frame selection
    EXPECT_EQ(copy.activeFrame(), 0);
}

TEST_F(ImageTest, AnimatedGifSelectsFramesModuloTheirCount)
{
    LxImage image = animatedImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.frameCount(), 3);
    EXPECT_EQ(image.frameDelay(), 100);
    const struct {
        int requested, active, delayMs;
    } rows[] = {{1, 1, 0}, {2, 2, 50}, {7, 1, 0}, {3, 0, 100}, {-1, 2, 50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.requested);
        image.setActiveFrame(row.requested);
        EXPECT_EQ(image.activeFrame(), row.active);
        EXPECT_EQ(image.frameDelay(), row.delayMs);
    }
    // The selected frame is what gets drawn: frame 1 is green.
    image.setActiveFrame(1);
    LxOffscreenLayer layer(2, 2);
    LxPainter painter(layer);
    // Source and target are both the top-left 2 by 2 pixels, so the pixel read back is the frame's
    // own colour, unscaled.
    painter.drawImage(LxRect::fromSize(0, 0, 2, 2), image, LxRect::fromSize(0, 0, 2, 2));
    EXPECT_TRUE(colorNear(layer.pixel(0, 0), {0, 255, 0, 255}));
}

TEST_F(ImageTest, UndecodableOrEmptyBytesGiveNullImages)
{
    const char garbage[] = "this is not an image at all";
    // Three ways to fail: bytes no decoder accepts, no bytes at all, and a path that does not
    // exist.
    const LxImage images[] = {LxImage::fromData(LxByteArray(garbage, sizeof garbage)),
                              LxImage::fromData(LxByteArray()), LxImage::fromFile(L"Z:\\no\\such\\image.png")};
    for (const LxImage& image : images) {
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
        EXPECT_EQ(image.frameCount(), 0);
    }
    LxOffscreenLayer layer(8, 8);
    LxPainter painter(layer);
    // Drawing a null image paints nothing.
    painter.drawImage(0, 0, 8, 8, images[0]);
    EXPECT_EQ(paintedPixels(layer), 0);
}

TEST_F(ImageTest, CacheSharesOneRecordPerKey)
{
    test::TempFolder folder;
    const std::wstring path = folder / L"patch.png";
    // The same PNG bytes go into a temporary file so that the cache is keyed by a real path.
    ASSERT_TRUE(test::writeFile(path, std::string(reinterpret_cast<const char*>(kNinePatchPng), sizeof kNinePatchPng)));

    EXPECT_FALSE(LxImageCache::hasImage(path.c_str()));
    const LxImage first = LxImageCache::cachedImage(path.c_str());
    const LxImage second = LxImageCache::cachedImage(path.c_str());
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first.sameRecord(second));
    EXPECT_EQ(first.refCount(), 3);  // two handles and the cache's own reference
    EXPECT_TRUE(LxImageCache::hasImage(path.c_str()));
    EXPECT_EQ(first.key(), LxString(path.c_str()));
    // Each cached record also gets a serial, and imageBySerial maps it back to the same record.
    EXPECT_TRUE(LxImageCache::imageBySerial(first.serial()).sameRecord(first));

    const LxImage named = LxImageCache::cachedImage(L"gif", bytes(kAnimatedGif));
    // A later request with the same key returns the cached record even when its bytes are empty.
    EXPECT_TRUE(LxImageCache::cachedImage(L"gif", LxByteArray()).sameRecord(named));
    // The record made later has the larger serial.
    EXPECT_GT(named.serial(), first.serial());

    LxImageCache::clear();
    EXPECT_FALSE(LxImageCache::hasImage(path.c_str()));
    EXPECT_EQ(first.refCount(), 2);  // handles outlive the cache
    // A handle still gives its image after the cache has let go of it.
    EXPECT_EQ(first.width(), 30);
}

TEST_F(ImageTest, FailedDecodingIsNotCached)
{
    const char garbage[] = "garbage";
    // Undecodable bytes give a null image and leave no entry under their key.
    EXPECT_TRUE(LxImageCache::cachedImage(L"bad", LxByteArray(garbage, sizeof garbage)).isNull());
    EXPECT_FALSE(LxImageCache::hasImage(L"bad"));
}

TEST_F(ImageTest, StretchedCopyIsKeptForTheLastSizeAsked)
{
    const LxImage image = ninePatchImage();
    ASSERT_FALSE(image.isNull());
    const int w = image.width(), h = image.height();
    // Asking for the image's own size returns the image itself, not a copy.
    EXPECT_TRUE(image.stretchedTo(w, h).sameRecord(image));

    const LxImage wider = image.stretchedTo(w + 2, h);
    ASSERT_FALSE(wider.isNull());
    EXPECT_EQ(wider.width(), w + 2);
    EXPECT_EQ(wider.height(), h);
    EXPECT_TRUE(image.stretchedTo(w + 2, h).sameRecord(wider));  // kept, not made again
    const LxImage taller = image.stretchedTo(w, h * 3);
    EXPECT_EQ(taller.height(), h * 3);
    EXPECT_FALSE(image.stretchedTo(w + 2, h).sameRecord(wider));  // only the last size is kept

    // Nothing for sizes that are empty or too large, nor for images with several frames.
    EXPECT_TRUE(image.stretchedTo(0, h).isNull());
    // 4096 by 4096 is past the size limit, so no copy is made.
    EXPECT_TRUE(image.stretchedTo(4096, 4096).isNull());
    // An image with several frames gives null even at 30 by 30.
    EXPECT_TRUE(animatedImage().stretchedTo(30, 30).isNull());
}
