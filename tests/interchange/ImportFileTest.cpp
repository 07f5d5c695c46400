#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "TransBook.h"

namespace {

class ImportFileTest : public TransBook
{
protected:
    // A document of one person and one income of that person's name on 现金.
    static QByteArray personAndIncome(const QString &name, const QString &amount)
    {
        const QString person = QStringLiteral("<PERSONS><PERSON NAME=\"%1\" TYPE=\"1\"/></PERSONS>").arg(name);
        const QString trans = QStringLiteral("<TRANS TRANSDATE=\"2024-03-01\" TRANSTYPE=\"1\" PERSON=\"\" DESCRIPTION=\"%1的\" "
                                             "FIID=\"\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"%2\"/></TRANS>")
                                  .arg(name, amount);
        QByteArray text = document(trans);
        text.replace("<TRANSLIST>", person.toUtf8() + "<TRANSLIST>");
        return text;
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // The file given a new content as another program gives it: a new file renamed over it.
    static void renameOver(const QString &path, const QByteArray &bytes)
    {
        const QString fresh = path + QStringLiteral(".new");
        write(fresh, bytes);
        ASSERT_TRUE(QDir().rename(fresh, path) || (QFile::remove(path) && QDir().rename(fresh, path)));
    }
    static int persons(const QString &name)
    {
        return int(value(QStringLiteral("select count(*) as v from TBPerson where Name=?"), {name}));
    }
    // Imports the file; as pass number changeAt begins, change is done to it.
    static int importFile(const QString &path, int changeAt, const std::function<void()> &change, QString *error,
                          int *passes = nullptr)
    {
        TImport importer;
        importer.Options = TInOut::AllOptions;
        int pass = 0;
        importer.BeforeEachPass = [&] {
            if (++pass == changeAt)
                change();
        };
        const int result = importer.ImportFile(path);
        *error = importer.LastError;
        if (passes)
            *passes = pass;
        return result;
    }
};

// Another program gives the file a new content between two passes of its import, at each pass in
// turn: renamed over it, the import reads the file it opened, whole; written over in place, the
// import is refused and stores nothing.
TEST_F(ImportFileTest, AFileChangedBetweenPassesGivesOneFilesContentOrARefusal)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("import.xml"));
    const QByteArray first = personAndIncome(QStringLiteral("甲"), QStringLiteral("5")),
                     second = personAndIncome(QStringLiteral("乙乙"), QStringLiteral("70"));
    ASSERT_NE(first.size(), second.size());
    write(path, first);
    QString error;
    int passes = 0;
    ASSERT_EQ(importFile(path, 0, {}, &error, &passes), 0) << error.toStdString();
    ASSERT_GT(passes, 2); // the sections and the transactions are read in passes of their own
    const QString firstTrans = QStringLiteral("Description='甲的'");
    ASSERT_EQ(count(firstTrans), 1);

    for (int at = 1; at <= passes; ++at) {
        SCOPED_TRACE(at);
        const int before = count();
        write(path, first);
        EXPECT_EQ(importFile(path, at, [&] { renameOver(path, second); }, &error), 0) << error.toStdString();
        EXPECT_EQ(count(firstTrans), 1 + at);
        EXPECT_EQ(count(), before + 1);

        write(path, first);
        EXPECT_EQ(importFile(path, at, [&] { write(path, second); }, &error), -1);
        EXPECT_EQ(error, QStringLiteral("导入文件在读取期间被改动了"));
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_EQ(persons(QStringLiteral("乙乙")), 0);
    EXPECT_EQ(count(QStringLiteral("Description='乙乙的'")), 0);
    EXPECT_EQ(persons(QStringLiteral("甲")), 1);
}

} // namespace
