/*
 * Installs a runtime assembly from a folder for a client executable. installAsm checks and stores
 * both as full paths, starts COM and calls Install, which pairs the folder's first manifest with
 * its first policy and passes them to the method the constructor chose from GetVersion. The cache
 * method gets its factory from the test seam or from "sxs.dll" and installs the manifest and then
 * the policy, both referenced by the executable's path. When the manifest is reported as already
 * present, readAssemblyIdentity and sideBySideFolderName locate its WinSxs folder, and an empty
 * one is removed before a second attempt. The copy method copies the folder's DLLs, and the stop
 * flag is checked before each step.
 */
#include "InstallAssembly.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cwchar>

#include "ComSupport.h"
#include "Paths.h"
#include "SetupLog.h"
#include "SystemLibrary.h"
#include "Text.h"
#include "XmlDocument.h"

namespace {

// FUSION_REFCOUNT_FILEPATH_GUID: the installation is referenced by a file path.
const GUID kFilePathScheme = {0xb02f9d65, 0xfb77, 0x4f7a, {0xaf, 0xa5, 0xb3, 0x91, 0x30, 0x9f, 0x11, 0xc9}};

// Each constructor reads this once, so a later change reaches only objects created afterwards; the
// atomic lets another thread read it.
std::atomic<CInstallAssembly::CreateAssemblyCacheProc> g_defaultCreateCache{nullptr};

std::wstring systemFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    // The call returns the length without the terminator when it fits, or the size it needs, which
    // is at least MAX_PATH, when it does not. An empty result means no folder, which both install
    // methods check.
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? withBackslash(buffer) : std::wstring();
}

std::wstring windowsFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? withBackslash(buffer) : std::wstring();
}

std::wstring fullPath(const std::wstring& path)
{
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it. For "a" in "C:\x" that gives 7, then 6. A length not below needed
    // means the result grew between the calls, so it is rejected.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    return full;
}

bool endsWithNoCase(const std::wstring& text, const wchar_t* suffix)
{
    const size_t length = wcslen(suffix);
    // The tail is compared without regard to case, so "X.MANIFEST" matches ".manifest".
    return text.size() >= length && _wcsicmp(text.c_str() + text.size() - length, suffix) == 0;
}

