/*
 * Lets the user enter or change one currency and writes it back through TCurrencyObj. Prepare
 * fills the fields from a stored record, or leaves them empty for a new one; the base dialog's
 * buttons then drive CheckInput, SaveItem and ClearForNew. m_id ties these together: 0 means a new
 * currency, and a larger value selects the record to reload on saving and decides which fields are
 * locked. AddCurrency and EditCurrency wrap the sequence of construct, Prepare and Run.
 */
#include "entry/lists/CurrUDG.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

#include "controls/LBCalcuEdit.h"
#include "entry/EntryWidgets.h"
#include "model/StdTransObject.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"

namespace {

// The abbreviation: every character from blank to "|" upper-cased as it is typed, at most the
// column's bytes.
class TAbbrValidator final : public QValidator
{
public:
    TAbbrValidator(int capBytes, QObject *parent) : QValidator(parent), m_cap(capBytes) {}
    State validate(QString &input, int &) const override
    {
        // QValidator may rewrite the text it is given, so "usd" reaches the field as "USD".
        // Chinese characters lie outside the range and stay as typed.
        for (QChar &ch : input)
            if (ch.unicode() >= u' ' && ch.unicode() <= u'|')
                ch = ch.toUpper();
        // The limit counts GBK bytes, in which a Chinese character takes two, whereas setMaxLength
        // counts characters. Invalid makes the line edit refuse the keystroke.
        return gbk::byteLength(input) <= m_cap ? Acceptable : Invalid;
    }

private:
    int m_cap;
};

} // namespace

TCurrDlg::TCurrDlg(QWidget *parent) : TItemDlg(QStringLiteral("货币信息"), parent)
{
    edName = new QLineEdit(RzPanel1);
    edName->setObjectName(QStringLiteral("edName"));
    LimitTextBytes(*edName, TCurrencyObj::ChineseNameLimit);
    edEnglish = new QLineEdit(RzPanel1);
    edEnglish->setObjectName(QStringLiteral("edEnglish"));
    edEnglish->setMaxLength(TCurrencyObj::EnglishAbbrLimit);
    // QLineEdit does not take ownership of a validator; the parent argument is what deletes it
    // together with the field.
    edEnglish->setValidator(new TAbbrValidator(TCurrencyObj::EnglishAbbrLimit, edEnglish));
    edRate = new TLBCalcuEdit(RzPanel1);
    edRate->setObjectName(QStringLiteral("edRate"));
    edRate->Decimals = 4;
    edRate->setMaxLength(12);
    chkCash = new QRadioButton(QStringLiteral("现钞"), RzPanel1);
    chkCash->setObjectName(QStringLiteral("chkCash"));
    chkCash->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    chkBill = new QRadioButton(QStringLiteral("现汇"), RzPanel1);
    chkBill->setObjectName(QStringLiteral("chkBill"));
    chkBill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The group keeps the two buttons exclusive, which is why CashOrBill need only look at
    // chkBill.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(chkCash);
    kinds->addButton(chkBill);

    auto *grid = new QGridLayout(RzPanel1);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("货币名称"), RzPanel1), 0, 0);
    grid->addWidget(edName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("英文缩写"), RzPanel1), 1, 0);
    grid->addWidget(edEnglish, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("对人民币汇率"), RzPanel1), 2, 0);
    grid->addWidget(edRate, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("钞汇"), RzPanel1), 3, 0);
    grid->addWidget(chkCash, 3, 1);
    grid->addWidget(chkBill, 3, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    setFixedSize(440, 230);
    ClearForNew();
}

bool TCurrDlg::Prepare(int id)
{
    // Clearing first puts m_id back to 0, so a failed Load leaves no earlier id behind.
    ClearForNew();
    if (id <= 0)
        return true;
    TCurrencyObj currency;
    if (!currency.Load(id)) {
        ShowMsgBox(QStringLiteral("读取失败！"));
        return false;
    }
    // Must be set before LockProtected, which reads it.
    m_id = id;
    edName->setText(currency.ChineseName);
    edEnglish->setText(currency.EnglishAbbr);
    edRate->SetValue(currency.RMBPrice);
    (currency.CashOrBill == 1 ? chkBill : chkCash)->setChecked(true);
    LockProtected();
    return true;
}

void TCurrDlg::LockProtected()
{
    // Id 1 locks all five fields, id 2 leaves only the rate open, and id 4 or the 0 of a new
    // currency leaves everything open.
    const bool fixed = m_id >= 1 && m_id <= 3;
    for (QWidget *field : {static_cast<QWidget *>(edName), static_cast<QWidget *>(edEnglish),
                           static_cast<QWidget *>(chkCash), static_cast<QWidget *>(chkBill)})
        field->setEnabled(!fixed);
    edRate->setEnabled(m_id != 1);
}

void TCurrDlg::ClearForNew()
{
    m_id = 0;
    edName->clear();
    edEnglish->clear();
    edRate->SetValue(Currency());
    chkCash->setChecked(true);
    // Runs after m_id is reset and before setFocus, because Qt gives no focus to a disabled field.
    LockProtected();
    edName->setFocus();
}

int TCurrDlg::CashOrBill() const
{
    return chkBill->isChecked() ? 1 : 0;
}

bool TCurrDlg::CheckInput()
{
    const QString name = edName->text().trimmed();
    const QString abbr = edEnglish->text().trimmed();
    if (name.isEmpty())
        return Warn(edName, QStringLiteral("请输入货币名称！"));
    if (abbr.isEmpty())
        return Warn(edEnglish, QStringLiteral("请输入英文简称！"));
    TCurrencyObj other;
    // Hands the edited id, or 0 for a new currency, to the two duplicate checks. Both also take
    // the cash or remittance kind.
    other.ID = m_id;
    if (other.ChineseNameExists(name, CashOrBill()))
        return Warn(edName, QStringLiteral("货币名称") + name + QStringLiteral("已经存在"));
    if (other.EnglishAbbrExists(abbr, CashOrBill()))
        return Warn(edEnglish, QStringLiteral("英文简称") + abbr + QStringLiteral("已经存在"));
    if (edRate->Value().raw() <= 0)
        return Warn(edRate, QStringLiteral("请输入汇率！"));
    return true;
}

int TCurrDlg::SaveItem()
{
    TCurrencyObj currency;
    // An edit starts from the stored record and overwrites just the four values shown in the
    // dialog.
    if (m_id > 0 && !currency.Load(m_id)) {
        ShowMsgBox(QStringLiteral("保存失败！"));
        return 0;
    }
    currency.ChineseName = edName->text().trimmed();
    currency.EnglishAbbr = edEnglish->text().trimmed();
    currency.RMBPrice = edRate->Value();
    currency.CashOrBill = CashOrBill();
    if (!currency.Save()) {
        ShowMsgBox(QStringLiteral("保存失败！"));
        return 0;
    }
    // The dialog now stands for the saved record; on "save and new" ClearForNew sets this back to
    // 0.
    m_id = currency.ID;
    return currency.ID;
}

int AddCurrency()
{
    TCurrDlg dialog;
    // The result can be ignored, since an id of 0 returns true before anything is loaded.
    dialog.Prepare(0);
    return dialog.Run(-1);
}

int EditCurrency(int id)
{
    TCurrDlg dialog;
    // A record that cannot be read gives the same -1 as a dialog closed without a save.
    if (!dialog.Prepare(id))
        return -1;
    return dialog.Run(-1);
}
