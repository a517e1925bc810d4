/*
 * Keeps the named mutex open in m_mutex while held; finding it already existing means another
 * process holds the lock.
 */
#include "SetupInstance.h"

#include <windows.h>

#include <utility>

bool CSetupInstanceLock::acquire()
{
    if (m_held)
        return true;
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS)
        return false;
    m_mutex = std::move(mutex);  // held until this object goes
    m_held = true;
    return true;
}