// Names of the plain files of folder (ending in a backslash) that match pattern, in enumeration order.
std::vector<std::wstring> listFiles(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // When the search cannot start, the list is empty.
    UniqueFindHandle find(FindFirstFileW((folder + pattern).c_str(), &data));
    if (!find)
        return names;
    do {
        // Directories, "." and ".." among them, are left out.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    return names;
}

bool isPlainFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a value can stand inside one file name: no path separator, wildcard, ":" or control code.
bool isFileNamePart(const std::wstring& value)
{
    if (hasInvalidPathChars(value) || value.find(L'\\') != std::wstring::npos)
        return false;
    // Control codes below 0x20 are rejected as well.
    return std::none_of(value.begin(), value.end(), [](wchar_t c) { return c < 0x20; });
}

// h = h * 65599 + c over the text, a to z counted as upper case, modulo 2^32.
unsigned long textHash(const std::wstring& text)
{
    uint32_t hash = 0;
    for (wchar_t c : text) {
        // Only ASCII a to z is folded. For "ab": 65 * 65599 + 66 = 4264001.
        const uint32_t unit = (c >= L'a' && c <= L'z') ? c - (L'a' - L'A') : c;
        hash = hash * 65599u + unit;
    }
    return hash;
}

const std::wstring* findAttribute(const AssemblyIdentity& identity, const wchar_t* name)
{
    // The first attribute of that name wins, and names are compared with case.
    for (const auto& attribute : identity.attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

// Whether an answer of InstallAssembly means installed: S_OK or S_FALSE. Some caches hand back a
// bare Win32 error code (a positive value such as ERROR_SXS_MANIFEST_FORMAT_ERROR) for a rejected
// manifest, which is no success even though SUCCEEDED() holds.
bool installed(HRESULT hr)
{
    return hr == S_OK || hr == S_FALSE;
}

// Printable form of an HRESULT for "%p".
void* hresultText(HRESULT hr)
{
    // Going through ULONG zero-extends, so 0x80004005 prints as 80004005 and not as a
    // sign-extended 64-bit value.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<ULONG>(hr)));
}

} // namespace

CInstallAssembly::CInstallAssembly()
    : m_systemFolder(systemFolder()), m_windowsFolder(windowsFolder()), m_createCache(g_defaultCreateCache.load())
{
    const DWORD version = GetVersion();
    m_method = chooseInstallMethod(version);
    logPrint(L"OS main version is %d, sub version is %d, install func is %p", static_cast<int>(LOBYTE(LOWORD(version))),
             static_cast<int>(HIBYTE(LOWORD(version))), reinterpret_cast<void*>(m_method));
}

CInstallAssembly::InstallMethod CInstallAssembly::chooseInstallMethod(DWORD version)
{
    // 5.0 → copy; 5.1, 6.x and later → cache; 4.x → copy.
    const int major = LOBYTE(LOWORD(version));
    const int minor = HIBYTE(LOWORD(version));
    if (major < 5 || (major == 5 && minor == 0))
        return &CInstallAssembly::installByCopy;
    return &CInstallAssembly::installBySideBySideCache;
}

CInstallAssembly::CreateAssemblyCacheProc CInstallAssembly::setDefaultCreateAssemblyCache(
    CreateAssemblyCacheProc create)
{
    // Returns the previous default so that a caller can put it back.
    return g_defaultCreateCache.exchange(create);
}

int CInstallAssembly::installAsm(const std::wstring& folder, const std::wstring& exe)
{
    // When a check fails, nothing is stored.
    if (!isFolder(folder) || !isPlainFile(exe)) {
        logPrint(L"[installAsm] check fail");
        return -1;
    }
    const std::wstring fullFolder = fullPath(folder);
    const std::wstring fullExe = fullPath(exe);
    if (fullFolder.empty() || fullExe.empty()) {
        logPrint(L"CInstallAssembly::installAsm, no full path for %ls or %ls.", folder.c_str(), exe.c_str());
        return -1;
    }
    // The trailing backslash lets Install and listFiles append bare file names.
    m_folder = withBackslash(fullFolder);
    m_exe = fullExe;
    logPrint(L"[installAsm] parOK");
    if (stopRequested(L"the assembly cache is opened"))
        return 1;
    // COM stays initialized while Install runs, because the assembly cache is a COM object.
    ScopedCoInitialize com;
    return Install() ? 0 : 1;
}

bool CInstallAssembly::Install()
{
    if (m_folder.empty()) {
        logPrint(L"CInstallAssembly::Install, no runtime folder.");
        return false;
    }
    std::vector<std::wstring> manifests;
    std::vector<std::wstring> policies;
    // "First" follows the file system's enumeration order, and the suffixes are compared without
    // case.
    for (const std::wstring& name : listFiles(m_folder, L"*")) {
        if (endsWithNoCase(name, L".manifest"))
            manifests.push_back(name);
        else if (endsWithNoCase(name, L".policy"))
            policies.push_back(name);
    }
    struct Record {
        std::wstring manifest;
        std::wstring policy;
    };
    std::vector<Record> records;
    // There is at most one record. Without both kinds there is none, and Install returns false
    // because last stays false.
    if (!manifests.empty() && !policies.empty())
        records.push_back({m_folder + manifests.front(), m_folder + policies.front()});

    logPrint(L"CInstallAssembly::Install, count=%d", static_cast<int>(records.size()));
    bool allOk = true;
    bool last = false;
    for (const Record& record : records) {
        logPrint(L"CInstallAssembly::Install, begin inst: %ls %ls %ls", record.manifest.c_str(), record.policy.c_str(),
                 m_exe.c_str());
        // m_method is a static function that gets this object as self.
        last = m_method(*this, record.manifest, record.policy, m_exe);
        allOk = allOk && last;
        logPrint(L"CInstallAssembly::Install, bx=%d, bo=%d", allOk ? 1 : 0, last ? 1 : 0);
    }
    logPrint(L"CInstallAssembly::Install, end: bx=%d, bo=%d", allOk ? 1 : 0, last ? 1 : 0);
    return last && allOk;
}

bool CInstallAssembly::stopRequested(const wchar_t* step) const
{
    // Without a flag, work never stops.
    if (!m_stop || !m_stop->load())
        return false;
    logPrint(L"CInstallAssembly, stopped before %ls.", step);
    return true;
}

CInstallAssembly::CreateAssemblyCacheProc CInstallAssembly::cacheFactory()
{
    // A factory from the seam wins, and "sxs.dll" is then never loaded.
    if (m_createCache)
        return m_createCache;
    if (!m_sxs) {
        // Loaded once and kept in m_sxs; later calls only look the export up again.
        m_sxs = loadSystemLibrary(L"sxs.dll");
        if (!m_sxs) {
            logPrint(L"LoadLibrary fail (sxs.dll)");
            return nullptr;
        }
    }
    const auto create = reinterpret_cast<CreateAssemblyCacheProc>(
        reinterpret_cast<void*>(GetProcAddress(m_sxs.get(), "CreateAssemblyCache")));
    if (!create)
        logPrint(L"GetProcess [CreateAssemblyCache] fail (sxs.dll), the return-value is NULL");
    return create;
}

bool CInstallAssembly::installBySideBySideCache(CInstallAssembly& self, const std::wstring& manifest,
                                                const std::wstring& policy, const std::wstring& exe)
{
    const CreateAssemblyCacheProc create = self.cacheFactory();
    if (!create)
        return false;
    ComPtr<IAssemblyCache> cache;
    const HRESULT created = create(cache.put(), 0);
    // A failing HRESULT and a null cache are both failures.
    if (FAILED(created) || !cache) {
        logPrint(L"CInstallAssembly::installBySideBySideCache, no assembly cache, hr=%p.", hresultText(created));
        return false;
    }

    FUSION_INSTALL_REFERENCE reference = {};
    reference.cbSize = sizeof reference;
    reference.dwFlags = 0;
    reference.guidScheme = kFilePathScheme;
    // This borrows exe's buffer, which outlives every InstallAssembly call below.
    reference.szIdentifier = exe.c_str();
    reference.szNonCannonicalData = nullptr;

    if (self.stopRequested(L"the manifest is installed"))
        return false;
    logPrint(L"pChe->InstallAssembly(0, manifest, &refot)");
    HRESULT hr1 = cache->InstallAssembly(0, manifest.c_str(), &reference);
    if (hr1 == kAlreadyExists) {
        // Recorded but possibly without its files: an empty folder of exactly this assembly is
        // removed and the manifest installed once more. A folder that still holds anything stays.
        logPrint(L"try inst manifest %ls again.", manifest.c_str());
        AssemblyIdentity identity;
        // Both a complete identity and the Windows folder are needed to name the folder.
        if (!readAssemblyIdentity(manifest, &identity) || self.m_windowsFolder.empty()) {
            logPrint(L"CInstallAssembly::installBySideBySideCache, no assembly folder to remove for %ls.",
                     manifest.c_str());
        } else {
            const std::wstring folder = self.m_windowsFolder + L"WinSxs\\" + sideBySideFolderName(identity);
            logPrint(L"try remove %ls", folder.c_str());
            if (self.stopRequested(L"the manifest is installed again"))
                return false;
            // RemoveDirectoryW removes only an empty folder. If it fails, hr1 stays
            // kAlreadyExists, which installed() rejects, so the policy is skipped and false is
            // returned.
            if (RemoveDirectoryW(folder.c_str())) {
                logPrint(L"reinstalling the mainifest...");
                hr1 = cache->InstallAssembly(0, manifest.c_str(), &reference);
            } else {
                logPrint(L"CInstallAssembly::installBySideBySideCache, %ls not removed, error %d.", folder.c_str(),
                         static_cast<int>(GetLastError()));
            }
        }
    }

    if (self.stopRequested(L"the policy is installed"))
        return false;
    logPrint(L"pChe->InstallAssembly(0, policy, &refot)");
    HRESULT hr2 = E_FAIL;
    // The policy is tried only after the manifest succeeded; otherwise hr2 stays E_FAIL.
    if (!installed(hr1))
        logPrint(L"InstallAssembly fail, the last error is %d", static_cast<int>(GetLastError()));
    else
        hr2 = cache->InstallAssembly(0, policy.c_str(), &reference);
    logPrint(L"hr1(manifest)=%p hr2(policy)=%p (%ls,%ls,%ls)", hresultText(hr1), hresultText(hr2), manifest.c_str(),
             policy.c_str(), exe.c_str());
    // A policy that is already present counts as success; a manifest that is already present does
    // not.
    return installed(hr1) && (installed(hr2) || hr2 == kAlreadyExists);
}

bool CInstallAssembly::installByCopy(CInstallAssembly& self, const std::wstring& manifest, const std::wstring&,
                                     const std::wstring&)
{
    // For "C:\app\rt\a.manifest", source becomes "C:\app\rt\".
    const size_t slash = manifest.find_last_of(L"\\/");
    if (slash == std::wstring::npos || self.m_systemFolder.empty()) {
        logPrint(L"CInstallAssembly::installByCopy, no source folder in %ls or no system folder.", manifest.c_str());
        return false;
    }
    const std::wstring source = manifest.substr(0, slash + 1);
    bool ok = true;
    for (const std::wstring& name : listFiles(source, L"*.dll")) {
        if (!endsWithNoCase(name, L".dll"))
            continue;  // a short-name match such as "x.dllx"
        if (self.stopRequested(L"a library is copied"))
            return false;
        const std::wstring target = self.m_systemFolder + name;
        // FALSE overwrites existing files. The error is read at once, before any other call can
        // change it.
        const BOOL copied = CopyFileW((source + name).c_str(), target.c_str(), FALSE);
        const DWORD error = GetLastError();
        // A copy that reports success but leaves no plain file logs error 0. Copying goes on after
        // a failure, and the result is false.
        if (!copied || !isPlainFile(target)) {
            logPrint(L"CInstallAssembly::installByCopy, copy %ls to %ls fail, error %d.", name.c_str(), target.c_str(),
                     static_cast<int>(copied ? ERROR_SUCCESS : error));
            ok = false;
        }
    }
    return ok;
}

bool CInstallAssembly::readAssemblyIdentity(const std::wstring& manifestPath, AssemblyIdentity* identity)
{
    *identity = AssemblyIdentity();
    UniqueFileHandle file(CreateFileW(manifestPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        logPrint(L"CInstallAssembly::readAssemblyIdentity, cannot open %ls.", manifestPath.c_str());
        return false;
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // Reading stops past INT_MAX/2 bytes; count is then 0 and the file is rejected as too large,
    // because MultiByteToWideChar takes int counts.
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
        if (bytes.size() > INT_MAX / 2)
            break;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    const int count = bytes.size() <= INT_MAX / 2 ? static_cast<int>(bytes.size()) : 0;
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 yield 0. This first call only measures.
    const int length =
        count > 0 ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), count, nullptr, 0) : 0;
    if (length <= 0) {
        logPrint(L"CInstallAssembly::readAssemblyIdentity, %ls is empty, too large or not UTF-8.",
                 manifestPath.c_str());
        return false;
    }
    std::wstring text(static_cast<size_t>(length), L'\0');
    // The second call repeats the measured input, so it fills exactly length characters.
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), count, &text[0], length);

    // The root is the first element; only its direct children say what the assembly is.
    XmlDocument document;
    if (!document.parse(text) || !document.findElem(nullptr) || !document.intoElem()) {
        logPrint(L"CInstallAssembly::readAssemblyIdentity, %ls is not a well-formed document.", manifestPath.c_str());
        return false;
    }
    // Attributes of several "assemblyIdentity" children are all appended, duplicates included.
    while (document.findElem(nullptr)) {
        const std::wstring name = document.currentName();
        if (name == L"assemblyIdentity") {
            for (auto& attribute : document.attributes())
                identity->attributes.push_back(std::move(attribute));
        } else if (name == L"file") {
            const std::wstring file = document.getAttrib(L"name");
            if (!file.empty())
                identity->files.push_back(file);
        }
    }
    bool valid = false;
    // Only the validity is used; the name itself is discarded.
    sideBySideFolderName(*identity, &valid);
    if (!valid)
        logPrint(L"CInstallAssembly::readAssemblyIdentity, %ls has no complete identity.", manifestPath.c_str());
    return valid;
}

