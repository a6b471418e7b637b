/*
 * Looks services up by type: a factory entry builds a new object per call, while a lazy one builds
 * once and keeps it.
 */
#include "platform/service_locator.h"

ServiceLocator &ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

void ServiceLocator::reset()
{
    m_entries.clear();
}

std::shared_ptr<void> ServiceLocator::resolve(std::type_index type, const char *name)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw std::logic_error(std::string("Service not registered: ") + name);
    Entry &entry = it->second;
    if (entry.isFactory)
        return entry.make();
    // If make() throws, nothing is stored and the next call tries again.
    if (!entry.instance)
        entry.instance = entry.make();
    return entry.instance;
}
