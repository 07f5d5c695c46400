#pragma once
// "数据导出": writes the open book's data, the sections the user ticks, as an interchange document.
// The basic page takes the file, what an import of the file does with the period's transactions,
// the account and the period; the options page the sections. The sections chosen are kept in the
// settings ini under "TExportDataFm" after an export that did not fail.

#include "interchange/InOutDataFm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class TExport;
class TLBDatetimePicker;

class TExportDataFm : public TInOutDataFm
{
    Q_OBJECT
public:
    explicit TExportDataFm(QWidget *parent = nullptr);

    QTabWidget *RzPageControl1;
    QWidget *TabSheet1;
    QWidget *tbsOptions;
    QPushButton *btnBrowser;
    QComboBox *cbAddTransType;
    QComboBox *cbAccount;
    TLBDatetimePicker *dpkBeginDate;
    TLBDatetimePicker *dpkEndDate;
    QCheckBox *chkUpdateAcctBala;

    void BtnOkClick() override;
    void btnBrowserClick() { BrowseFile(true); }
    bool CheckExportInput();
    // 0 written; −1 the user stays in the dialog (no file could be made, or no overwrite); −2 failed.
    int RunExport();
    // The exporter set from the dialog: its section, the sections ticked, the import mode and the
    // balance setting of the file, the account and the period.
    void PrepareExport(TExport &exporter) const;

private:
    void FormCreate();
    void FillAccounts();
};

// Shows the export dialog modally, owned by the window; its result.
int ExportData(QWidget *owner);
