#include "LxGraphicsItem.h"

// The items' named properties: a registry of accessors for the properties an item keeps in its own
// members (opacity), and the item's own map for every other name.

namespace {

struct PropertyAccessor {
    void (*set)(LxGraphicsItem*, const LxVariant&);
    LxVariant (*get)(const LxGraphicsItem*);
};

LxMap<LxString, PropertyAccessor>& propertyRegistry()
{
    static LxMap<LxString, PropertyAccessor> registry;
    return registry;
}

}  // namespace

void LxGraphicsItem::registerProperties() const
{
    LxMap<LxString, PropertyAccessor>& registry = propertyRegistry();
    if (registry.contains(L"opacity"))
        return;
    registry.insert(L"opacity", {[](LxGraphicsItem* item, const LxVariant& v) { item->setOpacity(v.toDouble()); },
                                 [](const LxGraphicsItem* item) { return LxVariant(item->opacity()); }});
}

void LxGraphicsItem::setProperty(const LxString& name, const LxVariant& value)
{
    registerProperties();
    const auto& registry = propertyRegistry().data();
    const auto it = registry.find(name);
    if (it != registry.end())
        it->second.set(this, value);
    else
        m_properties.insert(name, value);
}

LxVariant LxGraphicsItem::property(const LxString& name) const
{
    registerProperties();
    const auto& registry = propertyRegistry().data();
    const auto it = registry.find(name);
    return it != registry.end() ? it->second.get(this) : m_properties.value(name);
}

bool LxGraphicsItem::hasProperty(const LxString& name) const
{
    registerProperties();
    return propertyRegistry().contains(name) || m_properties.contains(name);
}
