#include "TransBook.h"
#include "interchange/InOutServices.h"
#include "shell/MainCtrlTestSupport.h"
#include "store/BusiSetting.h"

namespace {

class UpgradeThroughDocumentTest : public ::testing::Test, protected TransBookHelpers
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        InstallModelHooks(f.books.book);
        RegisterModelTransKinds();
        InstallInOutServices();
    }
    void TearDown() override
    {
        f.books.book.CloseBook();
        SetInterchangeServices(nullptr);
        Clock::reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    CtrlFixture f;
};

// A book older than 4.06 is converted by exporting it whole and importing it into a new book: every
// account, its transactions (read from the header's summary columns of the old book) and its lines
// come back.
TEST_F(UpgradeThroughDocumentTest, AnOldBooksTransactionsComeBackInTheConvertedBook)
{
    const QString path = f.books.createBook(QStringLiteral("旧账"));
    TBook &book = f.books.book;
    ASSERT_EQ(book.OpenBook(path, QString()), 0);
    makeAccounts();
    ASSERT_EQ(import(fixtureFile("alltrans.xml")), 0);
    const QStringList before = heldLines();
    const THoldings holdingsBefore = holdings();
    ASSERT_EQ(count(), TStdTransaction::MaxTransType + 1);
    EnsureBusiSetting().SetVersion(QStringLiteral("4.05"));
    book.CloseBook();

    ASSERT_TRUE(f.ctrl->LoadBook(path, false));
    ASSERT_TRUE(book.IsOpen());
    EXPECT_EQ(book.GetBookVersion(), QStringLiteral("4.1"));
    EXPECT_EQ(heldLines(), before);
    EXPECT_EQ(holdings(), holdingsBefore);
}

} // namespace
