#pragma once
// The quick options of a report page's tool panel: the date section with its two dates, and check
// boxes each bound to one option. Every change is written to the options and saved at once; the
// report follows on "刷新".

#include <QWidget>

#include "model/ReportSet.h"

class QCheckBox;
class QComboBox;
class TLBDatetimePicker;

class TReportDateBar : public QWidget
{
    Q_OBJECT
public:
    TReportDateBar(TReportSet &options, QWidget *parent = nullptr);

    // The options' section and dates into the controls, the change handlers detached meanwhile.
    void LoadFromOptions();

    void CbDateSectChange();
    void edBeginDateChange();
    void edEndDateChange();

    QComboBox *CbDateSect;
    TLBDatetimePicker *edBeginDate, *edEndDate;

private:
    void Save();
    void PickerChanged(TLBDatetimePicker *picker, QDate &date);

    TReportSet &m_options;
    bool m_silent = false;
};

// The defaults every report page starts from: the account kinds (a comma list, also as the kind
// set), no account, category, object or security scope, no amount bounds, currencies as the object
// kind, dates ascending and amounts descending.
void SetDefaultScopes(TReportSet &options, const QString &acctKinds);

// A check box of the quick options: its clicks write the option and save the options.
QCheckBox *QuickOptionBox(QWidget *parent, const char *name, const QString &text, TReportSet &options, bool TReportSet::*option);
// Puts an option's value into its box without a click.
void ShowQuickOption(QCheckBox *box, bool value);
