/*
 * Decodes one 7z folder into a byte stream that the caller pulls in order: open, then read until
 * the folder's unpack size is used up, then finish. open accepts three coder graphs: one main
 * coder; a main coder followed by one filter; or three main coders feeding BCJ2 together with a
 * raw range-coded pack stream. It builds a CSource for each main coder over CPackedInput windows
 * of its pack stream, then stacks a CFilter or CBcj2 on top. Sources hand out bytes in place
 * through look/skip, so each layer copies only once. read pulls from the top layer and updates a
 * CRC, and finish checks that every layer consumed exactly its packed input and that the block CRC
 * matches when one is needed.
 */
#include "FolderDecoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ArchiveReader.h"

extern "C" {
#include "7zCrc.h"
#include "Bcj2.h"
#include "Bra.h"
#include "CpuArch.h"
#include "Delta.h"
#include "Lzma2Dec.h"
#include "LzmaDec.h"
#include "Ppmd7.h"
}

namespace {

// Method IDs compared with CSzCoderInfo::MethodID; methodName has names for only some of them and
// prints the rest in hex.
constexpr UInt32 kCopy = 0;
constexpr UInt32 kLzma2 = 0x21;
constexpr UInt32 kLzma = 0x30101;
constexpr UInt32 kPpmd = 0x30401;
constexpr UInt32 kBcj2 = 0x303011B;
constexpr UInt32 kDelta = 3;
constexpr UInt32 kArm64 = 0xa;
constexpr UInt32 kRiscv = 0xb;
constexpr UInt32 kBcj = 0x3030103;
constexpr UInt32 kPpc = 0x3030205;
constexpr UInt32 kIa64 = 0x3030401;
constexpr UInt32 kArm = 0x3030501;
constexpr UInt32 kArmt = 0x3030701;
constexpr UInt32 kSparc = 0x3030805;

// How much a dictionary coder decodes at a time before its consumer takes the bytes.
constexpr size_t kDecodeStep = static_cast<size_t>(1) << 20;
// Size of CFilter's working buffer, 65536 bytes; each refill converts at most this much.
constexpr size_t kFilterBufferSize = static_cast<size_t>(1) << 16;
// Lower bound for a dictionary allocation, 4096 bytes, applied before the cap by unpack size in
// CDictionarySource::init.
constexpr UInt64 kMinDictionary = 1 << 12;

// Allocator handed to the SDK coders; a zero-size request yields null rather than whatever
// malloc(0) returns.
void* heapAlloc(ISzAllocPtr, size_t size)
{
    return size == 0 ? nullptr : malloc(size);
}
void heapFree(ISzAllocPtr, void* address)
{
    free(address);
}
const ISzAlloc kHeap = {heapAlloc, heapFree};

// An empty stream piece: the BCJ2 decoder does arithmetic on its pointers, which a null one does
// not allow.
const Byte kNoBytes[1] = {};

// A coder property's 32-bit value: its bytes sit at any offset of the coder record.
UInt32 littleEndian32(const Byte* p)
{
    // Assembled byte by byte, least significant first, so it needs no alignment and ignores host
    // byte order; e.g. bytes 00 10 00 00 give 0x1000.
    return p[0] | (static_cast<UInt32>(p[1]) << 8) | (static_cast<UInt32>(p[2]) << 16) |
           (static_cast<UInt32>(p[3]) << 24);
}

bool isMainMethod(UInt32 method)
{
    // Coders that turn one pack stream straight into output; only these may stand first in a graph
    // or feed BCJ2.
    return method == kCopy || method == kLzma || method == kLzma2 || method == kPpmd;
}

bool isFilterMethod(UInt32 method)
{
    switch (method) {
    case kDelta: case kArm64: case kRiscv: case kBcj: case kPpc: case kIa64: case kArm: case kArmt: case kSparc:
        return true;
    default:
        return false;
    }
}

// Known methods get a name; any other is printed in hex, with digits taken from the low nibble
// upward and each inserted at the front. For example, kArm gives "method 0x3030501".
String16 methodName(UInt32 method)
{
    switch (method) {
    case kCopy: return W16("Copy");
    case kLzma: return W16("LZMA");
    case kLzma2: return W16("LZMA2");
    case kPpmd: return W16("PPMD");
    case kBcj2: return W16("BCJ2");
    case kBcj: return W16("BCJ");
    case kDelta: return W16("Delta");
    default: break;
    }
    static const char digits[] = "0123456789ABCDEF";
    String16 hex;
    do {
        hex.insert(hex.begin(), static_cast<Char16>(digits[method & 0xF]));
        method >>= 4;
    } while (method);
    return W16("method 0x") + hex;
}

// The folder's coder record, parsed as the SDK's own decoder parses it.
bool readFolder(const CSzAr& ar, UInt32 folderIndex, CSzFolder* folder)
{
    // The record spans the bytes between FoCodersOffsets entries folderIndex and folderIndex+1.
    // The parse must use up every byte (sd.Size == 0) and agree with the archive's main unpack
    // stream index; otherwise the record counts as damaged.
    CSzData sd;
    sd.Data = ar.CodersData + ar.FoCodersOffsets[folderIndex];
    sd.Size = ar.FoCodersOffsets[folderIndex + 1] - ar.FoCodersOffsets[folderIndex];
    return SzGetNextFolderItem(folder, &sd) == SZ_OK && sd.Size == 0 &&
           folder->UnpackStream == ar.FoToMainUnpackSizeIndex[folderIndex];
}

bool isMainCoder(const CSzCoderInfo& coder)
{
    // A main coder must also have exactly one input stream, so its in-stream index equals its
    // coder index.
    return coder.NumStreams == 1 && isMainMethod(coder.MethodID);
}

// Empty when the graph is one the decoder knows, else what it does not know.
String16 unsupportedPart(const CSzFolder& f)
{
    // The coder methods are checked before the layout, so an unknown coder is named in the message
    // instead of the graph as a whole.
    if (f.NumCoders < 1 || f.NumCoders > 4)
        return W16("a graph of ") + decimal16(f.NumCoders) + W16(" coders");
    for (UInt32 i = 0; i < f.NumCoders; ++i) {
        const UInt32 m = f.Coders[i].MethodID;
        if (!isMainMethod(m) && !isFilterMethod(m) && m != kBcj2)
            return W16("coder ") + methodName(m);
    }
    if (!isMainCoder(f.Coders[0]))
        return W16("coder ") + methodName(f.Coders[0].MethodID) + W16(" in first place");
    // A lone coder must read pack stream 0, with no bonds.
    if (f.NumCoders == 1) {
        if (f.NumPackStreams != 1 || f.PackStreams[0] != 0 || f.NumBonds != 0)
            return W16("a single coder with another stream layout");
        return {};
    }
    if (f.NumCoders == 2) {
        const CSzCoderInfo& c = f.Coders[1];
        // Coder 1 must be a one-stream filter whose input (in-stream 1) is bonded to coder 0's
        // output, with pack stream 0 feeding coder 0.
        if (c.NumStreams != 1 || !isFilterMethod(c.MethodID) || f.NumPackStreams != 1 || f.PackStreams[0] != 0 ||
            f.NumBonds != 1 || f.Bonds[0].InIndex != 1 || f.Bonds[0].OutIndex != 0)
            return W16("coder ") + methodName(c.MethodID) + W16(" after ") + methodName(f.Coders[0].MethodID);
        return {};
    }
    // Coders 0 to 2 own in-streams 0 to 2, and BCJ2 owns in-streams 3 to 6. Bonds feed BCJ2's
    // in-stream 5 from coder 0, 4 from coder 1 and 3 from coder 2. Pack streams 0 to 3 feed
    // in-streams 2, 6, 1 and 0, so pack stream 1 goes straight to BCJ2's last input. open relies
    // on exactly this mapping.
    if (f.NumCoders == 4 && isMainCoder(f.Coders[1]) && isMainCoder(f.Coders[2]) && f.Coders[3].MethodID == kBcj2 &&
        f.Coders[3].NumStreams == 4 && f.NumPackStreams == 4 && f.PackStreams[0] == 2 && f.PackStreams[1] == 6 &&
        f.PackStreams[2] == 1 && f.PackStreams[3] == 0 && f.NumBonds == 3 && f.Bonds[0].InIndex == 5 &&
        f.Bonds[0].OutIndex == 0 && f.Bonds[1].InIndex == 4 && f.Bonds[1].OutIndex == 1 &&
        f.Bonds[2].InIndex == 3 && f.Bonds[2].OutIndex == 2)
        return {};
    return W16("a graph of ") + decimal16(f.NumCoders) + W16(" coders that is not BCJ2's");
}

} // namespace

