#include "LxObject.h"

#include "LxDeferredDeleter.h"
#include "LxWeakRef.h"

LxObject::LxObject(LxObject* parent)
{
    setParent(parent);
}

LxObject::~LxObject()
{
    // Take the first child each time: a child's destructor may move or delete its siblings.
    while (!m_children.isEmpty()) {
        LxObject* child = m_children.first();
        m_children.removeAt(0);
        child->m_parent = nullptr;
        lxDelete(child);
    }
    setParent(nullptr);
}

void LxObject::setParent(LxObject* parent)
{
    if (parent == this || parent == m_parent)
        return;
    if (m_parent)
        m_parent->m_children.removeAll(this);
    m_parent = parent;
    if (m_parent)
        m_parent->m_children.append(this);
}

void LxObject::deleteLater()
{
    LxDeferredDeleter::instance()->deleteLater(this);
}
