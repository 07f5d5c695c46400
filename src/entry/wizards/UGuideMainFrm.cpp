/*
 * Lets the user pick an account kind and one of two ways to go on, and leaves the result in m_kind
 * and m_mode for the caller. Radio buttons carry their kind as a tag; a click copies the tag to
 * m_kind, while SetKind goes the other way, from a preset kind to the button. The two wizard
 * buttons set the mode and accept the dialog. No account is created here.
 */
#include "entry/wizards/UGuideMainFrm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "entry/EntryWidgets.h"
#include "controls/ControlUtils.h"
#include "controls/WizardCtrl.h"

namespace {

// The kinds of the page "Cash", each with the text that describes it (the cheque account and the
// groups are hidden there).
struct KindRow {
    const char16_t *Caption;
    int Kind;
    const char16_t *Description;
};

// Kind is the number handed to the caller, not a position: the fourth row has kind 5, since 4
// belongs to a button made separately.
const KindRow CashPageKinds[] = {
    {u"现金", 1, u"现金账户用于处理您的现金收入、消费等活动，帮助您管理和随时掌握您的现金余额及收支状况。"},
    {u"活期", 2, u"活期存款账户是用于不确定存期，储户随时可以存取款、存期金额不限的一种储蓄方式。"},
    {u"信用卡", 3, u"信用卡账户可提供银行信用，具有支付功能，又具有消费信贷功能；允许先行透支使用，然后再补款，或分期付款。"},
    {u"定期", 5, u"定期是约定存期，到期一次支取本息的一种储蓄方式，包括了整存整取、零存整取、定活两便等几种方式。"},
};

} // namespace

// NoteEntry takes pnDescribe as its parent, so pnDescribe has to stay declared before it in the
// class: members are initialised in the order of declaration.
TGuideMainFrm::TGuideMainFrm(QWidget *parent)
    : TGuideDlg(parent)
    , RzPanelCaption(new QLabel(QStringLiteral("选择您所要开设账户的类型"), ClientArea))
    , pnDescribe(new QFrame(ClientArea))
    , NoteEntry(new QStackedWidget(pnDescribe))
{
    setWindowTitle(QStringLiteral("新建账户"));
    RzPanelCaption->setObjectName(QStringLiteral("RzPanelCaption"));
    RzPanelCaption->setFont(ProgramFont(true));
    RzPanelCaption->setFixedHeight(40);
    RzPanelCaption->setContentsMargins(16, 0, 0, 0);
    pnDescribe->setObjectName(QStringLiteral("pnDescribe"));
    NoteEntry->setObjectName(QStringLiteral("NoteEntry"));

    // Only the page "Cash" is ever opened; the others of the program are never shown.
    auto *cash = new QWidget(NoteEntry);
    cash->setObjectName(QStringLiteral("Cash"));
    NoteEntry->addWidget(cash);
    auto *grid = new QGridLayout(cash);
    grid->setContentsMargins(24, 14, 24, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const KindRow &k : CashPageKinds) {
        QRadioButton *button = AddKind(cash, QString::fromUtf16(k.Caption), k.Kind);
        // Matches the initial m_kind of 1, so the selection shown and the value returned agree
        // even when the user clicks nothing.
        button->setChecked(k.Kind == 1);
        auto *text = new QLabel(QString::fromUtf16(k.Description), cash);
        text->setWordWrap(true);
        grid->addWidget(button, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1);
        ++row;
    }
    // Hidden and outside the grid, but still children of the page, so SetKind can find and check
    // them. With 4 preset, no visible button is selected, because radio buttons of one parent
    // exclude each other.
    AddKind(cash, QStringLiteral("个人支票"), 4)->hide();
    AddKind(cash, QStringLiteral("账户组和多户卡"), -1)->hide();
    // After four kinds row is 4, an empty row that takes up the spare height and keeps the kinds
    // at the top.
    grid->setRowStretch(row, 1);

    auto *describe = new QVBoxLayout(pnDescribe);
    describe->setContentsMargins(0, 0, 0, 0);
    describe->addWidget(NoteEntry);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RzPanelCaption);
    layout->addWidget(pnDescribe, 1);

    // No notebook: both buttons are enabled and go straight to their events.
    WizardCtrl->SetCaptionOfBack(QStringLiteral("快速建立"));
    WizardCtrl->SetCaptionOfNext(QStringLiteral("轻松入门"));
    WizardCtrl->SetCaptionOfFinish(QStringLiteral("轻松入门"));
    WizardCtrl->OnBackClick = [this](TWizardCtrl *, bool &) { WizardCtrlBackClick(); };
    WizardCtrl->OnFinishClick = [this](TWizardCtrl *) { WizardCtrlFinishClick(); };
    setFixedSize(480, 330);
}

QRadioButton *TGuideMainFrm::AddKind(QWidget *page, const QString &caption, int kind)
{
    auto *button = new QRadioButton(caption, page);
    SetTag(button, kind);
    connect(button, &QRadioButton::clicked, this, [this, button] { rbCashClick(button); });
    return button;
}

// setChecked does not emit clicked, so m_kind is set here directly. A kind without a button is
// still stored, and the selection then stays as it was.
void TGuideMainFrm::SetKind(int kind)
{
    m_kind = kind;
    for (QRadioButton *button : NoteEntry->currentWidget()->findChildren<QRadioButton *>())
        if (Tag(button) == kind)
            button->setChecked(true);
}

void TGuideMainFrm::rbCashClick(QRadioButton *button)
{
    m_kind = Tag(button);
}

// The mode is set before accept(), so it is ready as soon as the caller regains control.
void TGuideMainFrm::WizardCtrlBackClick()
{
    m_mode = 1;
    accept();
}

void TGuideMainFrm::WizardCtrlFinishClick()
{
    m_mode = 0;
    accept();
}

void TGuideMainFrm::ApplyColorScheme()
{
    TGuideDlg::ApplyColorScheme();
    ColourPanel(*RzPanelCaption, scDialogHeader);
    ColourPanel(*pnDescribe, scDialogPanel);
}