// One coder's output, taken by its consumer in place.
class CFolderDecoder::CSource {
public:
    // look decodes or reads more only once everything from the previous look was skipped. A
    // consumer may skip less than it looked at, and the rest comes back from the next look.
    virtual ~CSource() = default;
    // The next decoded bytes (*size is 0 once the stream has ended); they stay valid until skip().
    virtual SRes look(const Byte** data, size_t* size) = 0;
    // size must not exceed what the last look returned.
    virtual void skip(size_t size) = 0;
    // After the last byte was taken: whether the coder ended exactly at the end of its packed data.
    virtual SRes finish() = 0;
};

namespace {

using CSource = CFolderDecoder::CSource;

// One pack stream's bytes as a coder takes them: in place when the archive is in memory, else read
// a window (IArchiveBytes::readWindow) at a time.
class CPackedInput {
public:
    // When the whole archive is in memory, the stream becomes a single view and m_left is zeroed,
    // so look never reads. A readWindow of 0 would mean no progress, so it becomes 1.
    CPackedInput(const IArchiveBytes& archive, UInt64 offset, UInt64 size)
        : m_archive(archive), m_offset(offset), m_left(size),
          m_windowSize(archive.readWindow() > 0 ? archive.readWindow() : 1)
    {
        if (const Byte* data = archive.data()) {
            m_view = data + offset;
            m_viewSize = static_cast<size_t>(size);
            m_left = 0;
        }
    }
    // The next bytes (*size is 0 once the stream has ended); they stay valid until skip().
    SRes look(const Byte** data, size_t* size)
    {
        // A new window is read only after the current view was skipped to its end. The buffer is
        // allocated once, at min(m_left, window size); later reads never need more because m_left
        // only shrinks.
        if (m_viewPosition == m_viewSize && m_left > 0) {
            if (!m_window) {
                m_window.reset(new (std::nothrow) Byte[m_left < m_windowSize ? static_cast<size_t>(m_left) : m_windowSize]);
                if (!m_window)
                    return SZ_ERROR_MEM;
            }
            const size_t count = m_left < m_windowSize ? static_cast<size_t>(m_left) : m_windowSize;
            // On failure the offset and view stay unchanged and the error goes back to the
            // source's caller.
            if (!m_archive.read(m_offset, m_window.get(), count))
                return SZ_ERROR_READ;
            m_offset += count;
            m_left -= count;
            m_view = m_window.get();
            m_viewSize = count;
            m_viewPosition = 0;
        }
        *data = m_view + m_viewPosition;
        *size = m_viewSize - m_viewPosition;
        return SZ_OK;
    }
    void skip(size_t size) { m_viewPosition += size; }
    // True only when every byte of the stream was both read into a view and skipped.
    bool ended() const { return m_viewPosition == m_viewSize && m_left == 0; }

private:
    const IArchiveBytes& m_archive;
    UInt64 m_offset;  // of the next window
    UInt64 m_left;    // bytes not yet read into a window
    size_t m_windowSize;
    std::unique_ptr<Byte[]> m_window;
    const Byte* m_view = nullptr;
    size_t m_viewSize = 0;
    size_t m_viewPosition = 0;
};

// Packed bytes taken as they are: the copy coder and BCJ2's range-coded stream.
class CPackedSource final : public CSource {
public:
    explicit CPackedSource(CPackedInput input) : m_input(std::move(input)) {}
    SRes look(const Byte** data, size_t* size) override { return m_input.look(data, size); }
    void skip(size_t size) override { m_input.skip(size); }
    // The copy coder must be taken to its last packed byte, no fewer.
    SRes finish() override { return m_input.ended() ? SZ_OK : SZ_ERROR_DATA; }

private:
    CPackedInput m_input;
};

// LZMA and LZMA2: both decode into a circular dictionary, from which the consumer takes the bytes.
struct LzmaTraits {
    using Decoder = CLzmaDec;
    // CDictionarySource works on CLzmaDec's dic fields for both coders; in LZMA2 they belong to
    // the inner LZMA decoder.
    static CLzmaDec& lzma(CLzmaDec& d) { return d; }
    static void construct(CLzmaDec& d) { LzmaDec_CONSTRUCT(&d) }
    static SRes allocate(CLzmaDec& d, const Byte* props, unsigned size, UInt64* dictionary)
    {
        // The dictionary size comes from LZMA's own property bytes as the SDK parsed them.
        RINOK(LzmaDec_AllocateProbs(&d, props, size, &kHeap))
        *dictionary = d.prop.dicSize;
        return SZ_OK;
    }
    static void init(CLzmaDec& d) { LzmaDec_Init(&d); }
    static SRes decode(CLzmaDec& d, SizeT limit, const Byte* in, SizeT* inSize, ELzmaFinishMode mode, ELzmaStatus* s)
    {
        return LzmaDec_DecodeToDic(&d, limit, in, inSize, mode, s);
    }
    static void free(CLzmaDec& d) { LzmaDec_FreeProbs(&d, &kHeap); }
    // LZMA may end at an end mark, or at its known size with no mark; LZMA2 must reach its own end
    // marker.
    static bool endedWell(ELzmaStatus s)
    {
        return s == LZMA_STATUS_FINISHED_WITH_MARK || s == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
    }
};

struct Lzma2Traits {
    using Decoder = CLzma2Dec;
    static CLzmaDec& lzma(CLzma2Dec& d) { return d.decoder; }
    static void construct(CLzma2Dec& d) { Lzma2Dec_CONSTRUCT(&d) }
    static SRes allocate(CLzma2Dec& d, const Byte* props, unsigned size, UInt64* dictionary)
    {
        // One property byte from 0 to 40. The size is 2 or 3 shifted by p/2+11: p=0 gives 4096,
        // p=1 gives 6144, p=18 gives 2 MiB, and 40 stands for the 32-bit maximum.
        if (size != 1 || props[0] > 40)
            return SZ_ERROR_UNSUPPORTED;
        RINOK(Lzma2Dec_AllocateProbs(&d, props[0], &kHeap))
        *dictionary = props[0] == 40 ? 0xFFFFFFFFu : (static_cast<UInt64>(2 | (props[0] & 1)) << (props[0] / 2 + 11));
        return SZ_OK;
    }
    static void init(CLzma2Dec& d) { Lzma2Dec_Init(&d); }
    static SRes decode(CLzma2Dec& d, SizeT limit, const Byte* in, SizeT* inSize, ELzmaFinishMode mode, ELzmaStatus* s)
    {
        return Lzma2Dec_DecodeToDic(&d, limit, in, inSize, mode, s);
    }
    static void free(CLzma2Dec& d) { Lzma2Dec_FreeProbs(&d, &kHeap); }
    static bool endedWell(ELzmaStatus s) { return s == LZMA_STATUS_FINISHED_WITH_MARK; }
};

template <typename Traits>
class CDictionarySource final : public CSource {
public:
    // unpackSize is this coder's output length; m_left counts it down as bytes are decoded.
    CDictionarySource(CPackedInput input, UInt64 unpackSize) : m_input(std::move(input)), m_left(unpackSize)
    {
        Traits::construct(m_decoder);
    }
    // The probabilities are freed through the traits, and the dictionary separately, since init
    // allocates it here with malloc.
    ~CDictionarySource() override
    {
        Traits::free(m_decoder);
        ::free(m_dictionary);
    }

