/*
 * Builds the modal prompt from a read-only field with the book's name and a masked password field,
 * and wraps it in one call that hands back the typed text with a result code. The dialog checks
 * nothing itself: it only ends as accepted or rejected, and comparing the password is left to the
 * caller. InputBookPassword keeps the dialog on its stack, so the text has to be read before the
 * function returns.
 */
#include "shell/PwdCheckFm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include "controls/ControlUtils.h"

namespace {

// Shows every character of a password field as "*".
class StarPasswordStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the mask character is replaced; the other hints go on to the base style, so the
        // field otherwise looks like its neighbours.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLabel *label(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

} // namespace

TpwdCheckFm::TpwdCheckFm(const QString &bookName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pwdCheckFm"));
    setWindowTitle(QStringLiteral("密码输入"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());
    setFixedSize(354, 176);

    label(QStringLiteral("该账薄设有密码，请输入正确的密码。"), QRect(24, 16, 310, 16), this);
    label(QStringLiteral("输入时请注意大小写和空格。"), QRect(24, 36, 310, 16), this);

    label(QStringLiteral("账薄"), QRect(40, 66, 40, 16), this);
    m_book = new QLineEdit(bookName, this);
    m_book->setObjectName(QStringLiteral("edtBook"));
    m_book->setGeometry(88, 64, 230, 20);
    m_book->setReadOnly(true);
    m_book->setFrame(false);
    m_book->setFocusPolicy(Qt::NoFocus);
    // The name's background takes the window colour, so that with the frame off it reads as plain
    // text and not as an entry field.
    QPalette flat = m_book->palette();
    flat.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_book->setPalette(flat);

    label(QStringLiteral("密码"), QRect(40, 96, 40, 16), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setGeometry(88, 94, 230, 20);
    m_password->setMaxLength(MaxPasswordLength);
    // QWidget::setStyle does not take ownership of the style. Making the field its parent deletes
    // the style together with the field.
    auto *stars = new StarPasswordStyle;
    stars->setParent(m_password);
    m_password->setStyle(stars);
    m_password->setEchoMode(QLineEdit::Password);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setGeometry(96, 136, 75, 25);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(184, 136, 75, 25);
    // Enter presses OK wherever the focus is, on the Cancel button too.
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    CenterOnScreen(this);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_password->setFocus();
}

int InputBookPassword(QString &password, const QString &bookName)
{
    TpwdCheckFm form(bookName, QApplication::activeWindow());
    const bool confirmed = form.exec() == QDialog::Accepted;
    // A cancelled prompt overwrites the caller's string with an empty one, so a value it held
    // before does not survive.
    password = confirmed ? form.PasswordEdit()->text() : QString();
    return confirmed ? 1 : 2;
}
