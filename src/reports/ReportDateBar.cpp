/*
 * Keeps a date section box and two date pickers in step with a report's options, and saves each
 * change the user makes. Choosing a section fills both dates, while editing a date moves the
 * section to index 11, the entry that leaves the dates as picked. m_silent tells dates set by code
 * from dates set by the user. The functions at the end set default scopes and bind check boxes to
 * single options under the same saving rule.
 */
#include "reports/ReportDateBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "controls/fqDatetimePicker.h"
#include "reports/ReportForm.h"

// The options are held by reference and must outlive the bar.
TReportDateBar::TReportDateBar(TReportSet &options, QWidget *parent) : QWidget(parent), m_options(options)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CbDateSect = new QComboBox(this);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    CbDateSect->addItems(DateSectionNames());
    layout->addWidget(CbDateSect);
    const auto picker = [&](const char *name, const QString &label) {
        layout->addWidget(new QLabel(label, this));
        auto *edit = new TLBDatetimePicker(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(112);
        layout->addWidget(edit);
        return edit;
    };
    edBeginDate = picker("edBeginDate", QStringLiteral("开始"));
    edEndDate = picker("edEndDate", QStringLiteral("结束"));
    LoadFromOptions();
    // activated() comes only from a user's choice, so the setCurrentIndex() calls in this class do
    // not run CbDateSectChange again.
    connect(CbDateSect, qOverload<int>(&QComboBox::activated), this, [this] { CbDateSectChange(); });
    connect(edBeginDate, &QDateEdit::dateChanged, this, [this] { edBeginDateChange(); });
    connect(edEndDate, &QDateEdit::dateChanged, this, [this] { edEndDateChange(); });
}

void TReportDateBar::LoadFromOptions()
{
    // Setting a picker emits dateChanged; unsilenced, PickerChanged would switch the section to 11
    // and save while the options are only being shown.
    m_silent = true;
    edBeginDate->SetDate(m_options.BeginDate);
    edEndDate->SetDate(m_options.EndDate);
    // A negative index shows the first entry; the option itself keeps its value.
    CbDateSect->setCurrentIndex(std::max(0, m_options.DateSectIndex));
    m_silent = false;
}

namespace {

// Saved once the page has loaded them from the book's options file.
void saveOptions(TReportSet &options)
{
    if (!options.Section.isEmpty() && !options.GetIniFile().FileName.isEmpty())
        options.SaveToIni();
}

} // namespace

void TReportDateBar::Save()
{
    saveOptions(m_options);
}

void TReportDateBar::CbDateSectChange()
{
    const int index = CbDateSect->currentIndex();
    if (index != 11) {
        QDate begin = m_options.BeginDate, end = m_options.EndDate;
        GetDateSectionRange(index, begin, end);
        // Otherwise the first SetDate would already mark the range as hand-picked and save it with
        // only one new date.
        m_silent = true;
        edBeginDate->SetDate(begin);
        edEndDate->SetDate(end);
        m_silent = false;
    }
    m_options.DateSectIndex = index;
    m_options.BeginDate = edBeginDate->date();
    m_options.EndDate = edEndDate->date();
    Save();
}

// date refers to the option's own field, so assigning it updates m_options before the save.
void TReportDateBar::PickerChanged(TLBDatetimePicker *picker, QDate &date)
{
    if (m_silent)
        return;
    date = picker->date();
    m_options.DateSectIndex = 11;
    CbDateSect->setCurrentIndex(11);
    Save();
}

void TReportDateBar::edBeginDateChange()
{
    PickerChanged(edBeginDate, m_options.BeginDate);
}

void TReportDateBar::edEndDateChange()
{
    PickerChanged(edEndDate, m_options.EndDate);
}

void SetDefaultScopes(TReportSet &options, const QString &acctKinds)
{
    options.AcctTypeSetStr = acctKinds;
    options.AcctTypeSet = 0;
    // Each kind sets the bit of its number: "1,3" gives 2 + 8 = 10. An empty list still yields one
    // empty part, which reads as 0 and sets bit 0.
    for (const QString &kind : acctKinds.split(QLatin1Char(',')))
        options.AcctTypeSet |= 1u << kind.toInt();
    options.AcctSetString.clear();
    options.CategorySetStr.clear();
    options.ObjSetStr.clear();
    options.SecuTypeStr.clear();
    options.MaxSum = options.MinSum = 0;
    options.ObjectKind = 1;
    options.DateOrderAscending = true;
    options.SumOrderAscending = false;
}

QCheckBox *QuickOptionBox(QWidget *parent, const char *name, const QString &text, TReportSet &options, bool TReportSet::*option)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(options.*option);
    // clicked() is not emitted by setChecked(), so only the user's clicks save. The options are
    // captured by reference and must outlive the box.
    QObject::connect(box, &QCheckBox::clicked, box, [box, &options, option] {
        options.*option = box->isChecked();
        saveOptions(options);
    });
    return box;
}

void ShowQuickOption(QCheckBox *box, bool value)
{
    // The earlier blocking state is put back, so a caller that had already blocked the box keeps
    // it blocked.
    const bool blocked = box->blockSignals(true);
    box->setChecked(value);
    box->blockSignals(blocked);
}