    // The dictionary is floored at 4096 and then capped by the unpack size, so the cap wins. A 64
    // MiB dictionary for a 10000-byte stream allocates 10000 bytes, a 100-byte stream gets 100,
    // and an empty stream gets 1.
    SRes init(const Byte* props, unsigned propsSize)
    {
        UInt64 size = 0;
        RINOK(Traits::allocate(m_decoder, props, propsSize, &size))
        // A stream shorter than the dictionary never reaches back further than its own length.
        if (size < kMinDictionary)
            size = kMinDictionary;
        if (size > m_left)
            size = m_left > 0 ? m_left : 1;
        // Rejects a size that does not fit size_t, as on 32-bit builds.
        if (size != static_cast<size_t>(size))
            return SZ_ERROR_MEM;
        m_dictionary = static_cast<Byte*>(malloc(static_cast<size_t>(size)));
        if (!m_dictionary)
            return SZ_ERROR_MEM;
        // The buffer is handed to the decoder by setting dic and dicBufSize directly before Init;
        // the decoder then writes into it circularly.
        CLzmaDec& lzma = Traits::lzma(m_decoder);
        lzma.dic = m_dictionary;
        lzma.dicBufSize = static_cast<SizeT>(size);
        Traits::init(m_decoder);
        return SZ_OK;
    }

