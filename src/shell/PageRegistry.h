#pragma once
// The page classes the controller can show: each registered name has a page code (1 to 999) and,
// for pages with a parent item in the navigation bar, a group; the registry number is code + 1000 ×
// group for those and the code alone for the others. The shell never links the libraries that
// implement the pages: they give the registered names their factories at start-up (tests give
// theirs). Names are compared without regard to case.

#include <QString>
#include <functional>
#include <vector>

class TChildForm;

// Creates a page without owner; nullptr (or an exception) counts as no page.
using TPageFactory = std::function<TChildForm *()>;

struct TPageClass {
    QString Name;
    int Number = 0;
    TPageFactory Factory;
};

class TPageRegistry
{
public:
    // Group <= 0 stores the code alone.
    void RegisterPageClass(const QString &name, int code, int group);
    void Clear() { m_classes.clear(); }
    // Gives a registered class its factory; false for a name that is not registered.
    bool SetFactory(const QString &name, TPageFactory factory);
    // nullptr for a name that is not registered.
    const TPageClass *Find(const QString &name) const;

    // The page code of a registry number.
    static int CodeOf(int number) { return number % 1000; }

    // The factories the screens' libraries installed for the whole process (see
    // SetInstalledPageFactory); every registry the controller builds takes them.
    void ApplyInstalledFactories();

private:
    TPageClass *Lookup(const QString &name);

    std::vector<TPageClass> m_classes;
};

// Installs a page factory for every controller made afterwards (the screens do so at start-up);
// a second call for the same name replaces the first.
void SetInstalledPageFactory(const QString &name, TPageFactory factory);
