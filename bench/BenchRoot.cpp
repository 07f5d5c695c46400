#include "BenchRoot.h"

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
