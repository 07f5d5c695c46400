/*
 * Checks that persons and institutions are stored with the type of their class, read back as
 * saved, and refused deletion while another table names them. Each test starts from a new book,
 * saves through the model classes and then asks the table or the name dictionary what arrived.
 */
#include <gtest/gtest.h>

#include "model/DicTableUT.h"
#include "model/ModelHooks.h"
#include "model/PersonOrg.h"
#include "store/BaseQuery.h"
#include "store/ChangeCount.h"
#include "support/BookFixture.h"

namespace {

class PersonOrgTest : public ::testing::Test, public BookFixture
{
protected:
    void SetUp() override
    {
        // Installed before openNewBook(), so the hooks are already in place when the book opens.
        InstallModelHooks(book);
        openNewBook();
    }
};

} // namespace

TEST_F(PersonOrgTest, EachKindIsMadeWithItsTypeAndSexRoundTrips)
{
    EXPECT_EQ(TFamilies().Type, 0);
    EXPECT_EQ(TOtherPerson().Type, 1);
    EXPECT_EQ(TInstitution().Type, 2);

    TFamilies mother;
    mother.Name = QStringLiteral("王芳");
    mother.IsMale = false;
    TextToDateTime(QStringLiteral("1960-02-29"), mother.Birth);
    ASSERT_TRUE(mother.Save());
    TPersonOrg read;
    ASSERT_TRUE(read.Load(mother.ID));
    EXPECT_FALSE(read.IsMale);
    EXPECT_EQ(DateToText(read.Birth), QStringLiteral("1960-02-29"));
    // The column holds the opposite of IsMale: false is stored as 1.
    EXPECT_EQ(TBaseQuery(&settings.DBConnect()).GetSQLValue(QStringLiteral("select Sex from TBPerson where ID=?"),
                                                            QStringLiteral("Sex"), {mother.ID}), QStringLiteral("1"));

    TInstitution bank;
    bank.Name = QStringLiteral("王芳"); // a duplicate name is not refused by saving
    ASSERT_TRUE(bank.Save());
    EXPECT_TRUE(bank.NameExists(QStringLiteral("王芳")));
    // The dictionary answers by ID, so the bank is found although a person bears the same name.
    EXPECT_EQ(DicTableList()->GetPersonDicTable().GetText(bank.ID), QStringLiteral("王芳"));
}

TEST_F(PersonOrgTest, APersonReferredToAnywhereIsKept)
{
    // The ? in each statement takes the person's ID. Rows of earlier rounds stay in the book, so
    // AcctID changes within a table.
    const char *references[] = {
        "insert into TBAcctDetail (AcctID, InstitutionID) values (1, ?)",
        "insert into TBDebtAcct (AcctID, Creditor) values (1, ?)",
        "insert into TBDebtAcct (AcctID, Cautionern) values (2, ?)",
        "insert into TBInsure (AcctID, Owner) values (1, ?)",
        "insert into TBInsure (AcctID, Beneficiary) values (2, ?)",
        "insert into TBInsure (AcctID, Insurer) values (3, ?)",
        "insert into TBInsure (AcctID, Institution) values (4, ?)",
        "insert into TBOldTransaction (TransType, PersonID, TDate) values (1, ?, '2006-01-01')",
        "insert into TBPlanTransaction (TransType, PersonID, TDate) values (1, ?, '2006-01-01')",
        "insert into TBTransaction (TransType, PersonID, TDate) values (1, ?, '2006-01-01')",
        "insert into TBStdAcct (Name, AcctType, Owner) values ('账户', 1, ?)",
    };
    for (const char *reference : references) {
        // A new person each round, so that only the reference just inserted can stop the delete.
        TOtherPerson p;
        p.Name = QStringLiteral("张三");
        ASSERT_TRUE(p.Save());
        ASSERT_TRUE(TBaseQuery(&settings.DBConnect()).ExecSQL(QLatin1String(reference), {p.ID})) << reference;
        EXPECT_FALSE(p.Delete()) << reference;
        TPersonOrg still;
        EXPECT_TRUE(still.Load(p.ID)) << reference;
    }
    TOtherPerson free;
    free.Name = QStringLiteral("路人");
    ASSERT_TRUE(free.Save());
    DicTableList()->GetPersonDicTable();
    const int before = ChangeCount();
    EXPECT_TRUE(free.Delete());
    // A successful delete counts as one change and resets the object's ID to 0.
    EXPECT_EQ(ChangeCount(), before + 1);
    EXPECT_EQ(free.ID, 0);
}
