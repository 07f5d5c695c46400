#pragma once
// "新建/打开账薄": the books of the data folder to open one, a new book to make there, any other book
// file, and the deletion of a book. The entry function runs it until a book is open or the user gives
// up; the file work is the book object's and the page controller's.

#include "shell/DialogFormUnt.h"
#include "store/Book.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;

class TOpenBookFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TOpenBookFm(QWidget *parent = nullptr);

    // Lists the books of the data folder and selects the default book (at every showing).
    void ListBooks();
    // The state of "确定" and "删除".
    void UpdateButtons();
    void BtnOkClick();
    void btnOthersClick();
    void btnDelClick();

    // What the dialog chose when it closed with OK: another file, else the new name or the listed path.
    bool NewBook() const;
    const QString &ResultText() const { return m_result; }
    const QString &OtherFile() const { return m_otherFile; }
    void ClearChoice();
    const TBookRecList &BookRecs() const { return m_books; }

    QRadioButton *r1;
    QRadioButton *r2;
    QLineEdit *edBookName;
    QPushButton *btnOthers;
    QLineEdit *edPath;
    QListWidget *lbBookList;
    QMenu *pmBook;
    QPushButton *btnDel;
    QPushButton *btnHelp;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowBookMenu(const QPoint &pos);

    TBookRecList m_books;
    QString m_otherFile;
    QString m_result;
};

// Runs the dialog until a book is open or the user cancels; the open book stays open on a cancel.
void ShowOpenBookDialog();
