/*
 * Wraps GDI+ bitmaps in reference-counted records allocated from the memory pool. Each LxImage
 * copy adds a reference, and the last release destroys the record. A record also holds frame
 * counts and delays for animated images, the higher-density renderings found for its key, and the
 * last stretched copy; every copy sharing the record sees these. adopt turns a decoded bitmap into
 * a record with a fresh serial. LxImageCache maps keys to images, holding references, and serials
 * to the same records without references.
 */
#include "LxImage.h"

#include <new>

#include "DebugMessage.h"
#include "LxPixelBuffer.h"
#include "LxPngDecoder.h"
#include "LxResourceLib.h"
#include "LxUrl.h"
#include "MemPool.h"

using namespace Gdiplus;

struct LxImageRecord {
    // A new record starts with the one reference its creating LxImage takes over.
    int references = 1;
    int serial = 0;
    LxString key;
    LxGpImage bitmap;
    LxList<int> frameDelays;  // in 1/100 s, read for images with 2 or more frames
    int frameCount = 0;
    int activeFrame = 0;
    LxImage renderings[3];        // at 1.25, 1.5 and 2 times the size, when looked up and found
    unsigned renderingsLooked = 0;  // bit i: renderings[i] has been looked up
    LxImage stretched;              // the last copy stretchedTo made

    static LxImageRecord* create()
    {
        void* block = mp_alloc(sizeof(LxImageRecord));
        // Placement new into pool memory; release pairs it with an explicit destructor call and
        // mp_free.
        return block ? new (block) LxImageRecord() : nullptr;
    }
    void release()
    {
        if (--references == 0) {
            this->~LxImageRecord();
            mp_free(this);
        }
    }
    void initFrames();
};

namespace {

// Serials start at 1, so serial() returning 0 always means a null image.
int g_nextSerial = 1;

struct Cache {
    LxMap<LxString, LxImage> byKey;
    LxMap<int, LxImageRecord*> bySerial;  // the same records as byKey, no reference of its own
};

Cache& cache()
{
    static Cache* value = new Cache();  // lives to process exit; cleared before GDI+ shuts down
    return *value;
}

}  // namespace

void LxImageRecord::initFrames()
{
    UINT dimensions = 0;
    LxGdip::GdipImageGetFrameDimensionsCount(bitmap.get(), &dimensions);
    frameCount = 0;
    activeFrame = 0;
    if (dimensions == 0)
        return;
    GUID ids[8];
    // At most 8 dimension ids are read, and only the first is used to count frames.
    const UINT wanted = dimensions < 8 ? dimensions : 8;
    const Status status = LxGdip::GdipImageGetFrameDimensionsList(bitmap.get(), ids, wanted);
    if (status != Ok) {
        DebugMessage() << L"LxImage::initFrames" << static_cast<int>(status);
        return;
    }
    UINT count = 0;
    LxGdip::GdipImageGetFrameCount(bitmap.get(), &ids[0], &count);
    frameCount = static_cast<int>(count);
    // Single-frame images keep an empty delay list, and their frame calls return 0.
    if (frameCount < 2)
        return;
    UINT size = 0;
    // A size smaller than one PropertyItem header cannot hold the delay values, so delays are
    // skipped.
    if (LxGdip::GdipGetPropertyItemSize(bitmap.get(), PropertyTagFrameDelay, &size) != Ok || size < sizeof(PropertyItem))
        return;
    void* block = mp_alloc(size);
    if (!block)
        return;
    auto* item = static_cast<PropertyItem*>(block);
    if (LxGdip::GdipGetPropertyItem(bitmap.get(), PropertyTagFrameDelay, size, item) == Ok && item->value) {
        const auto* values = static_cast<const LONG*>(item->value);
        // One delay per LONG in the property value; any leftover bytes are ignored.
        const ULONG n = item->length / sizeof(LONG);
        for (ULONG i = 0; i < n; ++i)
            frameDelays.append(static_cast<int>(values[i]));
    }
    mp_free(block);
}

namespace {

const double kRenderingScales[3] = {1.25, 1.5, 2.0};
const wchar_t* const kRenderingSuffixes[3] = {L"@1.25x", L"@1.5x", L"@2x"};

// The key with the suffix before the extension of its last path part; empty when it has none.
LxString renderingKey(const LxString& key, const wchar_t* suffix)
{
    const auto& text = key.data();
    const std::size_t dot = text.rfind(L'.');
    const std::size_t slash = text.rfind(L'/');
    if (dot == text.npos || (slash != text.npos && dot < slash))
        return LxString();
    LxString result(text.c_str(), dot);
    result += suffix;
    result += LxString(text.c_str() + dot, text.size() - dot);
    return result;
}

}  // namespace

