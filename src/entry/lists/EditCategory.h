#pragma once
// The editor of one income or expense category ("收支类目"): its name, description, the fixed flag,
// and whether it is a top category of income or expense or a subcategory of a top user category.

#include <memory>

#include "shell/DialogFormUnt.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCategory;
class TDicList;
class TLBDropDownList;

class TEditCategoryFm final : public TDialogForm
{
    Q_OBJECT
public:
    explicit TEditCategoryFm(QWidget *parent = nullptr);
    ~TEditCategoryFm() override;

    // Prepares the editor: a new category for id <= 0, else the stored one.
    void Prepare(int id);
    // "确定": the checks (a failure warns and keeps the editor open), then the save; the editor
    // closes after a save, whether it worked or not.
    void BtnOkClick();
    // The saved category's id; 0 unless a save succeeded.
    int Tag() const { return m_tag; }

    QLineEdit *RzEditName;
    QLineEdit *RzEditDesc;
    QGroupBox *GroupType;
    QRadioButton *RdIncome;
    QRadioButton *RdExpense;
    QRadioButton *RdChild;
    TLBDropDownList *SelCategory;
    QCheckBox *ChkMandatory;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPushButton *BtnHelp;

private:
    bool CheckInput();
    void ParentChosen();

    std::unique_ptr<TCategory> m_category;
    std::unique_ptr<TDicList> m_parents;
    int m_tag = 0;
};

// The category editor, modal: the saved category's id, 0 when nothing was saved. Id <= 0 opens it for
// a new category.
int ShowCategoryDialog(int id);
