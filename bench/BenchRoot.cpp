#include "BenchRoot.h"

#include "model/ModelHooks.h"

TBenchRoot::TBenchRoot()
{
    qputenv("TALLYBOOK_HOME", Dir.path().toLocal8Bit());
    Settings = std::make_unique<TSettings>();
    Book = std::make_unique<TBook>(Settings->DBConnect());
    SetBook(Book.get());
}

TBenchRoot::~TBenchRoot()
{
    Book->CloseBook();
    SetBook(nullptr);
}

TScaleBook TBenchRoot::ScaleBookWithModel(const QString &folder)
{
    InstallModelHooks(*Book);
    RegisterModelTransKinds();
    return EnsureScaleBook(*Book, folder);
}
