// The interchange export of a book whose texts hold 32,000 characters GB2312 lacks (emoji, GBK's
// own characters, signs such as €: each written as a character reference), beside the same book
// with its texts in plain Chinese that GB2312 holds: "lacking_ms" and "plain_ms" are the exports
// into the document's text in memory (the writers' work) and, in the second row, to a file, "ratio"
// lacking divided by plain. Half of the characters are in the transactions'
// descriptions (1,600 of 10 characters), half in the diary (4 entries of 4,000), so that both the
// transaction section's writer and the tree's writer meet them, in short texts and in long ones.
// The two small books are made anew in a temporary folder; each iteration exports both, each book
// opened before its side and waited for, outside the timed run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ScaleBook.h"
#include "interchange/Export.h"
#include "model/AcctKinds.h"
#include "model/Diary.h"
#include "model/IncExp.h"
#include "model/ModelHooks.h"
#include "store/BaseQuery.h"
#include "store/WriteScope.h"

namespace {

TBenchRoot *root = nullptr;
QString plainBook, lackingBook;

constexpr int Descriptions = 1600, DescriptionChars = 10, DiaryEntries = 4, DiaryChars = 4000;

// The text of n characters, drawn in turn from the characters given.
QString Drawn(const QList<char32_t> &from, int n, int start)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QString::fromUcs4(&from[(start + i) % from.size()], 1);
    return text;
}

// A book of one cash account with the incomes and diary entries, their texts drawn from the characters.
QString MakeBook(const QString &name, const QList<char32_t> &characters)
{
    TBook &book = *root->Book;
    if (!book.CreateBook(name))
        return {};
    const QString file = root->Settings->GetDataPath() + name + QLatin1String(TBook::DefaultExt);
    if (!OpenBenchBook(book, file))
        return {};
    bool ok = true;
    {
        WriteScope scope;
        TCashAcct cash;
        cash.Name = QStringLiteral("现金");
        cash.CurrType = 1;
        ok = cash.Save();
        const int category = TLbQuery().GetSQLValue(QStringLiteral("select min(ID) as v from TBCategory where CType=1"),
                                                    QStringLiteral("v")).toInt();
        for (int i = 0; i < Descriptions && ok; ++i) {
            TIncExp t;
            t.SetCategory(category);
            t.SetAcct(cash.ID);
            t.SetAmount(Currency::fromDouble(10 + i));
            t.TransDate = DateToDateTime(QDate(2024, 1, 1).addDays(i % 300));
            t.Description = Drawn(characters, DescriptionChars, i);
            ok = t.Save();
        }
        for (int i = 0; i < DiaryEntries && ok; ++i) {
            TDiary diary;
            diary.TheDate = QDate(2024, 2, 1).addDays(i);
            diary.Content = Drawn(characters, DiaryChars, i);
            ok = diary.Save();
        }
        ok = ok && scope.commit();
    }
    book.CloseBook();
    return ok ? file : QString();
}

// One export of the book, timed: into the document's text in memory, or to a file as the export
// dialog writes it (the file's bytes brought to the disk: the larger document of references pays
// for its size there too).
double ExportSeconds(const QString &bookFile, const QString &target)
{
    if (!OpenBenchBook(*root->Book, bookFile))
        return -1;
    TBenchRoot::WaitForTheOpening(*root->Book);
    TExport exporter;
    exporter.SelectAll();
    double seconds = 0;
    bool exported = false;
    benchtimes::Timed(seconds, [&] {
        exported = target.isEmpty() ? exporter.BuildDocument() && !exporter.DocumentBytes().isEmpty()
                                    : exporter.ExportFile(target) == 0;
    });
    root->Book->CloseBook();
    return exported ? seconds : -1;
}

void MeasureExports(benchmark::State &state, const QString &target)
{
    benchtimes::Times times;
    for (auto _ : state) {
        const double plain = ExportSeconds(plainBook, target), lacking = ExportSeconds(lackingBook, target);
        if (plain < 0 || lacking < 0) {
            state.SkipWithError("an export failed");
            return;
        }
        times.raw += plain;
        times.ours += lacking;
    }
    benchtimes::Report(state, times, "plain_ms", "lacking_ms", 1e3);
}

void BM_ExportOfTextsGb2312Lacks(benchmark::State &state) { MeasureExports(state, {}); }

void BM_ExportOfTextsGb2312LacksToAFile(benchmark::State &state)
{
    MeasureExports(state, root->Dir.filePath(QStringLiteral("export.xml")));
}

} // namespace

BENCHMARK(BM_ExportOfTextsGb2312Lacks)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportOfTextsGb2312LacksToAFile)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchRoot ground;
    root = &ground;
    InstallModelHooks(*ground.Book);
    RegisterModelTransKinds();
    // 张王李赵 and 收入支出 are in GB2312; 😀🎉 lie beyond the basic plane, 堃镕喆 are GBK's own, € and ñ
    // are signs GB2312 lacks.
    plainBook = MakeBook(QStringLiteral("plain"), {U'张', U'王', U'李', U'赵', U'收', U'入', U'支', U'出'});
    lackingBook = MakeBook(QStringLiteral("lacking"), {U'😀', U'🎉', U'堃', U'镕', U'€', U'ñ', U'😂', U'喆'});
    if (plainBook.isEmpty() || lackingBook.isEmpty()) {
        std::fprintf(stderr, "the books could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