LxImage LxImage::renderingFor(double scale) const
{
    // Scales up to 1, animated images and images without a key return themselves.
    if (!m_d || scale <= 1.0 + 1e-9 || m_d->frameCount >= 2 || m_d->key.isEmpty())
        return *this;
    // The tier is the first scale at or above the request, and anything above 2 uses the last.
    // Example: 1.4 picks 1.5 and falls back to 2 when no 1.5 rendering exists.
    int tier = 2;
    for (int i = 0; i < 3; ++i)
        if (scale <= kRenderingScales[i] + 1e-9) {
            tier = i;
            break;
        }
    for (int i = tier; i < 3; ++i) {
        // The bit is set before the lookup, so a missing rendering is looked up only once per
        // record, even though the method is const.
        if (!(m_d->renderingsLooked & (1u << i))) {
            m_d->renderingsLooked |= 1u << i;
            const LxString key = renderingKey(m_d->key, kRenderingSuffixes[i]);
            if (!key.isEmpty() && key.data().compare(0, 6, L"dll://") == 0)
                m_d->renderings[i] = imageFromUrl(LxUrl(key));
        }
        if (!m_d->renderings[i].isNull())
            return m_d->renderings[i];
    }
    return *this;
}

LxImage LxImage::stretchedTo(int width, int height) const
{
    // 4 * 1024 * 1024 = 4194304 pixels: 2048 by 2048 is allowed, 2049 by 2048 is refused.
    constexpr long long kMaxStretchedPixels = 4LL * 1024 * 1024;
    if (!m_d || width <= 0 || height <= 0 || m_d->frameCount >= 2
        || static_cast<long long>(width) * height > kMaxStretchedPixels)
        return LxImage();
    const int ownWidth = this->width(), ownHeight = this->height();
    if (width == ownWidth && height == ownHeight)
        return *this;
    // Only the most recent stretch is kept, so alternating between two sizes resamples each time.
    const LxImage& kept = m_d->stretched;
    if (!kept.isNull() && kept.width() == width && kept.height() == height)
        return kept;
    GpBitmap* created = nullptr;
    if (LxGdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &created) != Ok || !created)
        return LxImage();
    LxGpImage copy(created);
    Rect from(0, 0, ownWidth, ownHeight), to(0, 0, width, height);
    BitmapData source = {}, target = {};
    // Both bitmaps are locked as 32-bit premultiplied ARGB, so the resampler sees one layout. The
    // source is unlocked last, on every path after it was locked.
    if (LxGdip::GdipBitmapLockBits(bitmap(), &from, ImageLockModeRead, PixelFormat32bppPARGB, &source) != Ok)
        return LxImage();
    bool done = false;
    if (LxGdip::GdipBitmapLockBits(created, &to, ImageLockModeWrite, PixelFormat32bppPARGB, &target) == Ok) {
        done = lxResampleBilinear(
            {static_cast<unsigned char*>(source.Scan0), source.Stride, int(source.Width), int(source.Height)},
            {static_cast<unsigned char*>(target.Scan0), target.Stride, int(target.Width), int(target.Height)});
        LxGdip::GdipBitmapUnlockBits(created, &target);
    }
    LxGdip::GdipBitmapUnlockBits(bitmap(), &source);
    if (!done)
        return LxImage();
    // The copy has no key, so renderingFor on it returns the copy itself.
    m_d->stretched = adopt(std::move(copy), LxString());
    return m_d->stretched;
}

LxImage::LxImage(const LxImage& other) noexcept : m_d(other.m_d)
{
    if (m_d)
        ++m_d->references;
}

LxImage::LxImage(LxImage&& other) noexcept : m_d(other.m_d)
{
    other.m_d = nullptr;
}

LxImage& LxImage::operator=(LxImage other) noexcept
{
    // The parameter is a copy or a moved value; after the swap it carries the old record and
    // releases it when it goes out of scope.
    std::swap(m_d, other.m_d);
    return *this;
}

LxImage::~LxImage()
{
    if (m_d)
        m_d->release();
}

LxImage LxImage::adopt(LxGpImage bitmap, const LxString& key)
{
    UINT width = 0;
    UINT height = 0;
    // Width and height must both be read and be nonzero, otherwise no record is made.
    if (!bitmap || LxGdip::GdipGetImageWidth(bitmap.get(), &width) != Ok
        || LxGdip::GdipGetImageHeight(bitmap.get(), &height) != Ok || width == 0 || height == 0)
        return LxImage();
    LxImageRecord* record = LxImageRecord::create();
    if (!record)
        return LxImage();
    record->serial = g_nextSerial++;
    record->key = key;
    record->bitmap = std::move(bitmap);
    record->initFrames();
    return LxImage(record);
}

LxImage LxImage::fromFile(const LxString& path)
{
    LxGpImage bitmap;
    GpBitmap* created = nullptr;
    if (path.isEmpty() || LxGdip::GdipCreateBitmapFromFile(path.c_str(), &created) != Ok)
        return LxImage();
    bitmap.reset(created);
    // The file path becomes the key, so renderingFor can derive rendering keys from it.
    return adopt(std::move(bitmap), path);
}

