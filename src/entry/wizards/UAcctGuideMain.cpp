/*
 * Gives account-opening wizards their common run, page building, pick lists, checks and saving.
 * Execute clears the result, lets Start prepare the pages and runs the dialog. Finish goes through
 * CheckInput and SaveAccount, and the dialog is accepted when both succeed. SaveNewAccount writes
 * the account, and whatever belongs with it, in one write scope and puts the new id into m_result,
 * which Execute returns. The field helpers work on a TBasicFields set, so one set of controls can
 * be built, shown, copied to another page and taken into an account.
 */
#include "entry/wizards/UAcctGuideMain.h"

#include "entry/dialogs/AmountCheck.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/WizardCtrl.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryWidgets.h"
#include "model/AcctBalaAdjust.h"
#include "model/BussAccountUT.h"
#include "shell/MainCtrl.h"
#include "store/BusiSetting.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/WriteScope.h"

namespace {

// The small light bulb of the hints.
QPixmap lightBulb()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 0), 1));
    p.setBrush(QColor(255, 226, 80));
    p.drawEllipse(QRectF(3.5, 0.5, 9, 9));
    p.setBrush(QColor(170, 170, 170));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(QRectF(5.5, 10.5, 5, 4));
    p.drawLine(QPointF(5.5, 12.5), QPointF(10.5, 12.5));
    p.setPen(QPen(Qt::white, 1.2));
    // The highlight on the glass. Qt counts arc angles in sixteenths of a degree,
    // counter-clockwise from three o'clock, so this starts at the top and covers the upper left
    // quarter.
    p.drawArc(QRectF(5, 2, 4, 4), 90 * 16, 90 * 16);
    return picture;
}

} // namespace

TAcctGuideMain::TAcctGuideMain(QWidget *parent)
    : TGuideDlg(parent)
    , NoteBook(new QStackedWidget(ClientArea))
    , imgLight(new QLabel(this))
{
    NoteBook->setObjectName(QStringLiteral("NoteBook"));
    imgLight->setObjectName(QStringLiteral("imgLight"));
    imgLight->setPixmap(lightBulb());
    // Never shown itself: the label stores the picture that GetImage copies into the hints.
    imgLight->hide();
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 10, 12, 4);
    layout->addWidget(NoteBook);
    WizardCtrl->OnFinishClick = [this](TWizardCtrl *) { WizardCtrlFinishClick(); };
}

int TAcctGuideMain::Execute(int mode)
{
    // Cleared before each run, so a cancelled wizard returns 0 and not the id of an account opened
    // earlier.
    m_result = 0;
    Start(mode);
    exec();
    return m_result;
}

void TAcctGuideMain::Start(int)
{
}

int TAcctGuideMain::GetImage(const QString &name, QLabel *graphic) const
{
    // The name is compared without regard to case, so NewHint's "light" matches. An unknown name
    // or a null label changes nothing, and the return value is 0 either way.
    if (graphic && name.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0)
        graphic->setPixmap(imgLight->pixmap());
    return 0;
}

void TAcctGuideMain::WizardCtrlFinishClick()
{
    // A failed check skips the saving, and either failure leaves the dialog open with its entries,
    // so the user can correct them and press Finish again.
    if (!CheckInput() || !SaveAccount())
        return;
    accept();
}

QString TAcctGuideMain::OpeningText(const QString &acctName)
{
    return QStringLiteral("新开户[") + acctName + QLatin1Char(']');
}

QString TAcctGuideMain::SaveFailedText()
{
    return QStringLiteral("账户保存失败，账户未建立！");
}

QWidget *TAcctGuideMain::AddPage(const QString &name)
{
    auto *page = new QWidget(NoteBook);
    page->setObjectName(name);
    NoteBook->addWidget(page);
    return page;
}

void TAcctGuideMain::BindNoteBook(int pageIndex)
{
    // The notebook already stands on the starting page when the bar is bound to it.
    NoteBook->setCurrentIndex(pageIndex);
    WizardCtrl->SetNoteBook(NoteBook);
}

// --- Building pages --------------------------------------------------------------------------