    SRes look(const Byte** data, size_t* size) override
    {
        CLzmaDec& lzma = Traits::lzma(m_decoder);
        // Decodes only when the consumer has taken everything decoded. When the buffer is full,
        // the position wraps to 0; the bytes before it were all taken, and they stay in the buffer
        // as match history.
        if (m_taken == lzma.dicPos && m_left > 0) {
            if (lzma.dicPos == lzma.dicBufSize)
                lzma.dicPos = m_taken = 0;
            // The step is capped by the space left to the buffer end, by kDecodeStep and by
            // m_left. For example, a 4096-byte buffer at position 1000 with 50000 bytes left gives
            // a step of 3096.
            size_t step = lzma.dicBufSize - lzma.dicPos;
            if (step > kDecodeStep)
                step = kDecodeStep;
            if (step > m_left)
                step = static_cast<size_t>(m_left);
            // LZMA_FINISH_END only when this step reaches the coder's unpack size, so the decoder
            // checks the stream end there.
            const ELzmaFinishMode mode = step == m_left ? LZMA_FINISH_END : LZMA_FINISH_ANY;
            // The decoder may take input without producing output (a chunk header, or input ending
            // mid-symbol), so it loops until at least one byte appears.
            while (lzma.dicPos == m_taken) {
                const Byte* in = nullptr;
                size_t available = 0;
                RINOK(m_input.look(&in, &available))
                SizeT inSize = available;
                ELzmaStatus status;
                // The limit is an absolute dictionary position, not a count.
                const SRes res = Traits::decode(m_decoder, m_taken + step, in, &inSize, mode, &status);
                // The consumed input is skipped before the result is checked, so the input
                // position always matches what the decoder took.
                m_input.skip(inSize);
                if (res != SZ_OK)
                    return res;
                // No output and no input taken: the packed data ended, or ended early with a mark.
                if (lzma.dicPos == m_taken && inSize == 0)
                    return SZ_ERROR_DATA;
                m_status = status;
            }
            // A round may produce less than step, so m_left drops by what was actually produced.
            m_left -= lzma.dicPos - m_taken;
        }
        *data = lzma.dic + m_taken;
        *size = lzma.dicPos - m_taken;
        return SZ_OK;
    }

    void skip(size_t size) override { m_taken += size; }

    // Every decoded byte must already be taken. The decoder is then fed the remaining input with
    // its limit at dicPos, so it can only read an end mark and produce nothing more. The loop
    // stops once no input is taken.
    SRes finish() override
    {
        CLzmaDec& lzma = Traits::lzma(m_decoder);
        if (m_left != 0 || m_taken != lzma.dicPos)
            return SZ_ERROR_DATA;
        // An end mark may follow the last byte, across windows of the input.
        while (!m_input.ended() || !Traits::endedWell(m_status)) {
            const Byte* in = nullptr;
            size_t available = 0;
            RINOK(m_input.look(&in, &available))
            SizeT inSize = available;
            RINOK(Traits::decode(m_decoder, lzma.dicPos, in, &inSize, LZMA_FINISH_END, &m_status))
            m_input.skip(inSize);
            if (inSize == 0)
                break;
        }
        return m_input.ended() && Traits::endedWell(m_status) ? SZ_OK : SZ_ERROR_DATA;
    }

private:
    typename Traits::Decoder m_decoder;
    Byte* m_dictionary = nullptr;
    CPackedInput m_input;
    UInt64 m_left;       // bytes still to decode
    size_t m_taken = 0;  // dictionary position up to which the consumer took the bytes
    ELzmaStatus m_status = LZMA_STATUS_NOT_SPECIFIED;
};

// PPMd (variant H), decoded a symbol at a time into a small buffer.
class CPpmdSource final : public CSource {
public:
    // The range decoder pulls bytes through readByte via m_input.vt. SZ_ERROR_DATA is the reason
    // reported when it reads past the end without any read failure.
    CPpmdSource(CPackedInput input, UInt64 unpackSize) : m_packed(std::move(input)), m_left(unpackSize)
    {
        m_input.vt.Read = readByte;
        m_input.packed = &m_packed;
        m_input.error = SZ_ERROR_DATA;
        Ppmd7_Construct(&m_ppmd);
    }
    ~CPpmdSource() override { Ppmd7_Free(&m_ppmd, &kHeap); }

