#pragma once
// The owner tree: an object has a parent, ordered children and a name; deleting a parent deletes
// its children in child order, each with no parent any more when its destructor runs.
//
// LxObject has no class record of its own: toolkit classes derive from it and from LxRttiObject
// (through which they are held weakly). The weak pointers of a child read null before the parent
// deletes it (lxDelete, LxWeakRef.h).

#include "LxContainers.h"

class LxObject {
public:
    explicit LxObject(LxObject* parent = nullptr);
    virtual ~LxObject();
    LxObject(const LxObject&) = delete;
    LxObject& operator=(const LxObject&) = delete;

    // Nothing happens when parent is this object or already its parent; otherwise the object
    // leaves its old parent's children and is appended to the new parent's.
    void setParent(LxObject* parent);
    LxObject* parent() const { return m_parent; }
    const LxList<LxObject*>& children() const { return m_children; }
    const LxString& objectName() const { return m_name; }
    void setObjectName(const LxString& name) { m_name = name; }

    // Deletes the object on a later timer tick of the message loop, never inside this call.
    // Objects without a class record (not LxRttiObjects) are refused with a debug message.
    void deleteLater();

private:
    LxObject* m_parent = nullptr;
    LxString m_name;
    LxList<LxObject*> m_children;
};
