// Opening the payload archive from memory and checking it as the installer does before it changes
// anything: digest, header, item names and their targets, coders, the client program and the
// installed size (CPayloadNames, over CArchiveReader::open).

#include "FuzzSupport.h"
#include "PathText.h"
#include "PayloadNames.h"

namespace {

const String16 kInstall = W16("C:\\Program Files\\tenvale\\zorvi\\");
const String16 kAppData = W16("C:\\Users\\u\\AppData\\Roaming\\tenvale\\zorvi\\setup\\0123456789abcdef0123456789abcdef\\");
const String16 kTemp = W16("C:\\Users\\u\\AppData\\Local\\Temp\\");
const String16 kHzh = W16("C:\\Users\\u\\AppData\\Roaming\\tenvale\\zorvi\\business\\zorvipip\\");

bool startsWith(const String16& text, const String16& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPayloadNames names(CItemTargets(kInstall, kAppData, kTemp, kHzh));
    // Every eighth input also goes through the digest comparison (a matching digest).
    unsigned char digest[kArchiveDigestSize];
    const bool withDigest = size % 8 == 0;
    if (withDigest)
        computeArchiveDigest(data, size, digest);
    const bool accepted = names.run(data, size, withDigest ? digest : nullptr);
    fuzzCheck(!accepted || names.hasClient(), "an accepted payload holds the client program");
    for (const String16& target : names.targets()) {
        fuzzCheck(startsWith(target, kInstall) || startsWith(target, kAppData) || startsWith(target, kTemp) ||
                      startsWith(target, kHzh),
                  "every target lies below one of the roots");
        fuzzCheck(target.size() < kMaxPathLength, "every target is shorter than MAX_PATH");
        fuzzCheck(target.find(W16("\\..\\")) == String16::npos, "no target climbs out of its root");
    }
    // A wrong digest refuses whatever the bytes are.
    if (accepted && size % 8 == 1) {
        unsigned char wrong[kArchiveDigestSize] = {};
        CPayloadNames again(CItemTargets(kInstall, kAppData, kTemp, kHzh));
        fuzzCheck(!again.run(data, size, wrong), "a wrong digest is refused");
    }
    return 0;
}
