// A "Launcher.xml" as the installer's clean-up and the uninstaller read it: UTF-8 bytes decoded,
// parsed by the XML reader, the version folders looked up; then every element and attribute of
// the tree walked, as the runtime-assembly manifests are read with the same reader.

#include <string>

#include "FuzzSupport.h"
#include "LauncherVersions.h"
#include "PathText.h"
#include "XmlDocument.h"

namespace {

// Walks the current level and below, reading what a caller can read of each element.
void walk(XmlDocument& doc, int depth)
{
    int count = 0;
    while (doc.findElem(nullptr) && ++count < 10000) {
        const String16 name = doc.currentName();
        fuzzCheck(!name.empty(), "an element has a name");
        (void)doc.getAttrib(name.c_str());
        for (const auto& attribute : doc.attributes())
            fuzzCheck(!attribute.first.empty(), "an attribute has a name");
        if (depth < 200 && doc.intoElem()) {
            walk(doc, depth + 1);
            fuzzCheck(doc.outOfElem(), "the walk comes back out");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String16 text = XmlDocument::decodeUtf8(std::string(reinterpret_cast<const char*>(data), size));
    fuzzCheck(text.find(Char16(0)) == String16::npos, "decoding stops at a zero");
    XmlDocument doc;
    const bool wellFormed = doc.parse(text);
    fuzzCheck(wellFormed || !doc.result().empty(), "a refused document says why");
    if (wellFormed) {
        // readLauncherVersionFolders: only a document that loads is looked into.
        const String16 install = W16("C:\\Program Files\\tenvale\\zorvi\\");
        for (const String16& name : launcherVersionNames(doc)) {
            fuzzCheck(isSafeVersionFolderName(name), "only safe version folder names come back");
            const String16 folder = withBackslash(install) + name;
            fuzzCheck(folder.find_first_of(W16("\\/:"), install.size()) == String16::npos,
                      "a version folder lies directly in the install folder");
        }
    }
    XmlDocument tree;
    tree.parse(text);
    walk(tree, 0);
    return 0;
}
