#pragma once
// LxImage: a handle to a shared, reference-counted image record holding a decoded GDI+ bitmap and
// its animation frames; LxImageCache: the process-wide map of records by key and by serial. Images
// that cannot be decoded are null handles; every operation on a null handle is harmless. UI thread
// only; GDI+ must be running while records with bitmaps exist.

#include "LxContainers.h"
#include "LxGdiplus.h"

struct LxImageRecord;

class LxImage {
public:
    LxImage() noexcept = default;
    LxImage(const LxImage& other) noexcept;
    LxImage(LxImage&& other) noexcept;
    LxImage& operator=(LxImage other) noexcept;
    ~LxImage();

    // GdipCreateBitmapFromFile; null for a missing or undecodable file or a 0-sized image.
    static LxImage fromFile(const LxString& path);
    // Decodes the bytes: a PNG in the process (LxPngDecoder.h); anything else, and a PNG that
    // decoder refuses, with GDI+ through a memory stream over a copy. Null for empty or
    // undecodable bytes.
    static LxImage fromData(const LxByteArray& bytes);

    bool isNull() const { return bitmap() == nullptr; }
    int width() const;
    int height() const;
    int serial() const;
    const LxString& key() const;
    // Handles sharing the record, the cache's own reference included.
    int refCount() const;
    // True when both handles share one record.
    bool sameRecord(const LxImage& other) const { return m_d == other.m_d; }

    int frameCount() const;
    int activeFrame() const;
    // With 2 or more frames: selects i modulo the frame count (failures go to the debug channel).
    void setActiveFrame(int i);
    // Delay of the active frame in milliseconds; 0 for fewer than 2 frames or no delays.
    int frameDelay() const;
    // Delay of frame i (modulo the frame count) in milliseconds; 0 as above. Items that animate
    // keep their own frame index and select it just before they draw, so that two items showing
    // one shared image can show different frames.
    int frameDelayAt(int i) const;

    Gdiplus::GpBitmap* bitmap() const;

    // The rendering of this image for drawing at the scale (device pixels per image pixel): the
    // build renders every skin image at 1, 1.25, 1.5 and 2 times its size, the larger ones named
    // with "@1.25x", "@1.5x" or "@2x" before the extension ("res/close@1.5x.png"). The smallest
    // rendering at least as large as the scale, the 2x one beyond 2; this image itself at 1 and
    // below, for images with several frames and when the cache has no such rendering. Each is
    // looked up once per image and kept with it.
    LxImage renderingFor(double scale) const;

    // This image resampled to the size (bilinear, premultiplied; see lxResampleBilinear), for
    // drawing it stretched without resampling it at every paint. The last size asked is kept
    // with the image. This image itself at its own size; null for images with several frames,
    // sizes beyond 4 M pixels or when GDI+ cannot give the pixels.
    LxImage stretchedTo(int width, int height) const;

private:
    friend class LxImageCache;
    explicit LxImage(LxImageRecord* record) noexcept : m_d(record) {}
    static LxImage adopt(LxGpImage bitmap, const LxString& key);

    LxImageRecord* m_d = nullptr;
};

class LxImageCache {
public:
    // The image cached under the path, else loaded with fromFile and cached (also when null).
    static LxImage cachedImage(const LxString& path);
    // The image cached under the name, else decoded from the bytes and cached.
    static LxImage cachedImage(const LxString& name, const LxByteArray& bytes);
    // The image cached under the key, or a null image.
    static LxImage find(const LxString& key);
    // Decodes the bytes and caches the image under the key without looking the key up first (the
    // caller has found it missing); a null image for bytes that do not decode, which is not cached.
    static LxImage insert(const LxString& key, const LxByteArray& bytes);
    static bool hasImage(const LxString& key);
    static LxImage imageBySerial(int serial);
    // Releases the cache's reference of every record (handles held elsewhere stay valid).
    static void clear();

private:
    static LxImage enter(const LxString& key, LxImage image);
};