QVBoxLayout *TAcctGuideMain::NewPageLayout(QWidget *page, int spacing)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget *TAcctGuideMain::NewFieldRow(QWidget *parent, std::initializer_list<QWidget *> controls, QWidget *stretched)
{
    auto *field = new QWidget(parent);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    // Null entries are skipped, so a caller can pass an optional control without testing it. The
    // stretched control takes the spare width; with none given, all have stretch 0.
    for (QWidget *control : controls)
        if (control)
            row->addWidget(control, control == stretched ? 1 : 0);
    return field;
}

QGroupBox *TAcctGuideMain::NewGroup(const QString &title, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    form->setContentsMargins(10, 8, 10, 8);
    return group;
}

QFormLayout *TAcctGuideMain::FormOf(QGroupBox *group)
{
    // Works on groups made by NewGroup, which installs a form layout. A group with another kind of
    // layout, or with none, gives null.
    return qobject_cast<QFormLayout *>(group->layout());
}

QLineEdit *TAcctGuideMain::NewTextEdit(const QString &name, int capBytes, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The cap counts bytes, not characters, so it is not the same as the edit's own maxLength.
    LimitTextBytes(*edit, capBytes);
    edit->setFixedHeight(21);
    return edit;
}

TLBDropDownList *TAcctGuideMain::NewPickList(const QString &name, QWidget *parent)
{
    auto *list = new TLBDropDownList(parent);
    list->setObjectName(name);
    list->setFixedHeight(21);
    return list;
}

TLBDatetimePicker *TAcctGuideMain::NewDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new TLBDatetimePicker(parent);
    edit->setObjectName(name);
    edit->setFixedHeight(21);
    return edit;
}

TLBCalcuEdit *TAcctGuideMain::NewAmountEdit(const QString &name, QWidget *parent)
{
    auto *edit = new TLBCalcuEdit(parent);
    edit->setObjectName(name);
    edit->Decimals = 2;
    edit->setFixedHeight(21);
    edit->SetDisplayFormat(AmountDisplayFormat);
    // Starts at a zero amount, which SaveOpeningAdjust treats as no opening balance.
    edit->SetValue(Currency());
    return edit;
}

