#pragma once
// The single-instance rule that installers and uninstallers share: one named mutex exists while an
// installer, or an uninstaller that removes an installation, works. A second one finds it and
// refuses, so that no installation is written and removed at the same time.

#include "UniqueResource.h"

class CSetupInstanceLock {
public:
    static constexpr const wchar_t* kMutexName = L"{0980E678-72D2-484b-B983-D4E17598D5B7}";

    // True when this process now holds the lock; false when another process holds it (nothing is
    // held then). Holding it again is true. A mutex that cannot be created at all counts as held,
    // as it always has for the installer.
    bool acquire();
    bool held() const { return m_held; }

private:
    UniqueHandle m_mutex;
    bool m_held = false;
};
