/*
 * Maps integer shapes to system cursors, creating one LxCursor per shape on first request and
 * keeping it in the manager's map until the manager is destroyed. setCursor goes through cursor(),
 * so shapes 24 and 25 never reach the system.
 */
#include "LxCursor.h"

#include "LxSingleton.h"

LxCursor::LxCursor(int shape) : m_shape(shape)
{
    m_handle = static_cast<HCURSOR>(
        LoadImageW(nullptr, systemCursorId(shape), IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

const wchar_t* LxCursor::systemCursorId(int shape)
{
    switch (shape) {
    case 1: return IDC_UPARROW;
    case 2: return IDC_CROSS;
    case 3: return IDC_WAIT;
    case 4: return IDC_IBEAM;
    case 5: return IDC_SIZENS;
    case 6: return IDC_SIZEWE;
    case 7: return IDC_SIZENESW;
    case 8: return IDC_SIZENWSE;
    case 9: return IDC_SIZEALL;
    case 13: return IDC_HAND;
    case 14: return IDC_NO;
    case 15: return IDC_HELP;
    case 16: return IDC_APPSTARTING;
    default: return IDC_ARROW;
    }
}

LxCursorManager* LxCursorManager::instance()
{
    return LxSingleton<LxCursorManager>::instance();
}

LxCursorManager::~LxCursorManager()
{
    for (const auto& entry : m_cursors)
        delete entry.second;
}

LxCursor* LxCursorManager::cursor(int shape)
{
    if (shape == 24 || shape == 25)
        return nullptr;
    // A shape seen before returns the same object, so pointers from cursor() stay valid as long as
    // the manager lives.
    LxCursor* found = m_cursors.value(shape, nullptr);
    if (!found) {
        found = new LxCursor(shape);
        m_cursors.insert(shape, found);
    }
    return found;
}

void LxCursorManager::setCursor(int shape)
{
    LxCursor* wanted = cursor(shape);
    if (!wanted)
        return;
    // Checking GetCursor as well re-applies the cursor when the system cursor was changed
    // elsewhere while m_current stayed the same.
    if (wanted != m_current || GetCursor() != wanted->handle()) {
        m_current = wanted;
        SetCursor(wanted->handle());
    }
}
