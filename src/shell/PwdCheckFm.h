#pragma once
// The book-password prompt: the book's name and a password field of at most 12 characters shown as
// "*". Enter confirms, Esc cancels.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TpwdCheckFm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxPasswordLength = 12;

    explicit TpwdCheckFm(const QString &bookName, QWidget *parent = nullptr);

    QLineEdit *BookEdit() const { return m_book; }
    QLineEdit *PasswordEdit() const { return m_password; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    QLineEdit *m_book;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Shows the prompt modally for a book: 1 and the typed text when confirmed, 2 when cancelled or
// closed (the text then empty).
int InputBookPassword(QString &password, const QString &bookName);
