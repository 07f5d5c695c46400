// The generated book template "blank4" and common database "lblink.mdb": every table and column the
// program's statements use is there (names compared without regard to case, as the program does),
// the common tables live only in the common database, and the rows a new book relies on are present.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The resource root is a macro that expands to a string literal, so the compiler joins it with the
// rest of the path.
const char *const BookFile = TALLYBOOK_TEST_RESOURCE_ROOT "/Data/blank4";
const char *const CommonFile = TALLYBOOK_TEST_RESOURCE_ROOT "/Data/lblink.mdb";

std::string lower(std::string text)
{
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // plain char may hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One connection, closed with the object; the template itself is only ever opened read-only.
class Database
{
public:
    static Database openReadOnly(const char *file)
    {
        Database db;
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed. Setting the pointer to null afterwards lets isOpen report the failure and keeps
        // the destructor from closing the handle twice.
        if (sqlite3_open_v2(file, &db.m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db.m_db);
            db.m_db = nullptr;
        }
        return db;
    }

    // A writable copy of a file in memory, for checks that insert rows.
    static Database copyInMemory(const char *file)
    {
        // The source connection closes when this function returns. The copy does not depend on it,
        // so inserts made there cannot reach the file.
        Database source = openReadOnly(file);
        Database db;
        if (!source.m_db || sqlite3_open(":memory:", &db.m_db) != SQLITE_OK)
            return db;
        // Switches off SQLite's habit of reading an unknown name in double quotes as a string. A
        // misspelled column then makes a statement fail instead of quietly turning into text. The
        // next line does the same for schema statements.
        sqlite3_db_config(db.m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db.m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(db.m_db, "main", source.m_db, "main");
        if (backup) {
            // A step of -1 copies all pages at once. The backup object must be finished before the
            // connection can be used normally or closed.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        return db;
    }

    Database() = default;
    // Takes the handle over and empties the other object, so that exactly one destructor closes
    // the connection. The factory functions return by value and rely on this.
    Database(Database &&other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
    Database &operator=(Database &&) = delete;
    // Closing a null handle does nothing, so a failed or moved-from object needs no special case.
    // A statement left unfinalized would make sqlite3_close refuse and leave the connection open,
    // which is why the methods here finalize theirs before returning.
    ~Database() { sqlite3_close(m_db); }

    bool isOpen() const { return m_db != nullptr; }

    // The lower-cased column names of a table; empty when the table does not exist.
    std::set<std::string> columns(const std::string &table) const
    {
        std::set<std::string> names;
        sqlite3_stmt *stmt = prepare("SELECT name FROM pragma_table_info(?1)");
        // SQLITE_TRANSIENT makes SQLite keep its own copy of the name.
        sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.insert(lower(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return names;
    }

    // A table has at least one column, so an empty set means that it does not exist.
    bool hasTable(const std::string &table) const { return !columns(table).empty(); }

    // The first column of the first row as text ("" for no row or NULL).
    std::string text(const char *sql) const
    {
        // SQL that does not compile gives a null statement and ends as "" as well. Queries
        // therefore ask for a definite value such as "0" or "ok", which an empty result cannot
        // equal. Finalizing a null statement is harmless.
        sqlite3_stmt *stmt = prepare(sql);
        std::string result;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            result = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    }

    // Runs statements inside a savepoint that is rolled back, and answers whether all of them ran.
    bool runAndUndo(const std::string &sql) const
    {
        // The savepoint opens a transaction of its own when none is active, so everything the
        // probe writes can be taken back.
        sqlite3_exec(m_db, "SAVEPOINT probe", nullptr, nullptr, nullptr);
        // sqlite3_exec stops at the first failing statement, so one refusal is enough to make the
        // answer false.
        const bool ok = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // ROLLBACK TO undoes the changes but leaves the savepoint open. Without the RELEASE the
        // transaction would stay active and the next probe would nest inside it.
        sqlite3_exec(m_db, "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
        return ok;
    }

    // Unlike runAndUndo, this keeps what it writes, so later queries on the same connection see
    // the rows. It needs a copy made by copyInMemory, since a read-only connection refuses the
    // write.
    bool run(const char *sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

private:
    // The caller owns the statement and must finalize it. The result is null if the SQL does not
    // compile.
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        return stmt;
    }

    // Owned by this object alone; null means not open.
    sqlite3 *m_db = nullptr;
};

// One expected table, used as the parameter of a single test. The columns listed are a minimum:
// extra ones in the database do no harm.
struct TableColumns {
    const char *table;
    std::vector<const char *> columns;
};

// Prints just the table name in test output, in place of the bytes of the struct.
void PrintTo(const TableColumns &t, std::ostream *os) { *os << t.table; }

// Supplies the last part of the test name, as in
// Template/BookTable.HasEveryColumnTheProgramUses/TBSystem. GoogleTest requires these parts to be
// unique and made of letters, digits and underscores, so a table may be listed once and needs a
// plain name.
std::string tableName(const ::testing::TestParamInfo<TableColumns> &info) { return info.param.table; }

// The book tables with the columns the program's statements and objects name, spelled as they do.
const std::vector<TableColumns> &bookTables()
{
    // Built at the first call and kept for the whole run, so the returned reference stays valid.
    // Case is ignored in the comparison but spelling is not: AssetCalueCurrency, MessureObjID and
    // ExcutedTimes are looked up letter for letter, and tidying one here would ask for a different
    // column. TBOldTransaction lists the same columns as TBTransaction, while TBPlanTransaction
    // lacks UpdateTime. The three statement tables list the same columns.
    static const std::vector<TableColumns> tables = {
        {"TBSystem", {"ID", "NameValue", "SysValue"}},
        {"TBTransaction", {"ID", "TransType", "Price", "PersonID", "Description", "FIID", "Commission",
                           "TotalFee", "TDate", "UpdateTime", "CategoryID", "AcctNo1", "AcctNo2", "Sum1",
                           "Sum2", "AssetID1", "AssetID2"}},
        {"TBOldTransaction", {"ID", "TransType", "Price", "PersonID", "Description", "FIID", "Commission",
                              "TotalFee", "TDate", "UpdateTime", "CategoryID", "AcctNo1", "AcctNo2",
                              "Sum1", "Sum2", "AssetID1", "AssetID2"}},
        {"TBPlanTransaction", {"ID", "TransType", "Price", "PersonID", "Description", "FIID", "Commission",
                               "TotalFee", "TDate", "CategoryID", "AcctNo1", "AcctNo2", "Sum1", "Sum2",
                               "AssetID1", "AssetID2"}},
        {"TBStatement", {"ID", "TransID", "AcctID", "CategoryID", "TransObjectID", "Amount", "Cost", "ESum",
                         "TransDate"}},
        {"TBOldStatement", {"ID", "TransID", "AcctID", "CategoryID", "TransObjectID", "Amount", "Cost",
                            "ESum", "TransDate"}},
        {"TBPlanStatement", {"ID", "TransID", "AcctID", "CategoryID", "TransObjectID", "Amount", "Cost",
                             "ESum", "TransDate"}},
        {"TBTransType", {"ID", "Name"}},
        {"TBAcctType", {"ID", "Name"}},
        {"TBStdAcct", {"ID", "Name", "AcctType", "cacct", "CurrType", "Description", "Owner", "HideFlag",
                       "Finished", "writeoff"}},
        {"TBAcctDetail", {"AcctID", "GroupID", "InstitutionID", "AcctNo", "CardNo", "ClientNo", "Rate",
                          "Contact", "Tele", "BankID", "IsOnline", "Password", "Note"}},
        {"TbAcctState", {"ID", "AcctID", "GroupID", "LastDownloadDate", "OnlineBalance"}},
        {"TBAcctGroup", {"ID", "Name"}},
        {"TBAcctRelation", {"AcctID", "GroupID"}},
        {"TBAcctTransFee", {"AcctID", "Type", "YJFL", "YHSL", "JSFL", "JYGF", "ZDYJ", "GHF", "FJF", "JSFSX"}},
        {"TBCreditCardAcct", {"AcctID", "limited"}},
        {"TBDepositAcct", {"AcctID", "type", "term", "InitSum", "TaxDeduct", "EndAmount", "BeginDate",
                           "EndDate", "Yrate", "InformDate", "RemindFlag"}},
        {"TBDebtAcct", {"AcctID", "Creditor", "Cautionern", "PayFreq", "PayMode", "BeginDate", "EndDate",
                        "AssetAcctID", "CorpusSum", "Times", "AnnualRate", "PaySum", "PaidTimes",
                        "RemainSum"}},
        {"TBDebtRate", {"AcctID", "TDate", "Rate"}},
        {"TBAssetAcct", {"AcctID", "AssetName", "AssetValue", "AssetCalueCurrency", "AssetType",
                         "DebtAcctID"}},
        {"TBSecurityAcct", {"AcctID", "code1", "code2", "SecuAcctType"}},
        {"TbInsure", {"AcctID", "Owner", "Beneficiary", "Insurer", "Institution", "Amount", "BeginDate",
                      "EndDate", "Years", "IsForLife", "InsureType", "AsSave"}},
        {"TBCategory", {"ID", "ID1", "CName", "CType", "Freq", "mandatory", "Description", "HideFlag"}},
        {"TBPerson", {"ID", "Name", "Type", "Connect", "Address", "Birth", "Sex", "Icon"}},
        {"TBStdTransObject", {"TransObjID", "ObjectTypeID", "ObjName"}},
        {"TBCurrency", {"ID", "TransObjID", "RMBPrice", "ChineseName", "EnglishAbbr", "CashOrBill"}},
        {"TBPracType", {"ID", "TypeName"}},
        {"TBPracObj", {"TransObjID", "PracName", "Type", "Description", "value", "MessureObjID"}},
        {"TBSecurities", {"TransObjID", "SecuName", "SecuCode", "SecuType"}},
        {"TBOpenFund", {"TransObjID", "FullName", "ShortName", "code", "SGRate", "SHRate", "CurrType"}},
        {"TBDebtObject", {"TransObjID", "DebtName", "PubDate", "EndDate", "Rate", "PayDate1", "PayCost1",
                          "PayDate2", "PayCost2", "PayType", "ParValue", "TaxFlag", "CurrType"}},
        {"TBStdPrice", {"ID", "PriceDate", "ObjectID", "MessureObjectID", "ObjectQuant", "MessureQuant"}},
        {"TBBudget", {"ID", "Name", "Description", "CurrTypeID", "BeginDate", "EndDate", "BudgetWay"}},
        {"TBBudgetItem", {"ID", "BudgetID", "categoryID", "Sum1", "Sum2", "Sum3", "Sum4", "Sum5", "Sum6",
                          "Sum7", "Sum8", "Sum9", "Sum10", "Sum11", "Sum12"}},
        {"TBRemindTypeSet", {"ID", "IsRemind"}},
        {"TBRemindSetting", {"ID", "RemindType", "ObjectID", "MinValue", "MaxValue"}},
        {"TBSchedule", {"ID", "AcctID", "Describe", "Begindate", "Cyc", "Frequency", "Type", "RepeatTimes",
                        "AheadDays", "PlanTransId", "AutoExecute", "Endflag", "ExcutedTimes", "LastDate"}},
        {"TBDiary", {"ID", "Content", "TheDate"}},
        {"TbHistory", {"ID", "ClassName", "InnerNumber"}},
        {"TbLastRegisterAcct", {"Acct"}},
    };
    return tables;
}

const std::vector<TableColumns> &commonTables()
{
    // These names serve two checks: each table must have its columns in the common database and
    // must be absent from the book. TBTransFee holds the same fee columns as the book's
    // TBAcctTransFee, which adds an AcctID.
    static const std::vector<TableColumns> tables = {
        {"TBTransFee", {"Type", "YJFL", "YHSL", "JSFL", "JYGF", "ZDYJ", "GHF", "FJF", "JSFSX"}},
        {"TBSecuPrice", {"SecuCode", "PriceDate", "Price", "ObjectQuant", "CurrType", "ObjType"}},
        {"HbRate", {"CurrType", "DepoType", "DepoTime", "ARate"}},
    };
    return tables;
}

void expectColumns(const Database &db, const TableColumns &t)
{
    const std::set<std::string> present = db.columns(t.table);
    // Ends this helper early for a missing table, so the report has one clear line and not one for
    // each column. It leaves the helper and not the calling test, so callers place this call last.
    ASSERT_FALSE(present.empty()) << "missing table " << t.table;
    // No early exit here: a single run names all the columns that are lacking.
    for (const char *column : t.columns)
        EXPECT_TRUE(present.count(lower(column))) << t.table << "." << column;
}

// An empty subclass gives these tests their own suite name and lets the book list be bound to them
// alone; CommonTable does the same for the other list.
class BookTable : public ::testing::TestWithParam<TableColumns> {};

TEST_P(BookTable, HasEveryColumnTheProgramUses)
{
    const Database book = Database::openReadOnly(BookFile);
    // Needed before the column check, because a file that cannot be opened would otherwise look
    // like one without the table.
    ASSERT_TRUE(book.isOpen()) << BookFile;
    expectColumns(book, GetParam());
}

// One test for each table, so a failure names its table and a single table can be run by filter.
INSTANTIATE_TEST_SUITE_P(Template, BookTable, ::testing::ValuesIn(bookTables()), tableName);

class CommonTable : public ::testing::TestWithParam<TableColumns> {};

TEST_P(CommonTable, LivesInTheCommonDatabaseOnly)
{
    const Database book = Database::openReadOnly(BookFile);
    const Database common = Database::openReadOnly(CommonFile);
    ASSERT_TRUE(book.isOpen() && common.isOpen());
    // A second copy of a common table in the book could answer a query in place of the shared one,
    // so its absence is checked as well as its presence in the other file.
    EXPECT_FALSE(book.hasTable(GetParam().table));
    expectColumns(common, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Common, CommonTable, ::testing::ValuesIn(commonTables()), tableName);

TEST(TemplateFiles, PassTheIntegrityCheck)
{
    for (const char *file : {BookFile, CommonFile}) {
        const Database db = Database::openReadOnly(file);
        ASSERT_TRUE(db.isOpen()) << file;
        EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << file;
    }
}

TEST(TemplateRows, HoldTheSettingsKindsAndBaseCurrency)
{
    const Database book = Database::openReadOnly(BookFile);
    ASSERT_TRUE(book.isOpen());
    EXPECT_EQ(book.text("SELECT SysValue FROM TBSystem WHERE ID = 0"), "4.1");
    EXPECT_EQ(book.text("SELECT NameValue FROM TBSystem WHERE ID = 1"), "1");
    // The brackets tell an empty string from NULL and from a missing row. An empty SysValue gives
    // "[]", while joining NULL gives NULL and no row gives nothing, and text() turns both of these
    // into "".
    EXPECT_EQ(book.text("SELECT '[' || SysValue || ']' FROM TBSystem WHERE ID = 2"), "[]");
    // A count of zero shows that this row is absent, which reading one of its columns could not
    // tell from an empty value.
    EXPECT_EQ(book.text("SELECT count(*) FROM TBSystem WHERE ID = 3"), "0");
    // Exactly the ids 0-52 and 1-13 (ids are keys, so count and bounds pin them), each with a name.
    EXPECT_EQ(book.text("SELECT count(*) || ',' || min(ID) || ',' || max(ID) || ',' || sum(trim(Name) = '') "
                        "FROM TBTransType"),
              "53,0,52,0");
    EXPECT_EQ(book.text("SELECT count(*) || ',' || min(ID) || ',' || max(ID) || ',' || sum(trim(Name) = '') "
                        "FROM TBAcctType"),
              "13,1,13,0");
    // The join also checks that the currency is registered as a transaction object. Without the
    // matching row in TBStdTransObject the result would be "" and the test would fail.
    EXPECT_EQ(book.text("SELECT c.ChineseName || ',' || o.ObjectTypeID FROM TBCurrency c "
                        "JOIN TBStdTransObject o ON o.TransObjID = c.TransObjID WHERE c.TransObjID = 1"),
              "人民币,1");
    EXPECT_EQ(book.text("SELECT count(*) FROM TBRemindTypeSet WHERE ID BETWEEN 1 AND 5"), "5");
    // Every foreign currency has its exchange rate against the base currency.
    EXPECT_EQ(book.text("SELECT count(*) FROM TBCurrency c WHERE c.TransObjID <> 1 AND NOT EXISTS "
                        "(SELECT 1 FROM TBStdPrice p WHERE p.ObjectID = c.TransObjID AND p.MessureObjectID = 1)"),
              "0");
}

// The numbers are the CType values that the query below returns, with 0 for all other kinds. They
// are compared as text after a cast, so changing one changes what the test demands.
enum class Counts { AsIncome = 1, AsExpense = 2, Neither = 0 };

struct SystemCategory {
    int id;
    Counts counts;
};

// The categories the transaction kinds book to by number. The reports count kinds 1 and 2 as income
// and expense, so a principal leg must be of neither kind.
TEST(TemplateRows, HoldTheSystemCategoriesWithKindsThatKeepTheReportsRight)
{
    const Database book = Database::openReadOnly(BookFile);
    ASSERT_TRUE(book.isOpen());
    // Most numbers come in income and expense groups, such as 22 with 23 and 24 with 25. Those
    // marked Neither, 20, 40 and 50, may have any kind except 1 and 2.
    const SystemCategory categories[] = {
        {3, Counts::AsIncome},   {6, Counts::AsIncome},   {7, Counts::AsExpense},  {20, Counts::Neither},
        {22, Counts::AsIncome},  {23, Counts::AsExpense}, {24, Counts::AsIncome},  {25, Counts::AsExpense},
        {30, Counts::AsExpense}, {31, Counts::AsIncome},  {40, Counts::Neither},   {42, Counts::AsIncome},
        {43, Counts::AsExpense}, {50, Counts::Neither},   {52, Counts::AsIncome},  {53, Counts::AsExpense},
        {60, Counts::AsExpense}, {61, Counts::AsIncome},
    };
    for (const SystemCategory &c : categories) {
        // Packs three facts into one text: the kind, with anything but 1 and 2 folded to 0, the
        // hidden flag, and whether there is a name. Category 3 must give "1,1,1" and category 20
        // "0,1,1". These categories are thus expected to be hidden from the user, and a missing
        // row gives "" and fails too.
        const std::string sql = "SELECT iif(CType IN (1, 2), CType, 0) || ',' || HideFlag || ',' || (CName <> '') "
                                "FROM TBCategory WHERE ID = " + std::to_string(c.id);
        EXPECT_EQ(book.text(sql.c_str()), std::to_string(static_cast<int>(c.counts)) + ",1,1") << "category " << c.id;
    }
}

TEST(TemplateRows, HouseholdCategoriesAreVisibleIncomeAndExpenseInTwoLevels)
{
    // Works on the copy in memory because the test ends with a real insert.
    const Database book = Database::copyInMemory(BookFile);
    ASSERT_TRUE(book.isOpen());
    // At least one category of each kind must exist; otherwise the check for misfits below would
    // hold for an empty list.
    EXPECT_NE(book.text("SELECT count(*) FROM TBCategory WHERE ID >= 100 AND CType = 1"), "0");
    EXPECT_NE(book.text("SELECT count(*) FROM TBCategory WHERE ID >= 100 AND CType = 2"), "0");
    // Hidden, of another kind, nested deeper, under a system category, or of another kind than its
    // top category: none.
    EXPECT_EQ(book.text("SELECT count(*) FROM TBCategory c WHERE c.ID >= 100 AND (c.HideFlag <> 0"
                        " OR c.CType NOT IN (1, 2) OR length(c.CName) NOT BETWEEN 1 AND 10"
                        " OR (c.ID1 <> 0 AND NOT EXISTS (SELECT 1 FROM TBCategory p WHERE p.ID = c.ID1"
                        " AND p.ID1 = 0 AND p.ID >= 100 AND p.CType = c.CType)))"),
              "0");
    // A category the user adds takes the next free id.
    const std::string last = book.text("SELECT max(ID) FROM TBCategory");
    // No ID is given, so SQLite assigns one. The row stays in the copy, which lets lastInsertId be
    // compared next.
    ASSERT_TRUE(book.run("INSERT INTO TBCategory (CName, CType) VALUES ('工资', 1)"));
    // If the highest id was 180, the new category must get 181. It therefore lands above the ids
    // of the template and cannot take the number of a system category.
    EXPECT_EQ(book.lastInsertId(), std::stoll(last) + 1);
}

// One attempt to write: what it tries, for the failure message, the statement, and whether the
// template should take it.
struct WriteCase {
    const char *what;
    const char *sql;
    bool accepted;
};

// The column checks: dates and timestamps in their one form, "no date" only where a row may lack one,
// Booleans 0/1, one detail row per account or group, account names unique without regard to case.
TEST(TemplateConstraints, AcceptSoundRowsAndRefuseMalformedOnes)
{
    // One copy serves all the cases, since runAndUndo takes back each one's rows. The name 'a' can
    // thus be used in several cases without meeting itself, and the order of the cases does not
    // matter.
    const Database book = Database::copyInMemory(BookFile);
    ASSERT_TRUE(book.isOpen());
    // Cases on the same columns support each other. 2008-02-29 is accepted and 2007-02-29 refused
    // by the same statement, so the refusal is due to the missing leap day and not to the columns
    // left out. The same holds for the two birthday cases and the two timestamps. Where a case
    // inserts two rows, both must be taken to count as accepted, and for 'Cash' and 'cash' the
    // second row makes the whole statement fail.
    const WriteCase cases[] = {
        {"a real day", "INSERT INTO TBTransaction (TDate) VALUES ('2008-02-29')", true},
        {"a day the calendar lacks", "INSERT INTO TBTransaction (TDate) VALUES ('2007-02-29')", false},
        {"a day without leading zeros", "INSERT INTO TBTransaction (TDate) VALUES ('2007-2-28')", false},
        {"a day with a time", "INSERT INTO TBStatement (TransDate) VALUES ('2007-02-28 10:00:00')", false},
        {"a transaction without a day", "INSERT INTO TBTransaction (TDate) VALUES (NULL)", false},
        {"a person without a birthday", "INSERT INTO TBPerson (Name, Birth) VALUES ('a', NULL), ('b', '')", true},
        {"a birthday that is no date", "INSERT INTO TBPerson (Name, Birth) VALUES ('a', '1970-13-01')", false},
        {"a full timestamp", "INSERT INTO TBAcctState (AcctID, LastDownloadDate) VALUES (1, '2007-01-02 03:04:05')", true},
        {"a timestamp without its time", "INSERT INTO TBAcctState (AcctID, LastDownloadDate) VALUES (1, '2007-01-02')", false},
        {"a Boolean written as -1", "INSERT INTO TBStdAcct (Name, Finished) VALUES ('a', -1)", false},
        {"a detail row of no owner", "INSERT INTO TBAcctDetail (AcctNo) VALUES ('1')", false},
        {"detail rows of two groups", "INSERT INTO TBAcctDetail (GroupID) VALUES (1), (2)", true},
        {"two accounts named alike", "INSERT INTO TBStdAcct (Name) VALUES ('Cash'), ('cash')", false},
    };
    for (const WriteCase &c : cases)
        EXPECT_EQ(book.runAndUndo(c.sql), c.accepted) << c.what;
}

} // namespace
