#pragma once
// The dialog of one person or institution ("人员与机构"): name, kind, contact and address; the birth
// date and sex for a family member, the institution's mark for an institution. Opened by the person
// list and by the "新增" of the person and institution pick lists.

#include <QIcon>
#include <QList>

#include "entry/lists/ItemDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TLBDatetimePicker;

// The pictures institutions are marked with (Icon is the index).
const QList<QIcon> &InstitutionIcons();

class TPersonDlg final : public TItemDlg
{
    Q_OBJECT
public:
    explicit TPersonDlg(QWidget *parent = nullptr);

    // A new entry of the kind (0 family member, 1 other person, 2 institution; others give 0): the id
    // of the last entry saved in the dialog, -1 when none was.
    static int AddPerson(int kind);
    // The same for an existing entry.
    static int EditPerson(int id);

    // Prepares the dialog: a new entry of the kind, or (id > 0) the stored entry; false when the
    // entry could not be read (the dialog said so).
    bool Prepare(int id, int kind);
    int EditedId() const { return m_id; }

    QLineEdit *edName;
    QComboBox *cbType;
    QLineEdit *edConnect;
    QLineEdit *edAddress;
    QLabel *lbBirth;
    TLBDatetimePicker *dpkDate;
    QLabel *lbSex;
    QRadioButton *RdMale;
    QRadioButton *RdFeMale;
    QLabel *lbIcon;
    QComboBox *RzICBIcon;

protected:
    bool CheckInput() override;
    int SaveItem() override;
    void ClearForNew() override;

private:
    void TypeChanged();

    int m_id = 0;
};
