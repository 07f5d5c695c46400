// The inspector's rows: the editor of the focused row, when an edit counts as finished, Escape, and
// the masked row.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "controls/fqInspector.h"

namespace {

struct EditLog {
    std::vector<QString> edited; // "<caption>=<text>" of every finished edit
    int changes = 0;
    void attach(TfqInspector &inspector)
    {
        inspector.OnEdited = [this](TfqInspector *, TfqInspectorRow *row) {
            edited.push_back(row->Caption() + QLatin1Char('=') + row->Text());
        };
        inspector.OnEditChange = [this](TfqInspector *, TfqInspectorRow *) { ++changes; };
    }
};

} // namespace

// Typing marks the edit; Enter or a move to another row finishes it; a pick or a flip finishes at
// once; Escape drops the typed text; a row left unchanged finishes nothing.
TEST(InspectorTest, EditsFinishOnEnterRowChangePickAndFlip)
{
    TfqInspector inspector;
    EditLog log;
    log.attach(inspector);
    TfqInspectorRow *name = inspector.AddRow(TfqInspectorRow::rkText, QStringLiteral("账户名称"));
    name->SetText(QStringLiteral("钱包"));
    TfqInspectorRow *owner = inspector.AddRow(TfqInspectorRow::rkPick, QStringLiteral("账户所有人"));
    owner->Items = {{QStringLiteral("爸爸"), 1}, {QStringLiteral("妈妈"), 2}};
    owner->SetText(QStringLiteral("爸爸"));
    TfqInspectorRow *online = inspector.AddRow(TfqInspectorRow::rkCheck, QStringLiteral("是否联网账户"));
    online->SetText(QStringLiteral("False"));
    TfqInspectorRow *currency = inspector.AddRow(TfqInspectorRow::rkText, QStringLiteral("账户币种"));
    currency->ReadOnly = true;

    inspector.SetFocusedRow(name);
    auto *edit = qobject_cast<QLineEdit *>(inspector.Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("钱包"));
    EXPECT_EQ(log.changes, 0);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_EQ(log.changes, 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("钱包"));
    inspector.SetFocusedRow(owner); // nothing changed: nothing finished
    EXPECT_TRUE(log.edited.empty());

    inspector.SetFocusedRow(name);
    edit = qobject_cast<QLineEdit *>(inspector.Editor());
    QTest::keyClicks(edit, QStringLiteral("X"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(log.edited, (std::vector<QString>{QStringLiteral("账户名称=钱包X")}));
    QTest::keyClicks(edit, QStringLiteral("Y"));
    inspector.SetFocusedRow(owner);
    EXPECT_EQ(log.edited.back(), QStringLiteral("账户名称=钱包XY"));

    auto *combo = qobject_cast<QComboBox *>(inspector.Editor());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    EXPECT_EQ(log.edited.back(), QStringLiteral("账户所有人=妈妈"));

    inspector.SetFocusedRow(online);
    auto *check = qobject_cast<QCheckBox *>(inspector.Editor());
    ASSERT_NE(check, nullptr);
    check->click();
    EXPECT_EQ(log.edited.back(), QStringLiteral("是否联网账户=True"));

    inspector.SetFocusedRow(currency);
    EXPECT_EQ(inspector.Editor(), nullptr);
    EXPECT_EQ(log.edited.size(), 4u);
}

// A masked row shows stars unless it is the focused row; an inspector without input opens no editor.
TEST(InspectorTest, MaskedRowsAndReadOnlyInspectors)
{
    TfqInspector inspector;
    TfqInspectorRow *password = inspector.AddRow(TfqInspectorRow::rkMasked, QStringLiteral("密码"));
    password->SetText(QStringLiteral("1234"));
    TfqInspectorRow *other = inspector.AddRow(TfqInspectorRow::rkText, QStringLiteral("备注"));
    EXPECT_EQ(password->DisplayText(), QStringLiteral("****"));
    inspector.SetFocusedRow(password);
    EXPECT_EQ(password->DisplayText(), QStringLiteral("1234"));
    inspector.SetFocusedRow(other);
    EXPECT_EQ(password->DisplayText(), QStringLiteral("****"));

    inspector.SetInputEnabled(false);
    EXPECT_EQ(inspector.Editor(), nullptr);
    inspector.SetFocusedRow(password);
    EXPECT_EQ(inspector.Editor(), nullptr);
}
