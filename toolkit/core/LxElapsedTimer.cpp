/*
 * Provides a 64-bit millisecond tick and the stopwatch that reads it. tickCount64 looks up
 * GetTickCount64 once. Without it, one static extender widens GetTickCount, so two readings more
 * than one 32-bit wrap apart count as a single wrap.
 */
#include "LxElapsedTimer.h"

#include <windows.h>

std::uint64_t LxTickExtender::extend(std::uint32_t reading)
{
    if (reading < m_previous)
        ++m_wraps;
    m_previous = reading;
    // Example: previous 0xFFFFFFF0, reading 0x10 gives wraps 1 and returns 2^32 + 16.
    return (m_wraps << 32) + reading;
}

std::uint64_t tickCount64()
{
    using TickCount64 = ULONGLONG(WINAPI*)();
    // The lookup runs once, on the first call, and its result is kept for the process.
    static const TickCount64 system = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32");
        return kernel ? reinterpret_cast<TickCount64>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetTickCount64")))
                      : nullptr;
    }();
    if (system)
        return system();
    static LxTickExtender extender;
    return extender.extend(GetTickCount());
}

std::uint64_t LxElapsedTimer::start()
{
    m_start = m_source();
    m_valid = true;
    return m_start;
}

std::int64_t LxElapsedTimer::elapsed() const
{
    // Unsigned subtraction and then a signed cast, so a source that steps back gives a negative
    // count.
    return static_cast<std::int64_t>(m_source() - m_start);
}
