/*
 * Two document validators hooked into a text document's insertions and removals. One runs before
 * each edit and keeps a running width total under a limit, refusing insertions that would exceed
 * it. The other runs after each edit and forwards it to an edit widget as an event, never
 * refusing.
 */
#include "LxEditValidators.h"

#include "LxSimpleEdit.h"

LX_DEFINE_CLASS(LxNumWidthDocValidater, lxTypeTag("NDVR"), LxDocumentValidater)
LX_DEFINE_CLASS(LxEditEventListener, lxTypeTag("EELR"), LxDocumentValidater)

LxNumWidthDocValidater::LxNumWidthDocValidater(LxTextDocument* document, int limit)
    : LxDocumentValidater(document), m_limit(limit)
{
    setEnabled(true);
    setKinds(Insertion | Removal);
    setPhases(Before);
}

void LxNumWidthDocValidater::recount()
{
    // Rebuilds the total from the whole document, since the running count only follows edits seen
    // afterwards.
    m_total = 0;
    if (LxTextDocument* doc = document())
        for (int i = 0; i < doc->length(); ++i)
            m_total += widthOf(doc->charAt(i));
}

bool LxNumWidthDocValidater::checkInsert(wchar_t character, int)
{
    const int width = widthOf(character);
    // With limit 10 and total 9, a width-2 character would make 11 and is refused; the total grows
    // only on acceptance.
    if (m_limit < m_total + width)
        return false;
    m_total += width;
    return true;
}

bool LxNumWidthDocValidater::checkRemove(wchar_t character, int)
{
    m_total -= widthOf(character);
    return true;
}

LxEditEventListener::LxEditEventListener(LxTextDocument* document, LxSimpleEdit* edit)
    : LxDocumentValidater(document), m_edit(edit)
{
    setEnabled(true);
    setKinds(Insertion | Removal);
    // The After phase means events describe edits already applied to the document.
    setPhases(After);
}

bool LxEditEventListener::checkInsert(wchar_t character, int)
{
    LxTextEditEvent event(LxTextEditEvent::Inserted, character);
    lxSendWidgetEvent(m_edit, &event);
    return true;
}

bool LxEditEventListener::checkRemove(wchar_t character, int)
{
    LxTextEditEvent event(LxTextEditEvent::Removed, character);
    lxSendWidgetEvent(m_edit, &event);
    return true;
}