    // The properties are the order byte followed by a 32-bit memory size, checked against the
    // PPMd7 bounds before allocating. Range decoder init reads its first bytes at once, so a
    // stream that is too short shows up as extra.
    SRes init(const Byte* props, unsigned propsSize)
    {
        if (propsSize != 5)
            return SZ_ERROR_UNSUPPORTED;
        const unsigned order = props[0];
        const UInt32 memory = littleEndian32(props + 1);
        if (order < PPMD7_MIN_ORDER || order > PPMD7_MAX_ORDER || memory < PPMD7_MIN_MEM_SIZE ||
            memory > PPMD7_MAX_MEM_SIZE)
            return SZ_ERROR_UNSUPPORTED;
        if (!Ppmd7_Alloc(&m_ppmd, memory, &kHeap))
            return SZ_ERROR_MEM;
        Ppmd7_Init(&m_ppmd, order);
        m_ppmd.rc.dec.Stream = &m_input.vt;
        return Ppmd7z_RangeDec_Init(&m_ppmd.rc.dec) && !m_input.extra ? SZ_OK : m_input.error;
    }

    // Once the previous batch is taken, up to 65536 symbols (or m_left) are decoded into m_buffer.
    // A negative symbol or a read past the packed end fails the whole batch.
    SRes look(const Byte** data, size_t* size) override
    {
        if (m_taken == m_filled && m_left > 0) {
            size_t count = sizeof m_buffer;
            if (count > m_left)
                count = static_cast<size_t>(m_left);
            for (size_t i = 0; i < count; ++i) {
                const int symbol = Ppmd7z_DecodeSymbol(&m_ppmd);
                if (m_input.extra || symbol < 0)
                    return m_input.extra ? m_input.error : SZ_ERROR_DATA;
                m_buffer[i] = static_cast<Byte>(symbol);
            }
            m_taken = 0;
            m_filled = count;
            m_left -= count;
        }
        *data = m_buffer + m_taken;
        *size = m_filled - m_taken;
        return SZ_OK;
    }
    void skip(size_t size) override { m_taken += size; }
    // Besides every symbol being taken, the range decoder must have read exactly to the end:
    // nothing left in its current view (cur == end), no packed bytes left, and a finished range
    // state.
    SRes finish() override
    {
        return m_left == 0 && m_taken == m_filled && !m_input.extra && m_input.cur == m_input.end &&
                       m_packed.ended() &&
                       Ppmd7z_RangeDec_IsFinishedOK(&m_ppmd.rc.dec)
                   ? SZ_OK
                   : SZ_ERROR_DATA;
    }

private:
    // The range decoder's bytes; extra is set, with why in error, when it asks past the end.
    struct ByteInput {
        IByteIn vt;
        CPackedInput* packed;
        const Byte* cur;
        const Byte* end;
        bool extra;
        SRes error;
    };
    // Each packed view is taken whole and skipped at once; cur and end then track how far the
    // decoder has read into it. After extra is set, no more reads happen and 0 is returned.
    static Byte readByte(IByteInPtr pp)
    {
        auto* p = Z7_CONTAINER_FROM_VTBL(pp, ByteInput, vt);
        if (p->cur == p->end && !p->extra) {
            size_t available = 0;
            const SRes res = p->packed->look(&p->cur, &available);
            // The read error is recorded so that init and look report it instead of SZ_ERROR_DATA.
            if (res != SZ_OK) {
                p->error = res;
                available = 0;
            }
            p->end = p->cur + available;
            // The whole view is taken at once: what the decoder reads of it is consumed.
            p->packed->skip(available);
        }
        if (p->cur != p->end)
            return *p->cur++;
        p->extra = true;
        return 0;
    }

    CPackedInput m_packed;
    ByteInput m_input = {};
    CPpmd7 m_ppmd;
    UInt64 m_left;
    // Holds one batch of decoded symbols; its size is the batch size in look.
    Byte m_buffer[1 << 16];
    size_t m_filled = 0;
    size_t m_taken = 0;
};

// Returns the source even when init fails so that the caller can drop it, with the outcome in
// *res. Property offsets are relative to props, the start of the folder's coder record.
std::unique_ptr<CSource> makeSource(const CSzCoderInfo& coder, const Byte* props, CPackedInput in, UInt64 inSize,
                                    UInt64 unpackSize, SRes* res)
{
    *res = SZ_OK;
    switch (coder.MethodID) {
    case kCopy:
        // A copy coder's packed and unpacked sizes must be equal.
        if (inSize != unpackSize)
            *res = SZ_ERROR_DATA;
        return std::make_unique<CPackedSource>(std::move(in));
    case kLzma: {
        auto source = std::make_unique<CDictionarySource<LzmaTraits>>(std::move(in), unpackSize);
        *res = source->init(props + coder.PropsOffset, coder.PropsSize);
        return source;
    }
    case kLzma2: {
        auto source = std::make_unique<CDictionarySource<Lzma2Traits>>(std::move(in), unpackSize);
        *res = source->init(props + coder.PropsOffset, coder.PropsSize);
        return source;
    }
    case kPpmd: {
        auto source = std::make_unique<CPpmdSource>(std::move(in), unpackSize);
        *res = source->init(props + coder.PropsOffset, coder.PropsSize);
        return source;
    }
    default:
        *res = SZ_ERROR_UNSUPPORTED;
        return nullptr;
    }
}

// Copies size bytes of the source to dest.
SRes readSource(CSource& source, Byte* dest, size_t size)
{
    // A look that returns nothing before size is met means the stream ended early.
    while (size > 0) {
        const Byte* data = nullptr;
        size_t available = 0;
        RINOK(source.look(&data, &available))
        if (available == 0)
            return SZ_ERROR_DATA;
        if (available > size)
            available = size;
        memcpy(dest, data, available);
        source.skip(available);
        dest += available;
        size -= available;
    }
    return SZ_OK;
}

// Whether the source has handed out everything and ended well.
SRes finishSource(CSource& source)
{
    // With all output taken, this look decodes nothing more; any byte it still returns is output
    // beyond the expected size.
    const Byte* data = nullptr;
    size_t available = 0;
    RINOK(source.look(&data, &available))
    return available == 0 ? source.finish() : SZ_ERROR_DATA;
}

} // namespace

