#pragma once
// The options dialog of the report pages ("报表定制"): date range, title, grouping, listing switches,
// the account, category, currency and person scopes of one page's options, and the six report text
// styles that every page shares. The capability flags of the options decide which controls are
// usable. The dialog works on the page's options: a scope it never showed stays as it was, and
// nothing reaches the options before "确定".

#include <QDate>
#include <functional>

#include "model/ReportSet.h"
#include "shell/DialogFormUnt.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TLBDatetimePicker;

class TReportOptionDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    TReportOptionDlgFm(TReportSet &options, QWidget *parent = nullptr);

    TReportSet &Options;

    // The showing steps: controls from the options and capability flags. Runs once.
    void FormShow();
    // Whether both dates show a date; otherwise the first that does not is refused, on its page.
    bool DatesShown();
    void btnOkClick();

    // A tree's scope text: "" when every leaf is checked, "0" when none, else the checked ids.
    static QString ReadTreeIds(QTreeWidget *tree);
    // Checks the rows of a scope text (empty: all).
    static void CheckTreeByIds(QTreeWidget *tree, const QString &ids);
    // Checks the account tree's first-level rows (with theirs) whose kind is in a comma list.
    static void CheckTreeByKinds(QTreeWidget *tree, const QString &kinds);
    // The account kinds text after OK: the checked kinds missing from a non-empty text appended.
    static QString MergeKinds(const QString &kinds, QTreeWidget *tree);
    // Toggles a row (its rows below take its state), as a click does.
    static void ToggleRow(QTreeWidgetItem *item);

    QTabWidget *PageControl1;
    QWidget *TabDisplay, *TabSheet1, *TabAcct, *TabCategory, *TabOther, *PreTab;
    QLineEdit *EdTitle;
    QComboBox *CbDateSect;
    TLBDatetimePicker *edBeginDate, *edEndDate;
    QWidget *Datep;
    QSpinBox *SpinEdit1;
    QGroupBox *GroupBox3, *RadBoxDateGroupKind, *GBOrderBySum;
    QRadioButton *RbMonth, *RbQuarter, *RbYear;
    QCheckBox *CkAcct, *CkCategory, *CkPerson, *CkTransObj, *CheListChild, *chkListDetail;
    QCheckBox *CKOrderByDate, *CKOrderBySum;
    QRadioButton *RBDateA, *RBDateD, *RBSumA, *RBSumD;
    QTreeWidget *AcctCHtree, *CategoryCHTree, *OBJCHTree, *PersonCHTree;
    QPushButton *btnOk, *btnCancel, *RzBthelp, *RzBitBtn1;

    // One style row of "版面设置".
    struct StyleRow {
        QPushButton *Back = nullptr, *Font = nullptr;
        QCheckBox *Bold = nullptr;
        TReportFontEX Value;
        std::vector<QLabel *> Samples;
    };
    StyleRow Styles[6];

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *BuildDisplayPage();
    QWidget *BuildStylePage();
    QWidget *BuildTreePage(QTreeWidget *&tree, const char *name, const char *allName, const char *noneName);
    void PageChanged(int index);
    void FillAccounts();
    void FillCategories();
    void FillObjects();
    void FillPersons();
    void SetSectionPickers(int index);
    void LoadStyles();
    void PaintSample(int row);
    void PickColor(int row, bool back);

    bool m_shown = false;
    bool m_silent = false;
    bool m_filled[4] = {false, false, false, false}; // accounts, categories, objects, persons
    bool m_acctByIds = false; // the account scope was given by ids when the tree was filled
};

// Shows the dialog modally for a page's options; 1 after "确定".
int ShowReportOptions(TReportSet &options);
// Tests drive the dialog in place of its modal loop: the runner answers the result. An empty
// runner brings the modal loop back.
void SetReportOptionsRunner(std::function<int(TReportOptionDlgFm &dialog)> runner);