unsigned long CInstallAssembly::identityHash(const AssemblyIdentity& identity)
{
    std::vector<std::pair<std::wstring, uint32_t>> hashes;
    for (const auto& [name, value] : identity.attributes)
        if (value != L"*")
            hashes.emplace_back(name, static_cast<uint32_t>(textHash(name) * 65599u + textHash(value)));
    // Sorting by name, with case, makes the hash independent of attribute order. The stable sort
    // keeps duplicate names in manifest order.
    std::stable_sort(hashes.begin(), hashes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    uint32_t hash = 0;
    for (const auto& entry : hashes)
        hash = hash * 65599u + entry.second;
    return hash;
}

std::wstring CInstallAssembly::sideBySideFolderName(const AssemblyIdentity& identity, bool* valid)
{
    bool ok = true;
    // A present value is used even when it is invalid, and it clears ok. A missing one gives the
    // placeholder and clears ok only when required.
    auto part = [&](const wchar_t* name, const wchar_t* missing, bool required) {
        if (const std::wstring* value = findAttribute(identity, name)) {
            ok = ok && isFileNamePart(*value);
            return *value;
        }
        ok = ok && !required;
        return std::wstring(missing);
    };
    std::wstring folder = part(L"processorArchitecture", L"none", true);
    folder += L'_' + part(L"name", L"none", true);
    folder += L'_' + part(L"publicKeyToken", L"none", true);
    folder += L'_' + part(L"version", L"none", true);
    folder += L'_' + part(L"language", L"x-ww", false);
    wchar_t hash[16];
    // "_%08lx" writes 9 characters, for example 0x1a2b as "_00001a2b". The explicit terminator
    // covers _snwprintf's unterminated output on truncation.
    _snwprintf(hash, 15, L"_%08lx", identityHash(identity));
    hash[15] = L'\0';
    folder += hash;
    if (valid)
        *valid = ok;
    return folder;
}

std::wstring CInstallAssembly::textualIdentity(const AssemblyIdentity& identity)
{
    const std::wstring* name = findAttribute(identity, L"name");
    // Without a usable name, the text begins with the comma of the first other attribute. For name
    // "A" and version "1.0" it is A,version="1.0".
    std::wstring text = name && *name != L"*" ? *name : std::wstring();
    for (const auto& [attribute, value] : identity.attributes)
        if (attribute != L"name" && value != L"*")
            text += L',' + attribute + L"=\"" + value + L'"';
    return text;
}