QWidget *TAcctGuideMain::NewHint(const QString &text, QWidget *parent, const QString &imageName)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *image = new QLabel(row);
    if (!imageName.isEmpty())
        image->setObjectName(imageName);
    image->setFixedSize(16, 16);
    GetImage(QStringLiteral("light"), image);
    // A quoted term ("“<无>”") is never broken across lines: word joiners hold its characters together.
    QString shown = text;
    // Matches from an opening quote to the nearest closing one, so two quoted terms in a hint are
    // handled separately.
    const QRegularExpression quoted(QStringLiteral("“[^”]*”"));
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch term = it.next();
        QStringList characters;
        for (const QChar c : term.captured())
            characters.append(QString(c));
        // The search runs over text while the replacement changes shown, so match positions are
        // not upset. “<无>” has five characters and gets four joiners. A term that occurs twice is
        // replaced in both places the first time; the second pass no longer finds it in plain
        // form, so joiners are not doubled.
        shown.replace(term.captured(), characters.join(QChar(0x2060)));
    }
    auto *label = new QLabel(row);
    // Hints may contain angle brackets such as <无>, which must appear as written and not be taken
    // for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    label->setAccessibleName(text); // the hint as written, without the joiners
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(image, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

TBasicFields TAcctGuideMain::AddBasicFields(QFormLayout *form, const QString &suffix)
{
    // The form must already be installed on a widget, as NewGroup does, because the new controls
    // take that widget as their parent. The suffix keeps object names distinct when several pages
    // have these fields: "2" gives edtAcctName2.
    QWidget *parent = form->parentWidget();
    TBasicFields fields;
    fields.Name = NewTextEdit(QStringLiteral("edtAcctName") + suffix, TStdAcct::NameCap, parent);
    fields.Name->setToolTip(QStringLiteral("账户名称，必填项目"));
    fields.Description = NewTextEdit(QStringLiteral("edtDescription") + suffix, TStdAcct::DescriptionCap, parent);
    fields.Owner = NewPickList(QStringLiteral("edtOwner") + suffix, parent);
    fields.Owner->AllowNone = true;
    fields.Currency = NewPickList(QStringLiteral("edtCurrType") + suffix, parent);
    form->addRow(QStringLiteral("账户名称"), fields.Name);
    form->addRow(QStringLiteral("说明"), fields.Description);
    // Every page of every wizard: the owner, then the currency.
    form->addRow(QStringLiteral("所有人"), fields.Owner);
    form->addRow(QStringLiteral("币种"), fields.Currency);
    return fields;
}

// --- Pick lists --------------------------------------------------------------------------------

void TAcctGuideMain::FillOwners(TLBDropDownList &list)
{
    // Set here as well as in AddBasicFields, since a list that comes straight from NewPickList
    // does not have it yet.
    list.AllowNone = true;
    FillPersonDropDown(1, list);
    list.InsertNoneItem();
}

void TAcctGuideMain::FillCurrencies(TLBDropDownList &list)
{
    FillCurrencyDropDown(list);
    // Preselects the base currency. Without settings the list stays as the fill left it.
    if (TBusiSetting *setting = BusiSetting())
        list.SetKey(setting->GetBaseCurrency());
}

void TAcctGuideMain::FillBanks(TLBDropDownList &list)
{
    list.AllowNone = true;
    FillPersonDropDown(4, list);
    list.InsertNoneItem();
}

void TAcctGuideMain::ShowBasicFields(const TBasicFields &fields, const TStdAcct &acct)
{
    fields.Name->setText(acct.Name);
    fields.Description->setText(acct.Description);
    fields.Owner->SetKey(acct.Owner);
    const TBusiSetting *setting = BusiSetting();
    // A base currency above 0 takes precedence over the account's own; with no settings, or a base
    // of 0, the account's currency is shown.
    fields.Currency->SetKey(setting && setting->GetBaseCurrency() > 0 ? setting->GetBaseCurrency() : acct.CurrType);
}

void TAcctGuideMain::CopyBasicFields(const TBasicFields &from, const TBasicFields &to)
{
    to.Name->setText(from.Name->text());
    to.Description->setText(from.Description->text());
    // Owner and currency are carried over as keys, not as item positions or shown texts.
    to.Owner->SetKey(from.Owner->Key());
    to.Currency->SetKey(from.Currency->Key());
}

void TAcctGuideMain::TakeBasicFields(const TBasicFields &fields, TStdAcct &acct)
{
    // The texts are handed over as typed. CheckNameAndCurrency is the place that tests the name in
    // its trimmed and cut form.
    acct.Name = fields.Name->text();
    acct.Description = fields.Description->text();
    acct.CurrType = fields.Currency->Key();
    acct.Owner = fields.Owner->Key();
}

void TAcctGuideMain::ConnectAddNew(const QString &kind, const QList<TLBDropDownList *> &lists,
                                   const std::function<void(TLBDropDownList &)> &refill)
{
    for (TLBDropDownList *list : lists) {
        // The handler runs long after this method has returned, so it captures the list pointers,
        // kind and refill by value. A reference to the parameters would dangle by then.
        list->OnAddNew = [kind, lists, refill, list](QObject *, int &newId, bool &displayNewText) {
            displayNewText = false;
            TMainCtrl *ctrl = MainCtrl();
            int id = 0;
            // When nothing was added, newId and the lists stay untouched, so the current choice
            // remains.
            if (!ctrl || !ctrl->AddNewToDropDown(kind, id, *list) || id <= 0)
                return;
            // All the lists share the same kind of entry, so each is refilled before the new id is
            // selected in it. The new entry is therefore chosen on the other pages too, not just
            // in the list that was clicked.
            for (TLBDropDownList *each : lists) {
                refill(*each);
                each->SetKey(id);
            }
            newId = id;
        };
    }
}

// --- Checks and saving -------------------------------------------------------------------------

bool TAcctGuideMain::Refuse(const QString &text, QWidget *focus)
{
    ShowMsgBox(text, QString(), MB_OK | MB_ICONWARNING);
    // The focus moves after the message, so the user lands in the field at fault. Null is allowed
    // for failures that belong to no single field.
    if (focus)
        focus->setFocus();
    return false;
}

bool TAcctGuideMain::CheckAmountTexts(const QList<QLineEdit *> &edits)
{
    // Works on the raw text and stops at the first problem, which puts the focus in that edit.
    for (QLineEdit *edit : edits)
        if (const QString problem = AmountCheck::TextProblem(edit->text()); !problem.isEmpty())
            return Refuse(problem, edit);
    return true;
}

bool TAcctGuideMain::CheckOpenDate(TLBDatetimePicker &date)
{
    // Refuse returns false, so the expression warns and yields the failed result in one go.
    return date.date().isValid() || Refuse(QStringLiteral("请选择开户日期"), &date);
}

bool TAcctGuideMain::CheckNameAndCurrency(QLineEdit &name, TLBDropDownList &currency, TStdAcct &acct,
                                          const TNameCheckTexts &texts)
{
    // The name as the account will store it: trimmed and cut to its width.
    const QString stored = CopyDBCS(name.text().trimmed(), 1, TStdAcct::NameCap);
    // A name of blanks counts as empty, because the trimming comes first.
    if (stored.isEmpty())
        return Refuse(texts.Empty, &name);
    // The cut form is compared, so a name that differs from an existing one only beyond the width
    // still counts as a duplicate.
    if (acct.NameExists(stored))
        return Refuse(texts.Duplicate, &name);
    if (currency.Key() <= 0)
        return Refuse(texts.NoCurrency, &currency);
    return true;
}

bool TAcctGuideMain::SaveNewAccount(TStdAcct &acct, const std::function<bool(const TStdAcct &)> &alongside)
{
    // Remembered because Save may give the account an id before a later step fails. Putting it
    // back lets another Finish start from the same state.
    const int storedId = acct.ID;
    bool saved = false;
    try {
        WriteScope scope;
        // The order matters: the account is stored first, so that alongside can refer to its id,
        // and the commit comes last. The first false skips the rest, and the scope then ends
        // without a commit, so no account remains without its accompanying records.
        saved = acct.Save() && (!alongside || alongside(acct)) && scope.commit();
    } catch (const std::exception &e) {
        // The exception is logged and becomes an ordinary failure here, so it does not escape into
        // Qt's event handling.
        TErrProcess::WriteException(&e, QStringLiteral("TAcctGuideMain.SaveAccount"));
        saved = false;
    }
    if (!saved) {
        acct.ID = storedId; // rolled back: the account is not stored
        Refuse(SaveFailedText(), nullptr);
        return false;
    }
    // Set after the commit has succeeded, so Execute cannot return the id of an account that was
    // not stored.
    m_result = acct.ID;
    return true;
}

bool TAcctGuideMain::SaveOpeningAdjust(const TStdAcct &acct, Currency balance, const QDate &date, int owner)
{
    // A zero balance needs no adjustment record and counts as success; a false here would undo the
    // account as well.
    if (balance.isZero())
        return true;
    TCashAdjust adjust;
    // Needs the id of a stored account, so this must run after the account's Save, as it does
    // inside SaveNewAccount.
    adjust.SetAcct(acct.ID);
    adjust.SetDirection(1);
    adjust.SetAmount(balance);
    adjust.TransDate = DateToDateTime(date);
    adjust.ObjectID = acct.CurrType;
    adjust.PersonID = owner;
    adjust.Description = OpeningText(acct.Name);
    return adjust.Save();
}

bool TAcctGuideMain::SaveWithOpening(TStdAcct &acct, const TLBCalcuEdit &balance, const TLBDatetimePicker &date)
{
    const Currency amount = balance.Value();
    const QDate day = date.date();
    // The opening adjustment joins the account's write scope, so both are stored or neither is.
    // Capturing by reference is enough, because SaveNewAccount calls the function before it
    // returns.
    return SaveNewAccount(acct, [&](const TStdAcct &saved) { return SaveOpeningAdjust(saved, amount, day, saved.Owner); });
}
