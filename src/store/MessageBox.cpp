#include "store/MessageBox.h"

namespace {

// The number line of the error box. Two line feeds separate it from the message: a lone carriage
// return does not break the line in a Qt label, where the Windows box broke it.
QString errorBoxText(const QString &msg, const QString &errId)
{
    if (errId.isEmpty())
        return msg;
    QString number = errId;
    const qsizetype prefix = number.indexOf(QLatin1String("E_"), 0, Qt::CaseInsensitive);
    if (prefix >= 0)
        number.remove(prefix, 2);
    return QStringLiteral("错误编号：") + number + QStringLiteral("\n\n") + msg;
}

} // namespace

int ShowMsgBox(const QString &text, const QString &caption, unsigned flags)
{
    return UserInterface().messageBox(text, caption.isEmpty() ? ProductCaption.toString() : caption, flags);
}

int ShowErrorMsg(const QString &msg, const QString &errId, const QString &caption, unsigned flags)
{
    return ShowMsgBox(errorBoxText(msg, errId), caption, flags);
}

bool AskYesNo(const QString &text, const QString &caption)
{
    return ShowMsgBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool AskYesNoDefaultNo(const QString &text, const QString &caption)
{
    return ShowMsgBox(text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
