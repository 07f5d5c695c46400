/*
 * Reads an interchange document into the open book. Files and texts both go through ImportSource:
 * the document is parsed without its transactions, the header read and the user asked; then one
 * write scope covers the lookups, the optional profile and the sections, and is committed or
 * failed as a whole. For most kinds of record an Import method stores one element and enters its
 * new ID in a lookup, while a Need method answers from that lookup or makes the record from the
 * document on demand. Data that cannot be stored throws EImportRefused, which ends the import with
 * its message in LastError.
 */
#include "interchange/Import.h"
#include "interchange/ImportProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "model/Balance.h"
#include "model/BondCalc.h"
#include "model/Category.h"
#include "model/PersonOrg.h"
#include "model/StdTransObject.h"
#include "store/ChangeCount.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/WriteScope.h"

namespace {

// Gives the caller's object, or one made in owned, which must outlive the reference. A section's
// loop passes one object for all its elements, so each Import method clears it before filling it;
// the Need methods pass null, so a record made on demand never overwrites one that is being
// filled.
template <class T>
T &Reuse(std::unique_ptr<T> &owned, T *given)
{
    if (given)
        return *given;
    if (!owned)
        owned = std::make_unique<T>();
    return *owned;
}

} // namespace

TImport::TImport() { OptionSection = QStringLiteral("ImportOption"); }

// A missing file is reported in a message box as well as in LastError; the other refusals here are
// left to LastError. The result is that of ImportSource.
int TImport::ImportFile(const QString &fileName)
{
    if (!QFile::exists(fileName)) {
        ShowMsgBox(QStringLiteral("导入文件不存在！"));
        LastError = QStringLiteral("导入文件不存在！");
        return -1;
    }
    // Read in pieces, each time it is read: the import's memory does not grow with the file.
    const XmlSource source = XmlSource::FromFile(fileName);
    if (source.Size() < 0 || source.Size() > XmlDoc::MaxBytes) {
        LastError = QStringLiteral("无法读取导入文件！");
        return -1;
    }
    return ImportSource(source);
}

int TImport::ImportText(const QByteArray &text) { return ImportSource(XmlSource(text)); }

