/*
 * Each owner is one template instantiated with a traits type that supplies the invalid value and
 * the close call. The values differ by resource: CreateFileW and FindFirstFileW report failure as
 * INVALID_HANDLE_VALUE, while thread handles, registry keys, modules, windows and global memory
 * use null. Choosing the wrong alias would close a failed handle or miss a valid one.
 */
#pragma once
// Small move-only owners of native resources. Each owner closes its resource once, in its
// destructor or in reset(), and never copies it.

#include <windows.h>

template <typename T, typename Traits>
class UniqueResource {
public:
    UniqueResource() noexcept = default;
    explicit UniqueResource(T value) noexcept : m_value(value) {}
    ~UniqueResource() { reset(); }

    // The source is left holding the invalid value, so only one owner ever closes the resource.
    UniqueResource(UniqueResource&& other) noexcept : m_value(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        // Self-move is skipped; otherwise reset would close the very value it is about to take.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    T get() const noexcept { return m_value; }
    bool valid() const noexcept { return m_value != Traits::invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    T release() noexcept
    {
        T value = m_value;
        m_value = Traits::invalid();
        return value;
    }
    // The current value is closed only if valid, then replaced; with no argument the owner becomes
    // empty.
    void reset(T value = Traits::invalid()) noexcept
    {
        if (valid())
            Traits::close(m_value);
        m_value = value;
    }
    // Address for out-parameters of creating calls; drops what was held before.
    T* put() noexcept
    {
        // Closes the old value first, so a creating call cannot overwrite and leak it.
        reset();
        return &m_value;
    }

private:
    T m_value = Traits::invalid();
};

struct HandleTraits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FileHandleTraits {
    // For CreateFileW handles a null value would count as valid.
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
    // Search handles are closed with FindClose, not CloseHandle.
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::FindClose(h); }
};
struct RegKeyTraits {
    static HKEY invalid() noexcept { return nullptr; }
    static void close(HKEY k) noexcept { ::RegCloseKey(k); }
};
struct LibraryTraits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE m) noexcept { ::FreeLibrary(m); }
};

struct WindowTraits {
    static HWND invalid() noexcept { return nullptr; }
    static void close(HWND w) noexcept { ::DestroyWindow(w); }
};

struct GlobalMemoryTraits {
    static HGLOBAL invalid() noexcept { return nullptr; }
    static void close(HGLOBAL g) noexcept { ::GlobalFree(g); }
};

using UniqueHandle = UniqueResource<HANDLE, HandleTraits>;          // threads, mutexes, processes
using UniqueFileHandle = UniqueResource<HANDLE, FileHandleTraits>;  // CreateFileW, snapshots
using UniqueFindHandle = UniqueResource<HANDLE, FindHandleTraits>;
using UniqueRegKey = UniqueResource<HKEY, RegKeyTraits>;
using UniqueLibrary = UniqueResource<HMODULE, LibraryTraits>;
using UniqueWindow = UniqueResource<HWND, WindowTraits>;           // windows of this thread
using UniqueGlobalMemory = UniqueResource<HGLOBAL, GlobalMemoryTraits>;  // GlobalAlloc, until handed over
