// Account groups, the bank details and online states of accounts and groups, and the online-banking
// password kept as a secret.

#include <QFile>
#include <functional>

#include "AcctTestSupport.h"
#include "model/AcctGroup.h"
#include "model/AcctKinds.h"
#include "store/GbkText.h"

namespace {
// The mix of ASCII and double-byte characters is deliberate. It is 10 bytes in GBK, within the cap
// of 20, and its plain parts "pw" and "9876" can still be searched for where the Chinese part
// might appear in another encoding.
const QString Secret = QStringLiteral("pw中文9876");
}

class AcctGroupTest : public AcctBookTest
{
};

// ---- groups ----

TEST_F(AcctGroupTest, GroupLoadsItsMembersInAscendingOrder)
{
    TStdGroup group;
    // The blanks around the name are expected to be gone after the save, as the loaded name below
    // shows.
    group.Name = QStringLiteral("  网银登录  ");
    group.Detail().SetAcctNo(QStringLiteral("G-1"));
    group.Detail().Rate = 2.125;
    ASSERT_TRUE(group.Detail().SetPassword(Secret));
    ASSERT_TRUE(group.Save());
    std::vector<std::unique_ptr<TCurrentAcct>> accounts;
    std::vector<int> ids;
    for (const char *name : {"甲", "乙", "丙"}) {
        accounts.push_back(SavedAcct<TCurrentAcct>(QString::fromUtf8(name)));
        // The accounts are saved one after another, so these IDs are taken to rise in the order of
        // creation. That makes the list usable below as the expected ascending order.
        ids.push_back(accounts.back()->ID);
    }
    for (auto it = accounts.rbegin(); it != accounts.rend(); ++it) { // joined in descending order
        (*it)->GroupIDs = {QString::number(group.ID), QStringLiteral("x; drop table TBStdAcct")};
        ASSERT_TRUE((*it)->Save());
    }

    TStdGroup loaded;
    ASSERT_TRUE(loaded.Load(group.ID));
    EXPECT_EQ(loaded.Name, QStringLiteral("网银登录"));
    // The relation rows were written from the last account to the first, so a load that merely
    // followed their insertion order would give the reverse of this list.
    EXPECT_EQ(loaded.Members, ids);
    EXPECT_EQ(loaded.Detail().AcctNo(), QStringLiteral("G-1"));
    EXPECT_DOUBLE_EQ(loaded.Detail().Rate, 2.125);
    EXPECT_EQ(loaded.Detail().Password(), Secret);
    EXPECT_EQ(Count(QStringLiteral("select AcctID from TBAcctRelation")), 3); // the text that is no ID is dropped

    TStdGroup missing;
    // No other group was made in this new book, so the next ID has no row. A failed load returns
    // false and leaves Loaded unset, and ID 0 is refused too.
    EXPECT_FALSE(missing.Load(group.ID + 1));
    EXPECT_FALSE(missing.Loaded);
    EXPECT_FALSE(missing.Load(0));
}

TEST_F(AcctGroupTest, DeletingAGroupRemovesItsRowsAndKeepsTheAccounts)
{
    TStdGroup group;
    group.Name = QStringLiteral("组");
    const int before = ChangeCount();
    ASSERT_TRUE(group.Save());
    // A save moves the change count by exactly one, and so does the delete below, although the
    // delete clears rows from four tables.
    EXPECT_EQ(ChangeCount(), before + 1);
    auto acct = SavedAcct<TCashAcct>(QStringLiteral("成员"));
    acct->GroupIDs = {QString::number(group.ID)};
    ASSERT_TRUE(acct->Save());
    // Written by plain SQL so that there is certainly a state row of the group for the delete to
    // remove.
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBAcctState (GroupID, OnlineBalance) values (?, 5)"), {group.ID}));
    // Delete sets the object's ID to −1, so the number needed by the queries afterwards is copied
    // first.
    const int id = group.ID;

    const int counted = ChangeCount();
    ASSERT_TRUE(group.Delete());
    EXPECT_EQ(group.ID, -1);
    EXPECT_EQ(ChangeCount(), counted + 1);
    for (const char *sql : {"select 1 from TBAcctRelation where GroupID=?", "select 1 from TBAcctState where GroupID=?",
                            "select 1 from TBAcctDetail where GroupID=?", "select 1 from TBAcctGroup where ID=?"})
        EXPECT_EQ(Count(QLatin1String(sql), {id}), 0) << sql;
    // Only the membership goes with the group; the account that belonged to it stays in the book.
    EXPECT_TRUE(TStdAcct::AcctExists(acct->ID));
}

