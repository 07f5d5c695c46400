/*
 * Runs whole exports and imports against new books from BookFixture and reads the outcome back
 * from the tables with SQL. Two tests go through the installed interchange services, as the shell
 * does; the other two drive TImport directly. The installed services are state shared by the whole
 * process, so the tests that install them set them back to null as their last step.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "interchange/Import.h"
#include "interchange/InOutServices.h"
#include "store/platform/WindowMessage.h"
#include "support/BookFixture.h"

namespace {

// Receives the progress messages of a run and records them for later checks. Message events are
// consumed here; anything else goes on to QObject.
class ProgressWindow : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (TMessageEvent *m = TMessageEvent::Of(e)) {
            if (m->Msg == CM_PROGRESSTOTAL)
                totals.append(int(m->WParam));
            if (m->Msg == CM_PROGRESSSTEP)
                ++steps;
            // Sampled while a message is being delivered, because InOutBusy is already false again
            // once ExportFile has returned. The "or" keeps one sighting for good.
            busySeen = busySeen || InOutBusy;
            return true;
        }
        return QObject::event(e);
    }
    QList<int> totals;
    int steps = 0;
    bool busySeen = false;
};

} // namespace

TEST(InOutServicesTest, TheShellExportsAndReimportsABookThroughTheServices)
{
    BookFixture fixture;
    fixture.openNewBook(QStringLiteral("旧账簿"));
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL("insert into TBPerson (Name, Type, Icon) values ('工商银行', 2, 4), ('Zhang', 0, -1)"));
    InstallInOutServices();
    ASSERT_NE(InterchangeServices(), nullptr);

    const QString file = fixture.root.file("upgrade.xml");
    ProgressWindow window;
    std::unique_ptr<IExport> exporter = InterchangeServices()->CreateExport();
    ASSERT_EQ(exporter->ExportFile(file, &window), 0);
    EXPECT_TRUE(window.busySeen);
    EXPECT_FALSE(InOutBusy);
    EXPECT_FALSE(window.totals.isEmpty());
    EXPECT_GT(window.steps, 0);

    fixture.openNewBook(QStringLiteral("新账簿"));
    std::unique_ptr<IImport> importer = InterchangeServices()->CreateImport();
    importer->ClearBook();
    // A new book already has categories from ID 100 up. ClearBook removes those and keeps the 18
    // below 100.
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBCategory where ID>=100", "N"), QString("0"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBCategory where ID<100", "N"), QString("18"));
    ASSERT_EQ(importer->ImportFile(file, &window), 0);
    // The row was inserted only into the old book, so the icon 4 must have travelled through the
    // file.
    EXPECT_EQ(q.GetSQLValue("select Icon from TBPerson where Name='工商银行'", "Icon"), QString("4"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBCategory where ID>=100", "N").toInt() > 0, true);
    EXPECT_EQ(importer->ImportFile(fixture.root.file("gone.xml"), &window), -1);
    SetInterchangeServices(nullptr);
}

TEST(InOutServicesTest, AnImportThatFailsHalfwayLeavesNoRowOfItAndARetryImportsOnce)
{
    BookFixture fixture;
    fixture.openNewBook();
    TLbQuery q;
    // The person and the first category are valid; the second category has no NAME and fails the
    // import. Both valid rows come before it, so finding neither afterwards shows that the whole
    // import was undone.
    const QByteArray failing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA><PERSONS><PERSON NAME=\"A\" TYPE=\"1\"/></PERSONS>"
                               "<CATEGORYLIST><CATEGORY NAME=\"新类\" CTYPE=\"2\"/><CATEGORY CTYPE=\"2\"/></CATEGORYLIST></INOUTDATA>";
    TImport first;
    first.SelectAll();
    EXPECT_EQ(first.ImportText(failing), -1);
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBPerson", "N"), QString("0"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBCategory where CName='新类'", "N"), QString("0"));

    QByteArray mended = failing;
    mended.replace("<CATEGORY CTYPE=\"2\"/>", "");
    // The second run meets names the first has stored, and the counts below must stay at 1 instead
    // of reaching 2.
    for (int run = 0; run < 2; ++run) {
        TImport retry;
        retry.SelectAll();
        EXPECT_EQ(retry.ImportText(mended), 0);
    }
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBPerson", "N"), QString("1"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBCategory where CName='新类'", "N"), QString("1"));
}

TEST(InOutServicesTest, ALookupThatCannotLoadStopsTheImportBeforeAnythingIsWritten)
{
    BookFixture fixture;
    fixture.openNewBook();
    TLbQuery q;
    // With TBBudget out of reach a lookup cannot load, although the text to import holds nothing
    // but a valid person.
    ASSERT_TRUE(q.ExecSQL("alter table TBBudget rename to TBBudgetAway"));
    TImport import;
    import.SelectAll();
    EXPECT_EQ(import.ImportText("<INOUTDATA><PERSONS><PERSON NAME=\"A\" TYPE=\"1\"/></PERSONS></INOUTDATA>"), -1);
    EXPECT_FALSE(import.LastError.isEmpty());
    ASSERT_TRUE(q.ExecSQL("alter table TBBudgetAway rename to TBBudget"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBPerson", "N"), QString("0"));
}

TEST(InOutServicesTest, WithTheBookUpgradeOffTheShellGetsNoExporterOrImporter)
{
    // Switched off, a services object is still installed but hands out null, so callers must check
    // the exporter or importer they get too.
    InstallInOutServices(false);
    ASSERT_NE(InterchangeServices(), nullptr);
    EXPECT_EQ(InterchangeServices()->CreateExport(), nullptr);
    EXPECT_EQ(InterchangeServices()->CreateImport(), nullptr);
    InstallInOutServices(true);
    EXPECT_NE(InterchangeServices()->CreateExport(), nullptr);
    EXPECT_NE(InterchangeServices()->CreateImport(), nullptr);
    SetInterchangeServices(nullptr);
}