// A branch converter or delta filter over one source. Its buffer keeps the few bytes at the end
// that a converter can only convert once it sees what follows them.
class CFolderDecoder::CFilter {
public:
    // init must run before read; the delta state starts zeroed and the program counter at 0.
    CFilter(CSource& inner, UInt32 method) : m_inner(inner), m_method(method) { Delta_Init(m_deltaState); }

    SRes init(const Byte* props, unsigned propsSize)
    {
        // The property byte holds the distance minus one: 0 means distance 1, 255 means 256.
        if (m_method == kDelta) {
            if (propsSize != 1)
                return SZ_ERROR_UNSUPPORTED;
            m_delta = props[0] + 1u;
            return SZ_OK;
        }
        // ARM64 and RISC-V take an optional 4-byte start address as pc. It must be a multiple of 4
        // for ARM64 and of 2 for RISC-V, so 0x1002 passes for RISC-V and fails for ARM64.
        if (m_method == kArm64 || m_method == kRiscv) {
            if (propsSize == 4)
                m_pc = littleEndian32(props);
            else if (propsSize != 0)
                return SZ_ERROR_UNSUPPORTED;
            if (m_pc & (m_method == kArm64 ? 3u : 1u))
                return SZ_ERROR_UNSUPPORTED;
            return SZ_OK;
        }
        return propsSize == 0 ? SZ_OK : SZ_ERROR_UNSUPPORTED;
    }

    // Hands out converted bytes and refills once they are all taken. A refill that yields no
    // converted bytes means the inner stream ran dry before size was met.
    SRes read(Byte* dest, size_t size)
    {
        while (size > 0) {
            if (m_position == m_converted) {
                RINOK(refill())
                if (m_converted == 0)
                    return SZ_ERROR_DATA;
            }
            size_t count = m_converted - m_position;
            if (count > size)
                count = size;
            memcpy(dest, m_buffer + m_position, count);
            m_position += count;
            dest += count;
            size -= count;
        }
        return SZ_OK;
    }

    // Every filled byte must have been handed out, including the tail passed unconverted at the
    // end; then the inner source must finish.
    SRes finish()
    {
        if (m_position != m_filled)
            return SZ_ERROR_DATA;
        return finishSource(m_inner);
    }

private:
    // The unconverted tail moves to the front, the buffer is topped up to 65536 bytes and
    // converted as a whole. pc advances only by the converted count, so the tail is converted
    // later at its true address. For example, 65536 filled with 3 left short gives 65533 converted
    // and pc += 65533.
    SRes refill()
    {
        memmove(m_buffer, m_buffer + m_converted, m_filled - m_converted);
        m_filled -= m_converted;
        m_position = m_converted = 0;
        bool ended = false;
        while (m_filled < kFilterBufferSize) {
            const Byte* data = nullptr;
            size_t available = 0;
            RINOK(m_inner.look(&data, &available))
            if (available == 0) {
                ended = true;
                break;
            }
            if (available > kFilterBufferSize - m_filled)
                available = kFilterBufferSize - m_filled;
            memcpy(m_buffer + m_filled, data, available);
            m_inner.skip(available);
            m_filled += available;
        }
        size_t converted = convert(m_buffer, m_filled);
        m_pc += static_cast<UInt32>(converted);
        // At the end of the stream the last bytes pass as they are.
        m_converted = ended ? m_filled : converted;
        return SZ_OK;
    }

    // Branch converters return the point up to which they converted; Delta converts everything, so
    // end stays at data + size.
    size_t convert(Byte* data, size_t size)
    {
        Byte* end = data + size;
        switch (m_method) {
        case kDelta: Delta_Decode(m_deltaState, m_delta, data, size); break;
        case kBcj: end = z7_BranchConvSt_X86_Dec(data, size, m_pc, &m_x86State); break;
        case kArm64: end = z7_BranchConv_ARM64_Dec(data, size, m_pc); break;
        case kRiscv: end = z7_BranchConv_RISCV_Dec(data, size, m_pc); break;
        case kPpc: end = z7_BranchConv_PPC_Dec(data, size, m_pc); break;
        case kIa64: end = z7_BranchConv_IA64_Dec(data, size, m_pc); break;
        case kArm: end = z7_BranchConv_ARM_Dec(data, size, m_pc); break;
        case kArmt: end = z7_BranchConv_ARMT_Dec(data, size, m_pc); break;
        case kSparc: end = z7_BranchConv_SPARC_Dec(data, size, m_pc); break;
        default: break;
        }
        return static_cast<size_t>(end - data);
    }

    CSource& m_inner;
    UInt32 m_method;
    UInt32 m_pc = 0;
    // The x86 converter carries this state from one call to the next.
    UInt32 m_x86State = Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL;
    unsigned m_delta = 1;
    Byte m_deltaState[DELTA_STATE_SIZE];
    alignas(16) Byte m_buffer[kFilterBufferSize];
    size_t m_filled = 0;     // bytes in the buffer
    size_t m_converted = 0;  // of which converted, ready to hand out
    size_t m_position = 0;   // of which handed out
};