// ---- details ----

struct TDetailText {
    const char *Field;
    // Counted in GBK bytes, not characters, so a Chinese character uses two of them.
    int Cap;
    // Both functions are filled with pointers to member functions; std::function then takes the
    // detail as its first argument, which lets one loop run over every field.
    std::function<void(TAcctDetail &, const QString &)> Set;
    std::function<QString(const TAcctDetail &)> Get;
};

TEST_F(AcctGroupTest, DetailTextsAreCutBeforeADoubleByteCharacterAcrossTheCap)
{
    const std::vector<TDetailText> fields{
        {"AcctNo", 25, &TAcctDetail::SetAcctNo, &TAcctDetail::AcctNo},
        {"CardNo", 25, &TAcctDetail::SetCardNo, &TAcctDetail::CardNo},
        {"ClientNo", 20, &TAcctDetail::SetClientNo, &TAcctDetail::ClientNo},
        {"Contact", 50, &TAcctDetail::SetContact, &TAcctDetail::Contact},
        {"Tele", 20, &TAcctDetail::SetTele, &TAcctDetail::Tele},
        {"Note", 200, &TAcctDetail::SetNote, &TAcctDetail::Note},
    };
    for (const TDetailText &f : fields) {
        TAcctDetail detail;
        // cap − 1 bytes, a blank, then a double-byte character on bytes cap and cap + 1.
        f.Set(detail, QString(f.Cap - 2, QLatin1Char('x')) + QStringLiteral(" 中"));
        // With a cap of 20 the text is 18 x, a blank on byte 19 and the character on bytes 20 and
        // 21. The character does not fit and is dropped whole, and the blank left at the end is
        // trimmed as well, leaving 18 x. Trimming only before the cut would leave the blank.
        EXPECT_EQ(f.Get(detail), QString(f.Cap - 2, QLatin1Char('x'))) << f.Field;
    }
    TAcctDetail detail;
    EXPECT_TRUE(detail.SetPassword(QString(18, QLatin1Char('p')) + QStringLiteral("中"))); // exactly 20 bytes
    // 19 + 2 = 21 bytes is one too many. Unlike the other texts, a password is refused whole
    // instead of being cut, and the one set before stays in force.
    EXPECT_FALSE(detail.SetPassword(QString(19, QLatin1Char('p')) + QStringLiteral("中")));
    EXPECT_EQ(detail.Password(), QString(18, QLatin1Char('p')) + QStringLiteral("中")); // the refused one is not kept
    // The mask has one star for each character, not each byte: 18 + 1 = 19 for a password of 20
    // bytes.
    EXPECT_EQ(detail.MaskedPassword(), QString(19, QLatin1Char('*')));
}

TEST_F(AcctGroupTest, SavingTwiceKeepsOneDetailAndOneStateRow)
{
    // The second moment is exactly midnight, so a time of 00:00 must also come back as an equal
    // date and time.
    for (const QDateTime &when : {QDateTime(QDate(2005, 3, 4), QTime(10, 20, 30)),
                                  QDateTime(QDate(2005, 3, 5), QTime(0, 0))}) {
        TCurrentAcct acct;
        acct.Name = when.toString();
        acct.State().LastDownloadDate = when;
        acct.State().OnlineBalance = Currency::fromDouble(1234.56);
        acct.Detail().InstitutionID = 7;
        acct.Detail().IsOnline = true;
        ASSERT_TRUE(acct.Save());
        // The second save meets the rows written by the first and has to reuse them. Inserting
        // again would give the account two detail or state rows.
        ASSERT_TRUE(acct.Save());
        EXPECT_EQ(Count(QStringLiteral("select 1 from TBAcctDetail where AcctID=?"), {acct.ID}), 1);
        EXPECT_EQ(Count(QStringLiteral("select 1 from TBAcctState where AcctID=?"), {acct.ID}), 1);

        // A separate object is built from the ID, so the values checked come from the store and
        // not from the memory of the saved account.
        auto loaded = TStdAcct::CreateFromID(acct.ID);
        EXPECT_EQ(loaded->State().LastDownloadDate, when);
        EXPECT_EQ(loaded->State().OnlineBalance, Currency::fromDouble(1234.56));
        EXPECT_EQ(loaded->Detail().InstitutionID, 7);
        EXPECT_TRUE(loaded->Detail().IsOnline);
    }
}

