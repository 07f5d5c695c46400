/*
 * Edits one category in a modal dialog, working directly on the TCategory held in m_category.
 * Prepare loads that object, fills the fields and decides which choices of kind and parent are
 * open; BtnOkClick checks the input, copies the fields back and saves. m_parents supplies the rows
 * of the parent list and must stay alive while the list points to them. The result travels through
 * m_tag, which ShowCategoryDialog returns once the dialog has closed.
 */
#include "entry/lists/EditCategory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/LBDropDownList.h"
#include "entry/EntryWidgets.h"
#include "model/Category.h"
#include "model/DicList.h"
#include "store/BaseQuery.h"
#include "store/MessageBox.h"

TEditCategoryFm::TEditCategoryFm(QWidget *parent)
    : TDialogForm(parent), m_category(std::make_unique<TCategory>()), m_parents(std::make_unique<TDicList>())
{
    setWindowTitle(QStringLiteral("收支类目"));
    RzEditName = new QLineEdit(this);
    RzEditName->setObjectName(QStringLiteral("RzEditName"));
    LimitTextBytes(*RzEditName, TCategory::CNameCap);
    RzEditDesc = new QLineEdit(this);
    RzEditDesc->setObjectName(QStringLiteral("RzEditDesc"));
    LimitTextBytes(*RzEditDesc, TCategory::DescriptionCap);
    GroupType = new QGroupBox(QStringLiteral(" 类型 "), this);
    GroupType->setObjectName(QStringLiteral("GroupType"));
    RdIncome = new QRadioButton(QStringLiteral("收入"), GroupType);
    RdIncome->setObjectName(QStringLiteral("RdIncome"));
    RdIncome->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    RdExpense = new QRadioButton(QStringLiteral("支出"), GroupType);
    RdExpense->setObjectName(QStringLiteral("RdExpense"));
    RdExpense->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    RdChild = new QRadioButton(QStringLiteral("从属于一级类目"), GroupType);
    RdChild->setObjectName(QStringLiteral("RdChild"));
    RdChild->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Income, expense and subcategory are one exclusive choice, so BtnOkClick can test RdChild
    // first and RdExpense after it.
    auto *kinds = new QButtonGroup(this);
    for (QRadioButton *button : {RdIncome, RdExpense, RdChild})
        kinds->addButton(button);
    SelCategory = new TLBDropDownList(GroupType);
    SelCategory->setObjectName(QStringLiteral("SelCategory"));
    // Key() and SetKey work with the category's ID, while the user sees its CName.
    SelCategory->KeyField = QStringLiteral("ID");
    SelCategory->DispField = QStringLiteral("CName");
    ChkMandatory = new QCheckBox(QStringLiteral("固定收支"), this);
    ChkMandatory->setObjectName(QStringLiteral("ChkMandatory"));
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnHelp = new QPushButton(QStringLiteral("帮助"), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    for (QPushButton *button : {BtnOk, BtnCancel, BtnHelp}) {
        // Otherwise Qt could let Enter in a text field press one of these buttons and close the
        // dialog.
        button->setAutoDefault(false);
        button->setFixedSize(75, 25);
    }

    auto *group = new QGridLayout(GroupType);
    group->addWidget(RdIncome, 0, 0);
    group->addWidget(RdExpense, 0, 1);
    group->addWidget(RdChild, 1, 0);
    group->addWidget(SelCategory, 1, 1);
    group->setColumnStretch(1, 1);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(new QLabel(QStringLiteral("收支类别名称"), this), 0, 0);
    fields->addWidget(RzEditName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("说明"), this), 1, 0);
    fields->addWidget(RzEditDesc, 1, 1);
    fields->addWidget(GroupType, 2, 0, 1, 2);
    fields->addWidget(ChkMandatory, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Opening the pick list means choosing a parent; a chosen parent lends its fixed flag.
    SelCategory->OnDropDown = [this](QObject *) { RdChild->setChecked(true); };
    SelCategory->OnCloseUp = [this](QObject *) { ParentChosen(); };
    connect(BtnOk, &QPushButton::clicked, this, &TEditCategoryFm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    setFixedSize(400, 280);
}

TEditCategoryFm::~TEditCategoryFm()
{
    // Members are destroyed before the child widgets, so m_parents goes while SelCategory still
    // exists. Detaching the query here keeps the list from holding a dangling pointer.
    SelCategory->Dataset = nullptr;
}

void TEditCategoryFm::Prepare(int id)
{
    // Resets the result, so that a cancelled dialog reports 0.
    m_tag = 0;
    m_category->Clear();
    // A top category has ID1 0, so asking for the children of 0 yields the top categories, the
    // possible parents.
    m_parents->QueryChildCategories(0, id);
    SelCategory->Dataset = &m_parents->Query();
    SelCategory->LoadFromDataset();
    // With no parent to offer, the subcategory choice is closed; the code for a stored child may
    // open it again below.
    const bool parentsOffered = !SelCategory->Items.empty();
    RdChild->setEnabled(parentsOffered);
    SelCategory->setEnabled(parentsOffered);
    if (id <= 0) {
        setWindowTitle(QStringLiteral("新建收支类目"));
        // A new category starts as top-level income and skips the locks below, which concern
        // stored categories.
        RdIncome->setChecked(true);
        return;
    }
    setWindowTitle(QStringLiteral("修改收支类目"));
    if (!m_category->Load(id))
        return;
    RzEditName->setText(m_category->CName);
    RzEditDesc->setText(m_category->Description);
    ChkMandatory->setChecked(m_category->Mandatory);
    // ID1 0 marks a top category, whose CType 2 selects expense and any other value income. A
    // non-zero ID1 is the parent's id.
    if (m_category->ID1 == 0) {
        (m_category->CType == 2 ? RdExpense : RdIncome)->setChecked(true);
    } else {
        RdChild->setChecked(true);
        // A parent that is no longer offered (a system category) stays the choice it is.
        TCategory parent;
        // Suppose the parent is 12 and the query did not return it: IndexOfKey gives a negative
        // index, category 12 is loaded and added, and SetKey below can then find it.
        if (SelCategory->IndexOfKey(m_category->ID1) < 0 && parent.Load(m_category->ID1)) {
            SelCategory->AddItem(parent.CName, parent.ID);
            // Both may have been disabled above because the list was empty.
            RdChild->setEnabled(true);
            SelCategory->setEnabled(true);
        }
        SelCategory->SetKey(m_category->ID1);
    }
    // A category that has children may not become a child itself, which would add a third level.
    // This comes after the parent handling so that its lock has the last word.
    if (m_category->HasChildren()) {
        RdChild->setEnabled(false);
        SelCategory->setEnabled(false);
    }
    // BtnOkClick reads this enabled state to decide whether kind and parent are written, so
    // disabling the group for another reason would also stop them from being saved.
    GroupType->setEnabled(!m_category->IsSystem());
}

// Copies the parent's fixed flag into the check box, where the user can still change it. With no
// key or a failed load the box stays as it was.
void TEditCategoryFm::ParentChosen()
{
    TCategory parent;
    if (SelCategory->Key() > 0 && parent.Load(SelCategory->Key()))
        ChkMandatory->setChecked(parent.Mandatory);
}

bool TEditCategoryFm::CheckInput()
{
    // Returns false so that each check can warn, set the focus and leave CheckInput in one
    // statement.
    const auto warn = [](QWidget *field, const char16_t *text) {
        ShowMsgBox(QString::fromUtf16(text));
        field->setFocus();
        return false;
    };
    const QString name = RzEditName->text().trimmed();
    if (name.isEmpty())
        return warn(RzEditName, u"请输入收支类目名称！");
    // Asked of m_category itself, which carries the id of the loaded record and does not yet hold
    // the new name.
    if (m_category->NameExists(name))
        return warn(RzEditName, u"已有相同名称的收支类目存在，请重新输入收支类目名称！");
    if (RdChild->isChecked() && SelCategory->Key() <= 0)
        return warn(SelCategory, u"请选择所从属的一级类目！");
    return true;
}

void TEditCategoryFm::BtnOkClick()
{
    if (!CheckInput())
        return;
    // Values the dialog does not show keep what Prepare loaded, because the same object is saved.
    TCategory &category = *m_category;
    category.CName = RzEditName->text().trimmed();
    category.Description = RzEditDesc->text();
    category.Mandatory = ChkMandatory->isChecked();
    // A system category keeps its place and kind (the group is locked for it).
    if (GroupType->isEnabled()) {
        const bool child = RdChild->isChecked();
        // Expense as a top category gives ID1 0 and CType 2; a child of category 12 gives ID1 12
        // and leaves CType untouched here.
        category.ID1 = child ? SelCategory->Key() : 0;
        if (!child)
            category.CType = RdExpense->isChecked() ? 2 : 1;
    }
    if (category.Save())
        m_tag = category.ID;
    // m_tag has been 0 since Prepare, so it is positive only if this save succeeded.
    done(m_tag > 0 ? Accepted : Rejected);
}

int ShowCategoryDialog(int id)
{
    TEditCategoryFm editor;
    editor.Prepare(id);
    // The result code is not needed: Tag() is 0 after a cancel as well as after a failed save.
    editor.exec();
    return editor.Tag();
}