// Everything but the transactions is parsed on a thread of its own while the window goes on
// painting; the transactions are read later, one at a time, from the source again.
void TImport::Parse(const XmlSource &source)
{
    m_source = source;
    m_source.BeforePass = BeforeEachPass;
    // The control characters go as the pieces are read: bytes, or the characters of UTF-16 text.
    const QByteArray utf16 = XmlDoc::Utf16Order(source.Head());
    // UTF-16 has to be filtered by whole units, because a byte that looks like a control character
    // may be half of an ordinary one: U+4E01 is stored as the bytes 4E and 01. Dropping the 01
    // alone would shift every character after it.
    if (utf16.isEmpty())
        m_source.Filter = [](const QByteArray &piece) { return FilterControlChars(piece); };
    else
        m_source.Filter = [bigEndian = utf16 == "UTF-16BE"](const QByteArray &piece) { return FilterControlUnits(piece, bigEndian); };
    QString error;
    std::atomic<bool> done = false;
    // The thread writes m_document, m_transCount and error through references, so this method
    // reads none of them before the join and must not return before it. done is set last and is
    // the only thing both threads touch meanwhile.
    std::thread parser([&] {
        m_document = XmlDoc::ParseWithout(m_source, "TRANSLIST", &m_transCount, &error);
        done = true;
    });
    while (!done) {
        // Paint and timer events are handled, but clicks and keys are held back, so the user
        // cannot start another action while the document is half parsed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    parser.join();
    if (m_document.IsNull())
        LastError = QStringLiteral("导入文件") + error;
}

// Returns 0 when the data is committed, −1 when the import is refused or fails, with the reason in
// LastError, and −2 when the user answers no to either question. The caller can thus tell a
// refusal by the user from an error.
int TImport::ImportSource(const XmlSource &source)
{
    TInOutBusy busy;
    LastError.clear();
    Parse(source);
    if (m_document.IsNull())
        return -1;
    if (!ReadHeader()) {
        LastError = QStringLiteral("不是有效的导入文件！");
        return -1;
    }
    // Asked before the write scope is opened, so the book is not held in a write while the dialog
    // waits and a no leaves nothing to undo.
    if (Confirm) {
        const QString question = ConfirmQuestion();
        if (!question.isEmpty() && !AskYesNo(question))
            return -2;
    }
    WriteScope scope(m_query.GetConnect());
    try {
        // The lookups come first, because the sections decide by them what the book already holds.
        // The profile is applied between the two, when it can still affect how the sections are
        // read.
        if (!LoadLookups())
            throw EImportRefused{QStringLiteral("无法读取账簿数据！")};
        if (Profile && !Profile->Apply(*this))
            throw EImportRefused{QStringLiteral("无法读取账簿数据！")};
        ImportSections();
    } catch (const EImportRefused &refused) {
        // Both handlers mark the scope failed before returning, so sections already stored do not
        // stay behind without the rest.
        LastError = refused.message;
        scope.fail();
        return -1;
    } catch (const std::exception &) {
        LastError = QStringLiteral("写入账簿时出现错误！");
        scope.fail();
        return -1;
    }
    // Asked once the transactions are in (and before anything is kept), when some are there already.
    if (Confirm && AddTransType == 1 && !ConfirmTwins()) {
        scope.fail();
        return -2;
    }
    if (!scope.commit()) {
        LastError = QStringLiteral("写入账簿时出现错误！");
        return -1;
    }
    if (m_transDeleted) { // lines deleted by statement: the balance cache is read again
        LoadAcctObjBalance();
        IncChangeCount();
    }
    return 0;
}

int TImport::AddedTwins(int *added)
{
    *added = 0;
    // A negative mark means that no range was recorded, and equal marks that nothing was added;
    // both give 0 without a query.
    if (m_lastTransBefore < 0 || m_lastTransAdded <= m_lastTransBefore)
        return 0;
    const SqlParams range{m_lastTransBefore, m_lastTransAdded};
    *added = m_query.GetSQLValue(QStringLiteral("select count(*) as n from TBTransaction where ID > ? and ID <= ?"),
                                 QStringLiteral("n"), range).toInt();
    // The columns are compared with "is" rather than "=", because in SQL null = null is not true:
    // two lines that both lack a second account would otherwise never match.
    return m_query.GetSQLValue(
        QStringLiteral("select count(*) as n from TBTransaction t where t.ID > ? and t.ID <= ? and exists ("
                       "select 1 from TBTransaction o where o.ID <= ? and o.AcctNo1 is t.AcctNo1 and o.TDate is t.TDate "
                       "and o.TransType is t.TransType and o.AcctNo2 is t.AcctNo2 and o.Sum1 is t.Sum1 and o.Sum2 is t.Sum2 "
                       "and o.Description is t.Description)"),
        QStringLiteral("n"), {m_lastTransBefore, m_lastTransAdded, m_lastTransBefore}).toInt();
}

// True when the import may go on: there are no twins, or the user accepts them. The second button
// is the default, so pressing Enter without reading declines.
bool TImport::ConfirmTwins()
{
    int added = 0;
    const int twins = AddedTwins(&added);
    if (twins == 0)
        return true;
    const QString question = QStringLiteral("此文件的%1笔交易中有%2笔似乎已经导入过本账簿，再次导入将重复记录。是否继续?").arg(added).arg(twins);
    return ShowMsgBox(question, {}, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// An empty table gives 0 through coalesce, so the first line ever added still has an ID above the
// mark.
int TImport::LastTransID()
{
    return m_query.GetSQLValue(QStringLiteral("select coalesce(max(ID), 0) as n from TBTransaction"), QStringLiteral("n")).toInt();
}

// An absent attribute has a meaning of its own: account balances are kept, the import mode is 1,
// and DelTransDateType stays as it was. False means the document is no import file, either by its
// root's name or because it has no section.
bool TImport::ReadHeader()
{
    XmlElem root = m_document.Root();
    if (root.Name() != u"INOUTDATA")
        return false;
    KeepAcctOnlineBala = root.Has("KEEPACCTONLINEBALA") ? AttrBool(root, "KEEPACCTONLINEBALA") : true;
    AddTransType = root.Has("ADDTRANSTYPE") ? AttrInt(root, "ADDTRANSTYPE") : 1;
    if (root.Has("DELTRANSDATETYPE"))
        DelTransDateType = AttrInt(root, "DELTRANSDATETYPE");
    return root.ChildCount() > 0; // element children: whitespace alone is no section
}

// Builds the warning from what the header asks for: balances overwritten, transactions of a period
// deleted (modes 2 and 3), or both joined by "并且". An empty result means nothing existing is at
// stake, and ImportSource then asks nothing.
QString TImport::ConfirmQuestion() const
{
    QString message;
    if (!KeepAcctOnlineBala)
        message = QStringLiteral("更新账户余额");
    if (AddTransType == 2 || AddTransType == 3) {
        if (!message.isEmpty())
            message += QStringLiteral("并且");
        message += QStringLiteral("删除指定时间段内的交易数据");
    }
    if (message.trimmed().isEmpty())
        return {};
    return QStringLiteral("您导入的数据将会") + message + QStringLiteral("!\r您是否确定导入？");
}

// Records that others refer to come mostly before those that use them, but the order is not relied
// on: fee tables come before accounts and fetch theirs through NeedAccount. A section that is not
// ticked is not read as a whole, yet single records in it are still made when a ticked section
// needs them.
void TImport::ImportSections()
{
    if (Has(Person))
        ImportPersons();
    if (Has(CurrencyBit))
        ImportCurrencies();
    if (Has(Security))
        ImportSecurities();
    if (Has(Fund))
        ImportFunds();
    if (Has(Debt))
        ImportDebtObjects();
    if (Has(TransFee))
        ImportTransFees();
    if (Has(Prac))
        ImportPracs();
    if (Has(Category))
        ImportCategories();
    if (Has(Budget))
        ImportBudgets();
    if (Has(AcctInfo))
        ImportAccounts(!KeepAcctOnlineBala);
    if (Has(RemindSet))
        ImportReminders();
    if (Has(TransInfo)) {
        DeleteStatementPeriods();
        ImportTransList();
        AdjustOnlineBalances();
    }
    if (Has(PlanDiary)) {
        ImportDiary();
        ImportPlans();
    }
}

// Categories with IDs below 100 are left in place; persons and accounts go entirely.
void TImport::ClearBook()
{
    WriteScope scope(m_query.GetConnect());
    m_query.ExecSQL(QStringLiteral("delete from TBPerson"));
    m_query.ExecSQL(QStringLiteral("delete from TBStdAcct"));
    m_query.ExecSQL(QStringLiteral("delete from TBCategory where ID>=100"));
    scope.commit();
}

// ---- attribute readers ----

QString TImport::AttrText(const XmlElem &e, const char *name)
{
    // Caps the length of a value, so one oversized attribute is refused by name before it reaches
    // a parser or the book. AttrLongText is the reader for values that may exceed the cap.
    const QString value = e.Attr(name);
    if (value.size() > MaxValueChars)
        throw EImportRefused{QStringLiteral("导入文件中的数据太长：%1").arg(QLatin1String(name))};
    return value;
}

QString TImport::AttrLongText(const XmlElem &e, const char *name) { return e.Attr(name); }

// Absent and non-numeric text both give −1. Where that must be told from a real value, callers
// test Has first or call ParseInt themselves, as the currency and category readers do.
int TImport::AttrInt(const XmlElem &e, const char *name) { return ParseInt(AttrText(e, name)).value_or(-1); }

// The amount in Currency's raw units. An absent attribute counts as 0, but one that is present and
// unreadable refuses the import, as a silent 0 would falsify the books.
int64_t TImport::AttrAmount(const XmlElem &e, const char *name)
{
    if (!e.Has(name))
        return 0;
    const std::optional<int64_t> amount = ParseAmount(AttrText(e, name));
    if (!amount)
        throw EImportRefused{QStringLiteral("导入文件中的金额不是数字或超出范围：%1=\"%2\"").arg(QLatin1String(name), e.Attr(name).left(40))};
    return *amount;
}

// Milder than the amounts: absent or unreadable text gives the default. Infinity and NaN do parse
// as floating-point values, so they are refused separately.
double TImport::AttrFloat(const XmlElem &e, const char *name, double defaultValue)
{
    const std::optional<double> value = ParseFloat(AttrText(e, name));
    if (value && !std::isfinite(*value))
        throw EImportRefused{QStringLiteral("导入文件中的数值超出范围：%1=\"%2\"").arg(QLatin1String(name), e.Attr(name).left(40))};
    return value.value_or(defaultValue);
}

bool TImport::AttrBool(const XmlElem &e, const char *name) { return ParseBool(AttrText(e, name)); }

TDateTime TImport::AttrDate(const XmlElem &e, const char *name) { return ParseDate(AttrText(e, name)); }

// The strict counterpart of AttrDate. Blank text means no date and gives 0; anything else must be
// a real day, not before FirstWrittenDay, or the import is refused with the element and attribute
// named.
TDateTime TImport::AttrGivenDate(const XmlElem &e, const char *name)
{
    const QString text = AttrText(e, name);
    if (text.trimmed().isEmpty())
        return 0;
    const QDate day = ParseDay(text);
    if (!day.isValid())
        throw EImportRefused{QStringLiteral("导入文件中的日期无法识别：%1 的 %2=\"%3\"").arg(e.Name(), QLatin1String(name), text.left(40))};
    if (day < FirstWrittenDay())
        throw EImportRefused{QStringLiteral("导入文件中的日期账簿不能保存：%1 的 %2=\"%3\"（早于%4的日期账簿不能保存）")
                                 .arg(e.Name(), QLatin1String(name), text.left(40), DateText(FirstWrittenDay()))};
    return DateToDateTime(day);
}

int64_t TImport::AttrFloatAmount(const XmlElem &e, const char *name)
{
    if (!e.Has(name))
        return 0;
    const std::optional<double> value = ParseFloat(AttrText(e, name));
    // The range is tested before the conversion to raw units, because a floating-point value too
    // large for the integer type has no defined result there. NaN is caught by isfinite; the
    // comparison alone would let it through.
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= double(MaxAmountUnits))
        throw EImportRefused{QStringLiteral("导入文件中的金额不是数字或超出范围：%1=\"%2\"").arg(QLatin1String(name), e.Attr(name).left(40))};
    return Currency::fromDouble(*value).raw();
}

// Returns the text unchanged if it fits the column, and refuses it otherwise instead of cutting
// it. The cap counts GBK bytes: with a cap of 4, "账户" fits exactly, while "账户A" needs 5 and is
// refused. Both sides of the comparison pass through CopyDBCS, so only the cut can make them
// differ.
QString TImport::Fitted(const XmlElem &e, const char *name, const QString &text, int cap)
{
    if (CopyDBCS(text, 1, cap) != CopyDBCS(text, 1, gbk::byteLength(text)))
        throw EImportRefused{QStringLiteral("导入文件中的文字超出账簿能保存的长度：%1 的 %2=\"%3\"（最多%4字节，一个汉字占2字节）")
                                 .arg(e.Name(), QLatin1String(name), text.left(40))
                                 .arg(cap)};
    return text;
}

// Builds the exception and leaves the throw to the caller. inDocument chooses between two
// messages: the file has the record but it could not be made, or neither the book nor the file has
// it.
EImportRefused TImport::Unresolvable(const QString &item, const QString &what, const QString &name, bool inDocument) const
{
    return EImportRefused{(inDocument ? QStringLiteral("导入文件中的%1所用的%2无法建立：%3")
                                      : QStringLiteral("导入文件中的%1所用的%2在账簿和文件中都没有：%3"))
                              .arg(item, what, name.left(40))};
}

QString TImport::NotHeld(bool inDocument) { return inDocument ? QStringLiteral("无法建立") : QStringLiteral("在账簿和文件中都没有"); }

// For an item that is left out while the import goes on; the list tells afterwards what was
// omitted and why. StoredOtherwise is its counterpart for items stored in a changed form.
void TImport::PassOverItem(const QString &item, const QString &why) { PassedOver.append(item + QStringLiteral("：") + why); }

// Tests only that the attribute is present; an empty value passes and is the caller's to judge.
QString TImport::RequiredText(const XmlElem &e, const char *name)
{
    if (!e.Has(name))
        throw EImportRefused{QStringLiteral("导入文件缺少必需的数据：%1 的 %2").arg(e.Name(), QLatin1String(name))};
    return AttrText(e, name);
}

// Guards the on-demand imports against going round in circles or too deep. False means the key is
// already being imported further up the call chain, or MaxNeedDepth keys are open; the caller then
// treats the record as unresolved. Each true must be followed by Leave with the same key.
bool TImport::Enter(const QString &key)
{
    if (m_inProgress.contains(key) || m_inProgress.size() >= MaxNeedDepth)
        return false;
    m_inProgress.insert(key);
    return true;
}

void TImport::Leave(const QString &key) { m_inProgress.remove(key); }

// The loop shared by the sections whose items have one key attribute. Conflicting duplicates are
// refused before the first item is stored. The lookup is held by reference, so it also sees items
// that a Need method made earlier in the same import, and these are not stored twice.
template <class Object>
void TImport::ImportItems(const char *section, const char *key, const QString &label, const TInOutLookup &lookup,
                          int (TImport::*importItem)(const XmlElem &, Object *))
{
    const XmlElem list = FindSection(section, false);
    RefuseTwins(list, [key](const XmlElem &e) { return e.Attr(key); }, label);
    const QList<XmlElem> items = list.Children();
    SetProgressTotal(int(items.size()));
    Object object;
    for (const XmlElem &e : items) {
        StepProgress();
        // An item the book already holds is skipped, not updated: the book's own data wins over
        // the file's.
        if (lookup.IDOf(RequiredText(e, key)) <= 0)
            (this->*importItem)(e, &object);
    }
}

// ---- persons ----

bool TImport::SameElement(const XmlElem &a, const XmlElem &b)
{
    if (a.Name() != b.Name())
        return false;
    // Names are sorted because the order of attributes carries no meaning in XML. Children, in
    // contrast, are compared in their order below.
    QList<QByteArray> names = a.AttrNames(), others = b.AttrNames();
    std::sort(names.begin(), names.end());
    std::sort(others.begin(), others.end());
    if (names != others)
        return false;
    for (const QByteArray &name : names)
        if (a.Attr(name.constData()) != b.Attr(name.constData()))
            return false;
    const QList<XmlElem> children = a.Children(), otherChildren = b.Children();
    if (children.size() != otherChildren.size())
        return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!SameElement(children[i], otherChildren[i]))
            return false;
    return true;
}

// Refuses a key used by two elements that differ, since nothing tells which one is meant; exact
// repeats are harmless and pass. Keys are compared trimmed and with ASCII case folded, so "Cash"
// and " cash " clash. Blank keys are ignored, and item, when given, limits the check to elements
// of that name.
void TImport::RefuseTwins(const XmlElem &parent, const std::function<QString(const XmlElem &)> &keyOf, const QString &label,
                          const char *item)
{
    QHash<QString, XmlElem> seen;
    for (const XmlElem &e : parent.Children()) {
        if (item && e.Name() != QLatin1String(item))
            continue;
        const QString key = keyOf(e);
        const QString folded = FoldAscii(key.trimmed());
        if (folded.isEmpty())
            continue;
        const auto first = seen.constFind(folded);
        if (first == seen.constEnd())
            seen.insert(folded, e);
        else if (!SameElement(*first, e))
            throw EImportRefused{QStringLiteral("导入文件中的%1“%2”出现了两次").arg(label, key.trimmed().left(40))};
    }
}

// A stricter check than RefuseTwins: it reports any repeated key, even when the two elements are
// identical. The caller throws.
bool TImport::NewInSection(QSet<QString> &seen, const QString &key)
{
    const QString folded = FoldAscii(key.trimmed());
    if (seen.contains(folded))
        return false;
    seen.insert(folded);
    return true;
}

// The name alone does not identify a currency, so messages add the type when it is not 0: type 1
// gives "美元（CURRTYPE=1）".
QString TImport::CurrencyLabelOf(const QString &name, int cashOrBill)
{
    return cashOrBill == 0 ? name.left(40) : QStringLiteral("%1（CURRTYPE=%2）").arg(name.left(40)).arg(cashOrBill);
}

void TImport::ImportPersons()
{
    const QList<XmlElem> items = FindSection("PERSONS", false).Children();
    SetProgressTotal(int(items.size()));
    TFamilies family;
    TOtherPerson other;
    TInstitution institution;
    // Indexed by the document's TYPE, so the order of 0, 1 and 2 here must match the classes
    // ImportPerson makes for these kinds.
    TPersonOrg *byKind[] = {&family, &other, &institution};
    QSet<QString> seen;
    for (const XmlElem &e : items) {
        StepProgress();
        const QString name = RequiredText(e, "NAME");
        // This test has to precede the lookup: once the first of two equal names is stored,
        // PersonIDOf finds it, and the second would be skipped without a word.
        if (!NewInSection(seen, name))
            throw EImportRefused{QStringLiteral("导入文件中的人员“%1”出现了两次").arg(name.left(40))};
        if (PersonIDOf(name) > 0)
            continue;
        RequiredText(e, "TYPE");
        const int kind = AttrInt(e, "TYPE");
        // An unknown kind does not stop the import; the person is noted in PassedOver, and
        // MadePerson later copes with references to it.
        if (kind >= 0 && kind <= 2)
            ImportPerson(e, byKind[kind]);
        else
            PassOverItem(QStringLiteral("人员“%1”").arg(name.left(40)), QStringLiteral("人员类型%1本程序不能记录").arg(e.Attr("TYPE").left(40)));
    }
}

// Returns the new ID, or 0 when the element is missing, nameless or of an unknown kind. A given
// object must be of the class that fits TYPE, as only the object made here is chosen by kind.
int TImport::ImportPerson(const XmlElem &e, TPersonOrg *object)
{
    const int kind = AttrInt(e, "TYPE");
    const QString name = AttrText(e, "NAME");
    if (e.IsNull() || kind < 0 || kind > 2 || name.isEmpty())
        return 0;
    std::unique_ptr<TPersonOrg> owned;
    if (!object) {
        owned = kind == 0 ? std::unique_ptr<TPersonOrg>(new TFamilies)
                          : kind == 1 ? std::unique_ptr<TPersonOrg>(new TOtherPerson) : std::make_unique<TInstitution>();
        object = owned.get();
    }
    object->Clear();
    // Birth and sex are read for kind 0 only, even if the document gives them for others.
    if (kind == 0 && e.Has("BIRTH"))
        object->Birth = AttrDate(e, "BIRTH");
    if (kind == 0 && e.Has("SEX"))
        object->IsMale = AttrInt(e, "SEX") == 0;
    object->Name = Fitted(e, "NAME", name.trimmed(), TPersonOrg::NameCap);
    if (e.Has("CONNECT"))
        object->Connect = AttrFitted(e, "CONNECT", TPersonOrg::ConnectCap);
    if (e.Has("ADDRESS"))
        object->Address = AttrFitted(e, "ADDRESS", TPersonOrg::AddressCap);
    if (e.Has("THEICON"))
        object->Icon = AttrInt(e, "THEICON");
    return StorePerson(*object, name);
}

// The lookup gets the name as the document spells it, so that later references in the same
// document find the new ID.
int TImport::StorePerson(TPersonOrg &person, const QString &name)
{
    if (!person.Save())
        throw EImportRefused{QStringLiteral("导入文件中的人员“%1”不能保存：%2").arg(name.left(40), SaveFailedText(m_query.GetConnect()))};
    m_persons.Add(name, person.ID);
    return person.ID;
}

// Resolves a person named by another record. A blank name gives 0; a name found in neither the
// book nor the document gets a new person with just that name, an institution for kind 2 and
// TOtherPerson for the rest. A person the document has but that could not be made is reported and
// replaced by none.
int TImport::MadePerson(const XmlElem &e, const char *attr, const QString &item, int kind)
{
    const QString name = Fitted(e, attr, AttrText(e, attr).trimmed(), TPersonOrg::NameCap);
    if (name.isEmpty())
        return 0;
    if (const int id = NeedPerson(name))
        return id;
    if (FindPersonNode(name, false)) { // the document's person of a kind the program does not know
        StoredOtherwise.append(QStringLiteral("%1：人员“%2”没有导入，记录为没有人员").arg(item, name.left(40)));
        return 0;
    }
    TInstitution institution;
    TOtherPerson other;
    TPersonOrg &person = kind == 2 ? static_cast<TPersonOrg &>(institution) : other;
    person.Name = name;
    return StorePerson(person, name);
}

// The pattern of the Need methods: the lookup first, then the document's element, and 0 when
// neither yields a record. The prefix in the key keeps equal names of different kinds apart in the
// one set of open imports.
int TImport::NeedPerson(const QString &name)
{
    if (const int id = PersonIDOf(name))
        return id;
    const QString key = QStringLiteral("P:") + FoldAscii(name.trimmed());
    XmlElem e = FindPersonNode(name, false);
    if (!e || !Enter(key))
        return 0;
    const int id = ImportPerson(e, nullptr);
    Leave(key);
    return id;
}

// ---- currencies ----

void TImport::ImportCurrencies()
{
    const QList<XmlElem> items = FindSection("CURRENCYS", false).Children();
    SetProgressTotal(int(items.size()));
    TCurrencyObj currency;
    QSet<QString> seen;
    for (const XmlElem &e : items) {
        StepProgress();
        // Parsed directly rather than by AttrInt, as the type is part of the currency's key and a
        // −1 for unreadable text would pass as a type of its own.
        const std::optional<int> cashOrBill = ParseInt(RequiredText(e, "CASHORBILL"));
        if (!cashOrBill)
            throw EImportRefused{QStringLiteral("导入文件中的币种类型不是数字：%1").arg(e.Attr("CASHORBILL").left(40))};
        const QString name = RequiredText(e, "CNNAME");
        // Name and type together form the key, so the same name may appear once for each
        // CASHORBILL value.
        if (!NewInSection(seen, CurrencyKey(name, *cashOrBill)))
            throw EImportRefused{QStringLiteral("导入文件中的币种“%1”出现了两次").arg(CurrencyLabelOf(name, *cashOrBill))};
        RequiredText(e, "ENABBR");
        if (CurrencyIDOf(name, *cashOrBill) < 1)
            ImportCurrency(e, &currency);
    }
}

int TImport::ImportCurrency(const XmlElem &e, TCurrencyObj *object)
{
    const QString name = AttrText(e, "CNNAME"), abbr = AttrText(e, "ENABBR");
    if (e.IsNull() || name.isEmpty() || abbr.isEmpty())
        return 0;
    std::unique_ptr<TCurrencyObj> owned;
    TCurrencyObj &currency = Reuse(owned, object);
    currency.Clear();
    currency.ChineseName = Fitted(e, "CNNAME", name, TCurrencyObj::ChineseNameLimit);
    currency.EnglishAbbr = Fitted(e, "ENABBR", abbr, TCurrencyObj::EnglishAbbrLimit);
    currency.RMBPrice = Currency::fromRaw(AttrAmount(e, "RMBPRICE"));
    currency.CashOrBill = AttrInt(e, "CASHORBILL");
    if (!currency.Save())
        throw EImportRefused{QStringLiteral("导入文件中的币种“%1”不能保存：%2").arg(name.left(40), SaveFailedText(m_query.GetConnect()))};
    // Entered under the document's name and again under the normalized one, so a reference in
    // either spelling finds the same currency and does not make a second.
    m_currencies.Add(CurrencyKey(name, currency.CashOrBill), currency.ID);
    m_currencies.Add(CurrencyKey(TCurrencyObj::NormalizeName(name, currency.CashOrBill), currency.CashOrBill), currency.ID);
    return currency.ID;
}

int TImport::NeedCurrency(const QString &name, int cashOrBill)
{
    if (const int id = CurrencyIDOf(name, cashOrBill))
        return id;
    const QString key = QStringLiteral("C:") + CurrencyKey(FoldAscii(name.trimmed()), cashOrBill);
    XmlElem e = FindCurrencyNode(name, cashOrBill, false);
    if (!e || !Enter(key))
        return 0;
    const int id = ImportCurrency(e, nullptr);
    Leave(key);
    return id;
}

// ---- household items ----

void TImport::ImportPracs() { ImportItems<TPracObject>("PRACS", "NAME", QStringLiteral("物品"), m_pracs, &TImport::ImportPrac); }

int TImport::ImportPrac(const XmlElem &e, TPracObject *object)
{
    const QString name = AttrText(e, "NAME"), type = AttrText(e, "TYPE"), currName = AttrText(e, "CURRNAME");
    const std::optional<int> currType = ParseInt(AttrText(e, "CURRTYPE"));
    if (e.IsNull() || name.isEmpty() || type.isEmpty() || currName.isEmpty() || !currType)
        return 0;
    const QString item = QStringLiteral("物品“%1”").arg(name.left(40));
    // A type the book lacks is added on the spot; AddPracType enters it in the lookup, so the next
    // item of that type reuses it.
    const int typeID = PracTypeIDOf(type) > 0 ? PracTypeIDOf(type) : AddPracType(type);
    const int currencyID = NeedCurrency(currName, *currType);
    // An item's value means nothing without its currency, so an unresolved one refuses the import
    // instead of being stored as 0.
    if (currencyID == 0)
        throw Unresolvable(item, QStringLiteral("币种"), CurrencyLabelOf(currName, *currType), bool(FindCurrencyNode(currName, *currType, false)));
    std::unique_ptr<TPracObject> owned;
    TPracObject &prac = Reuse(owned, object);
    prac.Clear();
    prac.Description = AttrFitted(e, "DESCRIPTION", TPracObject::DescriptionLimit);
    prac.PracName = Fitted(e, "NAME", name, TPracObject::PracNameLimit);
    prac.Value = Currency::fromRaw(AttrAmount(e, "PRICE"));
    prac.SetMessureObjID(currencyID);
    prac.SetPracType(typeID);
    if (!prac.Save())
        throw SaveRefused(item);
    m_pracs.Add(name, prac.ID);
    return prac.ID;
}

int TImport::AddPracType(const QString &typeName)
{
    qint64 id = 0;
    if (!m_query.InsertRow(QStringLiteral("TBPracType"), {{QStringLiteral("TypeName"), typeName}}, &id) || id <= 0)
        throw EImportRefused{QStringLiteral("导入文件中的物品类型“%1”不能保存：%2").arg(typeName.left(40), SaveFailedText(m_query.GetConnect()))};
    m_pracTypes.Add(typeName, int(id));
    return int(id);
}

int TImport::NeedPrac(const QString &name)
{
    if (const int id = PracIDOf(name))
        return id;
    const QString key = QStringLiteral("R:") + FoldAscii(name.trimmed());
    XmlElem e = FindPracNode(name, false);
    if (!e || !Enter(key))
        return 0;
    const int id = ImportPrac(e, nullptr);
    Leave(key);
    return id;
}

// ---- categories ----

void TImport::ImportCategories() { ImportItems<TCategory>("CATEGORYLIST", "NAME", QStringLiteral("分类"), m_categories, &TImport::ImportCategory); }

// Calls Enter itself, not through NeedCategory, because the section's loop comes here directly and
// a chain of parents may lead back. If A names B as its parent and B names A, importing A enters
// A, then B; the second attempt at A gets 0, B is stored at the top level with a note, and A goes
// under it.
int TImport::ImportCategory(const XmlElem &e, TCategory *object)
{
    const QString name = AttrText(e, "NAME");
    const std::optional<int> kind = ParseInt(AttrText(e, "CTYPE"));
    if (e.IsNull() || name.trimmed().isEmpty() || !kind)
        return 0;
    const QString key = QStringLiteral("G:") + FoldAscii(name.trimmed());
    if (!Enter(key))
        return 0;
    const QString parentName = AttrText(e, "FNAME");
    int parent = parentName.trimmed().isEmpty() ? 0 : NeedCategory(parentName);
    // A parent nothing resolves (nor one that leads back to the category): stored at the top level, and said so.
    if (!parentName.trimmed().isEmpty() && parent == 0)
        StoredOtherwise.append(QStringLiteral("分类“%1”：上级分类“%2”%3，存为一级分类")
                                   .arg(name.trimmed().left(40), parentName.trimmed().left(40), NotHeld(bool(FindCategoryNode(parentName, false)))));
    if (parent > 0) {
        // The book holds two levels: a parent that is a subcategory itself gives its own parent.
        const QString top = m_query.GetSQLValue(QStringLiteral("select ID1 from TBCategory where ID=?"), QStringLiteral("ID1"), {parent});
        // If the named parent has ID 130 and its own ID1 is 105, the category is stored under 105.
        // An ID1 of 0 means the parent is at the top already and is kept.
        if (top.toInt() > 0)
            parent = top.toInt();
    }
    std::unique_ptr<TCategory> owned;
    TCategory &category = Reuse(owned, object);
    category.Clear();
    category.CName = Fitted(e, "NAME", name.trimmed(), TCategory::CNameCap);
    category.ID1 = parent;
    category.CType = *kind;
    category.Mandatory = AttrBool(e, "MANDATORY");
    // The attribute is spelled this way in the document format; another spelling here would leave
    // the descriptions of existing files unread.
    if (e.Has("DESCRIPITON"))
        category.Description = AttrFitted(e, "DESCRIPITON", TCategory::DescriptionCap);
    if (e.Has("HIDEFLAG"))
        category.HideFlag = AttrBool(e, "HIDEFLAG");
    if (!category.Save())
        throw SaveRefused(QStringLiteral("分类“%1”").arg(name.left(40)));
    const int id = category.ID;
    // The frequency is set by category ID, which exists only after Save.
    if (e.Has("FREQ"))
        category.SetFreq(id, AttrInt(e, "FREQ"));
    m_categories.Add(name, id);
    Leave(key);
    return id;
}

// Takes no Enter of its own: ImportCategory opens the same key, and a second Enter for it would be
// turned away.
int TImport::NeedCategory(const QString &name)
{
    if (const int id = CategoryIDOf(name))
        return id;
    XmlElem e = FindCategoryNode(name, false);
    return e ? ImportCategory(e, nullptr) : 0;
}

// ---- securities, funds and bonds ----

int TImport::ItemCurrency(const XmlElem &e, const QString &item)
{
    const QString name = AttrText(e, "CURRNAME");
    if (name.trimmed().isEmpty())
        return 0; // the document names none
    const std::optional<int> type = ParseInt(AttrText(e, "CURRTYPE"));
    // Once a currency is named its type is required, because the name alone may match more than
    // one currency.
    if (!type)
        throw EImportRefused{QStringLiteral("导入文件中的%1缺少必需的数据：%2 的 CURRTYPE").arg(item, e.Name())};
    const int id = NeedCurrency(name, *type);
    if (id == 0)
        throw Unresolvable(item, QStringLiteral("币种"), CurrencyLabelOf(name, *type), bool(FindCurrencyNode(name, *type, false)));
    return id;
}

EImportRefused TImport::SaveRefused(const QString &item) const
{
    return EImportRefused{QStringLiteral("导入文件中的%1不能保存：%2").arg(item, SaveFailedText(m_query.GetConnect()))};
}

void TImport::ImportSecurities() { ImportItems<TSecuritiesObj>("SECURITIES", "CODE", QStringLiteral("证券"), m_securities, &TImport::ImportSecurity); }

int TImport::ImportSecurity(const XmlElem &e, TSecuritiesObj *object)
{
    const QString code = AttrText(e, "CODE"), name = AttrText(e, "NAME");
    // TYPE must be present, or AttrInt would store its −1 as the kind of security.
    if (e.IsNull() || !e.Has("TYPE") || code.isEmpty() || name.isEmpty())
        return 0;
    std::unique_ptr<TSecuritiesObj> owned;
    TSecuritiesObj &security = Reuse(owned, object);
    security.Clear();
    security.SecuType = AttrInt(e, "TYPE");
    security.SecuName = Fitted(e, "NAME", name, TSecuritiesObj::SecuNameLimit);
    security.SecuCode = Fitted(e, "CODE", code, TSecuritiesObj::SecuCodeLimit);
    if (!security.Save())
        throw SaveRefused(QStringLiteral("证券“%1”").arg(code.left(40)));
    m_securities.Add(code, security.ID);
    return security.ID;
}

// Needs no guard against circles, since a security refers to no other record.
int TImport::NeedSecurity(const QString &code)
{
    if (const int id = SecurityIDOf(code))
        return id;
    XmlElem e = FindSecurityNode(code, false);
    return e ? ImportSecurity(e, nullptr) : 0;
}

void TImport::ImportFunds() { ImportItems<TOpenFundObj>("OPENFUNDS", "SHORTNAME", QStringLiteral("基金"), m_funds, &TImport::ImportFund); }

int TImport::ImportFund(const XmlElem &e, TOpenFundObj *object)
{
    const QString shortName = AttrText(e, "SHORTNAME"), fullName = AttrText(e, "FULLNAME");
    if (e.IsNull() || shortName.isEmpty() || fullName.isEmpty())
        return 0;
    const QString item = QStringLiteral("基金“%1”").arg(shortName.left(40));
    const int currency = ItemCurrency(e, item);
    std::unique_ptr<TOpenFundObj> owned;
    TOpenFundObj &fund = Reuse(owned, object);
    fund.Clear();
    fund.FullName = Fitted(e, "FULLNAME", fullName, TOpenFundObj::FullNameLimit);
    fund.ShortName = Fitted(e, "SHORTNAME", shortName, TOpenFundObj::ShortNameLimit);
    // A fund without a code takes its short name as code, which must then fit the code's limit as
    // well.
    fund.Code = Fitted(e, "CODE", AttrText(e, "CODE").isEmpty() ? shortName : AttrText(e, "CODE"), TOpenFundObj::CodeLimit);
    fund.SGRate = AttrFloat(e, "SGRATE");
    fund.SHRate = AttrFloat(e, "SHRATE");
    fund.CurrType = currency;
    if (!fund.Save())
        throw SaveRefused(item);
    m_funds.Add(shortName, fund.ID);
    return fund.ID;
}

int TImport::NeedFund(const QString &shortName)
{
    if (const int id = FundIDOf(shortName))
        return id;
    XmlElem e = FindFundNode(shortName, false);
    return e ? ImportFund(e, nullptr) : 0;
}

void TImport::ImportDebtObjects() { ImportItems<TNMarketBondObject>("DEBTOBJECTS", "NAME", QStringLiteral("债券"), m_debts, &TImport::ImportDebtObject); }

int TImport::ImportDebtObject(const XmlElem &e, TNMarketBondObject *object)
{
    const QString name = AttrText(e, "NAME");
    if (e.IsNull() || name.isEmpty())
        return 0;
    const QString item = QStringLiteral("债券“%1”").arg(name.left(40));
    // Resolved before the bond is filled, so a currency that cannot be found refuses the import
    // early; 0 is kept when the document names none.
    const int currency = ItemCurrency(e, item);
    std::unique_ptr<TNMarketBondObject> owned;
    TNMarketBondObject &bond = Reuse(owned, object);
    bond.Clear();
    bond.DebtName = Fitted(e, "NAME", name, TNMarketBondObject::DebtNameLimit);
    bond.PubDate = AttrDate(e, "PUBDATE");
    bond.EndDate = AttrDate(e, "ENDDATE");
    bond.Rate = AttrFloat(e, "RATE");
    bond.PayDate1 = AttrDate(e, "PAYDATE1");
    bond.PayCost1 = Currency::fromRaw(AttrAmount(e, "PAYCOST1"));
    bond.PayDate2 = AttrDate(e, "PAYDATE2");
    bond.PayCost2 = Currency::fromRaw(AttrAmount(e, "PAYCOST2"));
    bond.PayType = AttrInt(e, "PAYTYPE");
    bond.ParValue = Currency::fromRaw(AttrAmount(e, "PARVALUE"));
    bond.TaxFlag = AttrBool(e, "TAXFLAG");
    bond.CurrType = currency;
    if (!bond.Save())
        throw SaveRefused(item);
    m_debts.Add(name, bond.ID);
    return bond.ID;
}

int TImport::NeedDebtObject(const QString &name)
{
    if (const int id = DebtObjectIDOf(name))
        return id;
    XmlElem e = FindDebtObjectNode(name, false);
    return e ? ImportDebtObject(e, nullptr) : 0;
}

// ---- dealing fees ----

void TImport::ImportTransFees()
{
    const XmlElem section = FindSection("TRANSFEES", false);
    // RefuseTwins ignores blank keys, so a table whose NAME is present but blank, the default one,
    // gets a key of its own; two differing default tables are then caught too.
    RefuseTwins(section, [](const XmlElem &e) { return e.Has("NAME") && e.Attr("NAME").trimmed().isEmpty() ? QStringLiteral("（默认）") : e.Attr("NAME"); },
                QStringLiteral("交易费率"), "ACCT");
    for (const XmlElem &table : section.Children()) {
        if (table.Name() != u"ACCT")
            continue;
        const QString name = AttrText(table, "NAME");
        if (name.trimmed().isEmpty() && !ImportDefaultFees)
            continue;
        const int acctID = name.trimmed().isEmpty() ? 0 : NeedAccount(name);
        // Account 0 stands for the default fees, so an unresolved name must not fall through with
        // 0: its rates would be saved over the defaults.
        if (!name.trimmed().isEmpty() && acctID == 0)
            throw Unresolvable(QStringLiteral("交易费率"), QStringLiteral("账户"), name, bool(FindAccountNode(name, false)));
        RefuseTwins(table, [](const XmlElem &e) { return e.Attr("TYPE"); }, QStringLiteral("交易费率“%1”的费用类型").arg(name.trimmed().left(40)));
        TBondCalc fees;
        // The stored fees are loaded first and only the file's rows replaced, so fee types the
        // file does not mention keep their rates when the whole set is saved.
        if (!fees.LoadFees(acctID))
            throw EImportRefused{QStringLiteral("无法读取交易费率！")};
        const QList<XmlElem> rows = table.Children();
        SetProgressTotal(int(rows.size()));
        for (const XmlElem &e : rows) {
            StepProgress();
            TTransFeeRow row;
            row.Type = AttrInt(e, "TYPE");
            row.YJFL = AttrFloat(e, "YJFL");
            row.YHSL = AttrFloat(e, "YHSL");
            row.JSFL = AttrFloat(e, "JSFL");
            row.JYGF = AttrFloat(e, "JYGF");
            // AttrAmount gives raw units, while these fields hold plain amounts, hence the
            // division: a raw value of 5 × Scale becomes 5. The cast comes first, so fractions are
            // not lost to integer division.
            row.ZDYJ = (long double)AttrAmount(e, "ZDYJ") / Currency::Scale;
            row.GHF = (long double)AttrAmount(e, "GHF") / Currency::Scale;
            row.FJF = (long double)AttrAmount(e, "FJF") / Currency::Scale;
            row.JSFSX = (long double)AttrAmount(e, "JSFSX") / Currency::Scale;
            // Rows of a type outside 1 to FeeKindCount are ignored, among them those whose TYPE
            // was unreadable and came back as −1.
            if (row.Type >= 1 && row.Type <= TBondCalc::FeeKindCount)
                fees.SetFee(row);
        }
        if (!fees.SaveFees(acctID))
            throw EImportRefused{QStringLiteral("无法保存交易费率！")};
    }
}
