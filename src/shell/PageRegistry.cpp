/*
 * Maps page class names, ignoring case, to numbers and factories. Factories installed globally
 * wait in a shared list until ApplyInstalledFactories copies them into a registry, which must
 * already know the class names.
 */
#include "shell/PageRegistry.h"

#include <algorithm>

namespace {

std::vector<std::pair<QString, TPageFactory>> &installedFactories()
{
    // Being local to the function, the list is constructed on first use, even during static
    // initialisation.
    static std::vector<std::pair<QString, TPageFactory>> factories;
    return factories;
}

} // namespace

void SetInstalledPageFactory(const QString &name, TPageFactory factory)
{
    auto &factories = installedFactories();
    const auto it = std::find_if(factories.begin(), factories.end(), [&](const auto &entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it != factories.end())
        it->second = std::move(factory);
    else
        factories.emplace_back(name, std::move(factory));
}

void TPageRegistry::ApplyInstalledFactories()
{
    // SetFactory returns false for an unregistered name, and that entry is skipped.
    for (const auto &[name, factory] : installedFactories())
        SetFactory(name, factory);
}

void TPageRegistry::RegisterPageClass(const QString &name, int code, int group)
{
    // Code 5 in group 2 becomes 2005; with group 0 it stays 5.
    const int number = group > 0 ? code + 1000 * group : code;
    // Registering a known name again changes its number but keeps its factory.
    if (TPageClass *known = Lookup(name))
        known->Number = number;
    else
        m_classes.push_back({name, number, {}});
}

bool TPageRegistry::SetFactory(const QString &name, TPageFactory factory)
{
    TPageClass *known = Lookup(name);
    if (known)
        known->Factory = std::move(factory);
    return known;
}

const TPageClass *TPageRegistry::Find(const QString &name) const
{
    return const_cast<TPageRegistry *>(this)->Lookup(name);
}

TPageClass *TPageRegistry::Lookup(const QString &name)
{
    const auto it = std::find_if(m_classes.begin(), m_classes.end(), [&](const TPageClass &c) {
        return c.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return it == m_classes.end() ? nullptr : &*it;
}