// BCJ2 over its main, call and jump streams (the outputs of three coders) and its range-coded
// stream (packed bytes). The call and jump streams are read four bytes at a time.
class CFolderDecoder::CBcj2 {
public:
    // The range-coded stream is owned here. m_streams lists main, call, jump and rc in the
    // decoder's stream order, and every buffer starts empty, so the first decode asks for a
    // refill.
    CBcj2(CSource& main, CSource& call, CSource& jump, CPackedInput rc)
        : m_rc(std::move(rc)), m_streams{&main, &call, &jump, &m_rc}
    {
        Bcj2Dec_Init(&m_decoder);
        for (int i = 0; i < BCJ2_NUM_STREAMS; ++i)
            m_decoder.bufs[i] = m_decoder.lims[i] = m_views[i] = kNoBytes;
    }

    // The decoder writes straight into dest. Whenever it stops short, state names the stream it
    // needs, and that stream is refilled; any other stop with output still due is damaged data.
    SRes read(Byte* dest, size_t size)
    {
        m_decoder.dest = dest;
        m_decoder.destLim = dest + size;
        while (true) {
            RINOK(Bcj2Dec_Decode(&m_decoder))
            if (m_decoder.dest == m_decoder.destLim)
                return SZ_OK;
            if (m_decoder.state >= BCJ2_NUM_STREAMS)
                return SZ_ERROR_DATA;
            RINOK(refill(m_decoder.state))
        }
    }

    // Every stream's current view must be used up. release passes the consumed count to its
    // source, each source must then end, and the decoder must be in a state that may end.
    SRes finish()
    {
        for (unsigned s = 0; s < BCJ2_NUM_STREAMS; ++s) {
            if (m_decoder.bufs[s] != m_decoder.lims[s])
                return SZ_ERROR_DATA;
            release(s);
            RINOK(finishSource(*m_streams[s]))
        }
        return Bcj2Dec_IsMaybeFinished(&m_decoder) ? SZ_OK : SZ_ERROR_DATA;
    }

private:
    // Tells the stream's source how much of its current view the decoder took.
    void release(unsigned s)
    {
        // The bytes in m_small were already skipped while being gathered, so only in-place views
        // are skipped here.
        if (m_views[s] != m_small[s])
            m_streams[s]->skip(static_cast<size_t>(m_decoder.bufs[s] - m_views[s]));
        m_views[s] = m_decoder.bufs[s] = m_decoder.lims[s] = kNoBytes;
    }

    // Views of the 32-bit call and jump streams are trimmed to a multiple of 4 so that no value
    // straddles a view's end; 10 available bytes give 8, and the other 2 come back from the next
    // look. With fewer than 4, bytes are gathered into m_small across looks.
    SRes refill(unsigned s)
    {
        release(s);
        const Byte* data = nullptr;
        size_t available = 0;
        RINOK(m_streams[s]->look(&data, &available))
        if (available == 0)
            return SZ_ERROR_DATA;
        if (!BCJ2_IS_32BIT_STREAM(s) || available >= 4) {
            if (BCJ2_IS_32BIT_STREAM(s))
                available &= ~static_cast<size_t>(3);
            m_views[s] = m_decoder.bufs[s] = data;
            m_decoder.lims[s] = data + available;
            return SZ_OK;
        }
        // A four-byte value split between two pieces of its stream.
        size_t have = 0;
        while (have < 4) {
            if (available == 0)
                return SZ_ERROR_DATA;
            const size_t count = available < 4 - have ? available : 4 - have;
            memcpy(m_small[s] + have, data, count);
            m_streams[s]->skip(count);
            have += count;
            if (have < 4)
                RINOK(m_streams[s]->look(&data, &available))
        }
        m_views[s] = m_decoder.bufs[s] = m_small[s];
        m_decoder.lims[s] = m_small[s] + 4;
        return SZ_OK;
    }

    CBcj2Dec m_decoder;
    CPackedSource m_rc;
    CSource* m_streams[BCJ2_NUM_STREAMS];
    const Byte* m_views[BCJ2_NUM_STREAMS];
    // A 4-byte holding area for each stream, used for a value split across views.
    alignas(4) Byte m_small[BCJ2_NUM_STREAMS][4] = {};
};

CFolderDecoder::CFolderDecoder() = default;
CFolderDecoder::~CFolderDecoder() = default;

// Only inspects the graph; *what gets the reason when it is not supported.
bool CFolderDecoder::isSupported(const CSzArEx& db, UInt32 folderIndex, String16* what)
{
    CSzFolder folder;
    if (!readFolder(db.db, folderIndex, &folder)) {
        *what = W16("a damaged coder record");
        return false;
    }
    *what = unsupportedPart(folder);
    return what->empty();
}