LxImage LxImage::fromData(const LxByteArray& bytes)
{
    if (bytes.isEmpty())
        return LxImage();
    // PNG data goes to the own decoder first. If decoding fails, it falls through to the GDI+
    // stream path below.
    if (lxIsPng(bytes)) {
        if (LxGpImage decoded = lxDecodePng(bytes))
            return adopt(std::move(decoded), LxString());
    }
    // GMEM_FIXED returns a usable pointer directly. The TRUE passed below lets the stream free the
    // block when its last reference goes.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    if (!block)
        return LxImage();
    memcpy(block, bytes.constData(), bytes.size());
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
        GlobalFree(block);
        return LxImage();
    }
    // From here the stream owns the block; a bitmap GDI+ decodes keeps its own stream reference.
    GpBitmap* created = nullptr;
    const Status status = LxGdip::GdipCreateBitmapFromStream(stream, &created);
    stream->Release();
    if (status != Ok || !created)
        return LxImage();
    return adopt(LxGpImage(created), LxString());
}

int LxImage::width() const
{
    UINT value = 0;
    // A null image reports 0 for width and height.
    if (bitmap())
        LxGdip::GdipGetImageWidth(bitmap(), &value);
    return static_cast<int>(value);
}

int LxImage::height() const
{
    UINT value = 0;
    if (bitmap())
        LxGdip::GdipGetImageHeight(bitmap(), &value);
    return static_cast<int>(value);
}

int LxImage::serial() const
{
    return m_d ? m_d->serial : 0;
}

const LxString& LxImage::key() const
{
    static const LxString none;
    return m_d ? m_d->key : none;
}

int LxImage::refCount() const
{
    return m_d ? m_d->references : 0;
}

int LxImage::frameCount() const
{
    return m_d ? m_d->frameCount : 0;
}

int LxImage::activeFrame() const
{
    return m_d ? m_d->activeFrame : 0;
}

void LxImage::setActiveFrame(int i)
{
    if (!m_d || m_d->frameCount < 2)
        return;
    const int n = m_d->frameCount;
    // Wraps any index into range. Example with 4 frames: -1 gives 3, and 5 gives 1.
    m_d->activeFrame = ((i % n) + n) % n;
    const Status status =
        LxGdip::GdipImageSelectActiveFrame(m_d->bitmap.get(), &FrameDimensionTime, static_cast<UINT>(m_d->activeFrame));
    if (status != Ok)
        DebugMessage() << L"LxImage::setActiveFrame" << static_cast<int>(status);
}

int LxImage::frameDelay() const
{
    if (!m_d || m_d->frameCount < 2 || m_d->activeFrame >= static_cast<int>(m_d->frameDelays.size()))
        return 0;
    // Delays are stored in hundredths of a second; times 10 gives milliseconds, so a stored 5
    // becomes 50.
    return m_d->frameDelays.at(static_cast<std::size_t>(m_d->activeFrame)) * 10;
}

int LxImage::frameDelayAt(int i) const
{
    if (!m_d || m_d->frameCount < 2)
        return 0;
    const int n = m_d->frameCount;
    const int frame = ((i % n) + n) % n;
    if (frame >= static_cast<int>(m_d->frameDelays.size()))
        return 0;
    return m_d->frameDelays.at(static_cast<std::size_t>(frame)) * 10;
}

GpBitmap* LxImage::bitmap() const
{
    return m_d ? static_cast<GpBitmap*>(m_d->bitmap.get()) : nullptr;
}

// The file is read only on a miss; a failed read is not cached, so the next call reads it again.
LxImage LxImageCache::cachedImage(const LxString& path)
{
    if (LxImage cached = cache().byKey.value(path); !cached.isNull())
        return cached;
    return enter(path, LxImage::fromFile(path));
}

LxImage LxImageCache::cachedImage(const LxString& name, const LxByteArray& bytes)
{
    if (LxImage cached = find(name); !cached.isNull())
        return cached;
    return insert(name, bytes);
}

LxImage LxImageCache::find(const LxString& key)
{
    return cache().byKey.value(key);
}

LxImage LxImageCache::insert(const LxString& key, const LxByteArray& bytes)
{
    return enter(key, LxImage::fromData(bytes));
}

LxImage LxImageCache::enter(const LxString& key, LxImage image)
{
    // A null image has no record: nothing is cached and a later call tries again.
    if (image.isNull())
        return image;
    // The cache key replaces the record's key, so data images gain one and renderingFor can work
    // on them.
    image.m_d->key = key;
    cache().byKey.insert(key, image);
    cache().bySerial.insert(image.serial(), image.m_d);
    return image;
}

bool LxImageCache::hasImage(const LxString& key)
{
    return cache().byKey.contains(key);
}

LxImage LxImageCache::imageBySerial(int serial)
{
    LxImageRecord* record = cache().bySerial.value(serial, nullptr);
    // bySerial holds no reference, so one is added here for the returned image, which takes over
    // the record as adopt's result does. An unknown serial yields a null image.
    if (record)
        ++record->references;
    return LxImage(record);
}

void LxImageCache::clear()
{
    // Dropping byKey releases the cache's references, and bySerial is emptied with it so no
    // pointers remain to records that may now be freed.
    cache().byKey.clear();
    cache().bySerial.clear();
}