TEST_F(AcctGroupTest, ClearForgetsTheLoginOfTheAccountBefore)
{
    auto acct = SavedAcct<TCurrentAcct>(QStringLiteral("旧账户"));
    acct->Detail().BankID = 12;
    ASSERT_TRUE(acct->Detail().SetPassword(Secret));
    acct->Detail().SetNote(QStringLiteral("备注"));
    // An account object can be used again for another account, so Clear must reset the detail part
    // too; otherwise the next account would carry this bank and password.
    acct->Clear();
    EXPECT_EQ(acct->Detail().BankID, 0);
    EXPECT_EQ(acct->Detail().Password(), QString());
    EXPECT_EQ(acct->Detail().Note(), QString());
}

// ---- the password ----

TEST_F(AcctGroupTest, PasswordIsSealedAtRestAndReadBack)
{
    auto acct = SavedAcct<TCurrentAcct>(QStringLiteral("网银"));
    ASSERT_TRUE(acct->Detail().SetPassword(Secret));
    ASSERT_TRUE(acct->Save());
    const QString stored = Value(QStringLiteral("select Password as V from TBAcctDetail where AcctID=?"), {acct->ID});
    EXPECT_FALSE(stored.isEmpty());
    // Sealed text is random: it holds neither the password nor its bytes written out.
    EXPECT_FALSE(stored.contains(Secret));
    // The digits would show in any ASCII-based encoding, so this catches a password written in
    // other bytes, which the check for the whole text could miss.
    EXPECT_FALSE(stored.contains(QStringLiteral("9876")));
    EXPECT_EQ(TStdAcct::CreateFromID(acct->ID)->Detail().Password(), Secret);

    // The key file is the user's alone.
    QFile key(fixture.root.file(QStringLiteral("Program/AcctSecret.key")));
    // Sealing the password above needed the key, so the file must exist under the test's own root
    // by now.
    ASSERT_TRUE(key.exists());
    EXPECT_FALSE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // A value tampered with opens as no password; a value written in the clear before is read as it is.
    ASSERT_TRUE(Exec(QStringLiteral("update TBAcctDetail set Password=? where AcctID=?"),
                     {QString(stored).replace(10, 1, stored[10] == QLatin1Char('A') ? "B" : "A"), acct->ID}));
    // The character at index 10 becomes A, or B if it was A already, so the text surely differs
    // from the sealed one. The account still loads; only its password comes back empty.
    EXPECT_EQ(TStdAcct::CreateFromID(acct->ID)->Detail().Password(), QString());
    ASSERT_TRUE(Exec(QStringLiteral("update TBAcctDetail set Password='old1234' where AcctID=?"), {acct->ID}));
    EXPECT_EQ(TStdAcct::CreateFromID(acct->ID)->Detail().Password(), QStringLiteral("old1234"));
}

// The save is made to fail on the very row that carries the password, for a new account and for a
// stored one, and then the log is searched.
TEST_F(AcctGroupTest, PasswordNeverReachesTheLogWhenASaveFails)
{
    auto stored = SavedAcct<TCurrentAcct>(QStringLiteral("已有"));
    // One trigger refuses new detail rows and the other changes to existing ones, so neither way
    // of writing the detail can succeed.
    ASSERT_TRUE(Exec(QStringLiteral("create trigger refuse_detail before insert on TBAcctDetail "
                                    "begin select raise(abort, 'detail refused'); end")));
    ASSERT_TRUE(Exec(QStringLiteral("create trigger refuse_detail_update before update on TBAcctDetail "
                                    "begin select raise(abort, 'detail refused'); end")));
    const int accounts = Count(QStringLiteral("select ID from TBStdAcct"));

    TCurrentAcct fresh;
    fresh.Name = QStringLiteral("新网银");
    ASSERT_TRUE(fresh.Detail().SetPassword(Secret));
    EXPECT_FALSE(fresh.Save());
    // The save fails as a whole: the ID remains 0 and no account row is left behind without its
    // detail.
    EXPECT_EQ(fresh.ID, 0);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBStdAcct")), accounts);

    ASSERT_TRUE(stored->Detail().SetPassword(Secret));
    EXPECT_FALSE(stored->Save());

    const QString log = gbk::decode(LogBytes());
    // This shows that the failure did reach the log; without it, the two checks below would also
    // pass on an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("detail refused")));
    EXPECT_FALSE(log.contains(Secret));
    // The ASCII start of the password is looked for by itself, in case the Chinese part was logged
    // in a form that does not decode.
    EXPECT_FALSE(log.contains(QStringLiteral("pw")));
}