// The earlier state is dropped first. m_remaining is set only after every step succeeds, so after
// a failed open, read refuses any nonzero size.
SRes CFolderDecoder::open(const CSzArEx& db, UInt32 folderIndex, const IArchiveBytes& archive)
{
    m_bcj2.reset();
    m_filter.reset();
    for (auto& source : m_sources)
        source.reset();
    m_remaining = 0;

    const CSzAr& ar = db.db;
    CSzFolder folder;
    if (folderIndex >= ar.NumFolders || !readFolder(ar, folderIndex, &folder) || !unsupportedPart(folder).empty())
        return SZ_ERROR_UNSUPPORTED;
    const Byte* props = ar.CodersData + ar.FoCodersOffsets[folderIndex];
    const UInt64* unpackSizes = ar.CoderUnpackSizes + ar.FoToCoderUnpackSizes[folderIndex];
    const UInt64* packPositions = ar.PackPositions + ar.FoStartPackStreamIndex[folderIndex];
    // The end of the folder's last pack stream must lie inside the archive, and adding dataPos
    // must not wrap around.
    const UInt64 packEnd = db.dataPos + packPositions[folder.NumPackStreams];
    if (packEnd > archive.size() || packEnd < db.dataPos)
        return SZ_ERROR_ARCHIVE;
    const auto packedSize = [&](UInt32 stream) { return packPositions[stream + 1] - packPositions[stream]; };
    const auto packed = [&](UInt32 stream) {
        return CPackedInput(archive, db.dataPos + packPositions[stream], packedSize(stream));
    };

    SRes res = SZ_OK;
    if (folder.NumCoders == 4) {
        // Coder 0 feeds BCJ2's jump stream from pack stream 3, coder 1 its call stream from pack
        // stream 2, coder 2 its main stream from pack stream 0; pack stream 1 is the range coder's.
        const UInt32 packOf[3] = {3, 2, 0};
        // Builds coders 0 to 2 over the pack streams listed in packOf.
        for (UInt32 c = 0; c < 3; ++c) {
            m_sources[c] = makeSource(folder.Coders[c], props, packed(packOf[c]), packedSize(packOf[c]), unpackSizes[c], &res);
            if (res != SZ_OK) {
                m_sources[c].reset();
                return res;
            }
        }
        // BCJ2's output is the sum of its three inputs, and the call and jump streams are read 4
        // bytes at a time, so their sizes must be multiples of 4.
        if (unpackSizes[0] + unpackSizes[1] + unpackSizes[2] != unpackSizes[3] || (unpackSizes[0] & 3) != 0 ||
            (unpackSizes[1] & 3) != 0)
            return SZ_ERROR_DATA;
        // Main is coder 2, call is coder 1, jump is coder 0, and the range-coded input is pack
        // stream 1.
        m_bcj2 = std::make_unique<CBcj2>(*m_sources[2], *m_sources[1], *m_sources[0], packed(1));
    } else {
        m_sources[0] = makeSource(folder.Coders[0], props, packed(0), packedSize(0), unpackSizes[0], &res);
        if (res != SZ_OK) {
            m_sources[0].reset();
            return res;
        }
        if (folder.NumCoders == 2) {
            // A filter keeps the length, so its input and output sizes must match.
            if (unpackSizes[0] != unpackSizes[1])
                return SZ_ERROR_DATA;
            m_filter = std::make_unique<CFilter>(*m_sources[0], folder.Coders[1].MethodID);
            res = m_filter->init(props + folder.Coders[1].PropsOffset, folder.Coders[1].PropsSize);
            if (res != SZ_OK) {
                m_filter.reset();
                return res;
            }
        }
    }
    // The total the caller must read before finish.
    m_remaining = SzAr_GetFolderUnpackSize(&ar, folderIndex);

    // The block's own CRC is checked only when some item of it has none of its own.
    m_checkCrc = false;
    if (SzBitWithVals_Check(&ar.FolderCRCs, folderIndex)) {
        // Looks at the files that FolderToFile maps to this folder; a single one without its own
        // CRC is enough to set the flag.
        for (UInt32 i = db.FolderToFile[folderIndex]; i < db.NumFiles && i < db.FolderToFile[folderIndex + 1]; ++i)
            if (db.FileToFolder[i] == folderIndex && !SzBitWithVals_Check(&db.CRCs, i))
                m_checkCrc = true;
    }
    m_crc = CRC_INIT_VAL;
    m_expectedCrc = m_checkCrc ? ar.FolderCRCs.Vals[folderIndex] : 0;
    return SZ_OK;
}

// Reading past the unpack size is refused. On any error, every layer is dropped and m_remaining is
// zeroed, so later reads and finish fail instead of continuing. The CRC covers exactly the bytes
// handed out.
SRes CFolderDecoder::read(Byte* dest, size_t size)
{
    if (size > m_remaining || (!m_sources[0] && size > 0))
        return SZ_ERROR_FAIL;
    SRes res = SZ_OK;
    if (m_bcj2)
        res = m_bcj2->read(dest, size);
    else if (m_filter)
        res = m_filter->read(dest, size);
    else if (size > 0)
        res = readSource(*m_sources[0], dest, size);
    if (res != SZ_OK) {
        m_remaining = 0;
        m_bcj2.reset();
        m_filter.reset();
        m_sources[0].reset();
        return res;
    }
    if (m_checkCrc)
        m_crc = CrcUpdate(m_crc, dest, size);
    m_remaining -= size;
    return SZ_OK;
}

// All bytes must have been read. The top layer's finish checks the layers below it in turn, and
// the block CRC is compared only after those checks pass.
SRes CFolderDecoder::finish()
{
    if (m_remaining != 0 || !m_sources[0])
        return SZ_ERROR_DATA;
    SRes res = m_bcj2 ? m_bcj2->finish() : m_filter ? m_filter->finish() : finishSource(*m_sources[0]);
    if (res == SZ_OK && m_checkCrc && CRC_GET_DIGEST(m_crc) != m_expectedCrc)
        res = SZ_ERROR_CRC;
    return res;
}
