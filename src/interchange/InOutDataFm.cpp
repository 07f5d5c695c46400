/*
 * Builds the widgets shared by the export and import dialogs and carries a run from the OK click
 * to its closing message. The constructor makes the file edit and the progress bar, and
 * CreateOptionBoxes fills m_boxes in step with OptionBoxes, so a box and its bit share an index.
 * Locked wraps the run; meanwhile progress messages arrive through event and move the bar. Finish
 * turns the result into a message and closes the dialog.
 */
#include "interchange/InOutDataFm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "shell/FileChooser.h"
#include "store/Clock.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/platform/Folders.h"
#include "store/platform/WindowMessage.h"

// The row order also sets the grid order. Moving a row moves its box but keeps its bit, since
// lookups pair the two lists by index.
const TInOutDataFm::OptionBoxSpec TInOutDataFm::OptionBoxes[14] = {
    {"chkAcctInfo", "账户信息", TInOut::AcctInfo},     {"chkTransInfo", "交易信息", TInOut::TransInfo},
    {"chkPersons", "人员机构", TInOut::Person},        {"chkCurrency", "货币信息", TInOut::CurrencyBit},
    {"chkExchangePrice", "货币兑换率", TInOut::ExchangePrice}, {"chkCategory", "收支类目", TInOut::Category},
    {"chkBudget", "收支预算", TInOut::Budget},         {"chkPlanDiary", "计划日记", TInOut::PlanDiary},
    {"chkPrac", "物品信息", TInOut::Prac},             {"chkSecurity", "证券列表", TInOut::Security},
    {"chkFund", "基金列表", TInOut::Fund},             {"chkDebt", "债券列表", TInOut::Debt},
    {"chkTransFee", "交易费率", TInOut::TransFee},     {"chkRemindSet", "提醒设置", TInOut::RemindSet},
};

TInOutDataFm::TInOutDataFm(QWidget *parent)
    : TOkCancelDialogFm(parent)
{
    edName = new QLineEdit(ClientArea);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMinimumWidth(280);
    P = new QProgressBar(this);
    P->setObjectName(QStringLiteral("P"));
    P->setTextVisible(false);
    P->setMaximumHeight(14);
    P->hide();
    // The lambda calls the virtual BtnOkClick at click time, so the derived dialog's override
    // runs.
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
}

void TInOutDataFm::CreateOptionBoxes(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(24);
    int shown = 0;
    for (const OptionBoxSpec &spec : OptionBoxes) {
        // The hidden box gets no grid cell but still joins m_boxes; leaving it out would shift the
        // index of each later box against OptionBoxes.
        const bool hidden = spec.Bit == TInOut::ExchangePrice;
        auto *box = new QCheckBox(QString::fromUtf8(spec.Caption), hidden ? static_cast<QWidget *>(this) : page);
        box->setObjectName(QLatin1String(spec.Name));
        if (hidden) {
            box->hide();
            chkExchangePrice = box;
        } else {
            // Fills column by column, seven rows each: shown 6 lands in row 6, column 0, and shown
            // 7 in row 0, column 1.
            grid->addWidget(box, shown % 7, shown / 7);
            ++shown;
        }
        m_boxes << box;
    }
    // Relies on AcctInfo being the first row of OptionBoxes.
    chkAcctInfo = m_boxes.first();
    // Row 7 stays empty and takes the spare height, which keeps the boxes together at the top.
    grid->setRowStretch(7, 1);
}

QCheckBox *TInOutDataFm::OptionBox(TInOut::Option bit) const
{
    // Before CreateOptionBoxes has run, m_boxes is empty and the answer is nullptr.
    for (int i = 0; i < m_boxes.size(); ++i)
        if (OptionBoxes[i].Bit == bit)
            return m_boxes[i];
    return nullptr;
}

uint16_t TInOutDataFm::CheckedOptions() const
{
    uint16_t options = 0;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            options |= OptionBoxes[i].Bit;
    return options;
}

void TInOutDataFm::ShowOptions(uint16_t options)
{
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(options & OptionBoxes[i].Bit);
}

bool TInOutDataFm::AnyShownOptionChecked() const
{
    // The hidden box is skipped, so its stored bit alone does not count as a choice by the user.
    for (const QCheckBox *box : m_boxes)
        if (box != chkExchangePrice && box->isChecked())
            return true;
    return false;
}

void TInOutDataFm::SetRunControlsEnabled(bool enabled)
{
    for (QWidget *control : m_runControls)
        control->setEnabled(enabled);
    for (QCheckBox *box : m_boxes)
        if (box != chkExchangePrice)
            box->setEnabled(enabled);
}

bool TInOutDataFm::Refuse(QWidget *control, const QString &text)
{
    ShowMsgBox(text, QString(), MB_OK | MB_ICONWARNING);
    control->setFocus();
    return false;
}

bool TInOutDataFm::RefuseName(const QString &text)
{
    edName->selectAll();
    return Refuse(edName, text);
}

void TInOutDataFm::BrowseFile(bool save)
{
    TFileChoice choice;
    choice.Filter = QStringLiteral("XML文件(*.xml)|*.xml");
    choice.InitialDir = edName->text().trimmed();
    choice.DefaultExt = save ? QStringLiteral("xml") : QString();
    choice.Save = save;
    const QString file = ChooseFile(this, choice);
    // An empty answer leaves the name in the edit as it was.
    if (!file.isEmpty())
        edName->setText(file);
}

QString TInOutDataFm::DefaultFileName(const QString &extension)
{
    return PathJoin(Settings().GetDataPath(), DateToChineseText(Clock::todayValue()) + extension);
}

int TInOutDataFm::Locked(const std::function<int()> &action)
{
    SetRunControlsEnabled(false);
    P->setValue(0);
    P->show();
    // Paints the locked state now, because the action starts before control returns to the event
    // loop.
    repaint();
    // The destructor runs after the action's result is taken, and also when an exception unwinds
    // through here.
    struct Restore {
        TInOutDataFm *form;
        ~Restore()
        {
            // Enabling comes before the focus calls, as Qt gives no focus to a disabled widget.
            form->SetRunControlsEnabled(true);
            form->edName->setFocus();
            form->BtnOk->setFocus();
            form->P->hide();
        }
    } restore{this};
    return action();
}

void TInOutDataFm::Finish(int result, const QString &failure, const QString &errorId, const QString &success)
{
    // Zero and positive results both count as success.
    if (result < 0) {
        ShowErrorMsg(failure, errorId);
        reject();
        return;
    }
    ShowMsgBox(success, QString(), MB_OK | MB_ICONWARNING);
    accept();
}

bool TInOutDataFm::event(QEvent *event)
{
    if (TMessageEvent *message = TMessageEvent::Of(event)) {
        if (message->Msg == CM_PROGRESSTOTAL) {
            // A total of zero or less leaves the bar's range and value alone, but the message is
            // still answered.
            if (message->WParam > 0) {
                P->setMaximum(int(message->WParam));
                P->setValue(0);
            }
            message->Result = 1;
            return true;
        }
        if (message->Msg == CM_PROGRESSSTEP) {
            // Steps beyond the total hold the bar at its end: with a total of 3, a fourth step
            // stays at 3.
            P->setValue(qMin(P->value() + 1, P->maximum()));
            message->Result = 1;
            return true;
        }
    }
    return TOkCancelDialogFm::event(event);
}
