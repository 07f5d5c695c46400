#pragma once
// The three message boxes through which the program talks to the user. They go through the
// user-interface seam (platform/UserInterface.h), so the non-visual code never opens a window itself.

#include <QString>
#include <QStringView>

#include "store/platform/UserInterface.h"

// The product caption: the caption of every box that is given none, and the program's title.
inline constexpr QStringView ProductCaption = u"岚澄记账本－－澜桥银行客户专用版";

// A modal message box with the given flags (buttons and icon); an empty caption becomes the product
// caption. Answers the button chosen (IDOK, IDYES, ...).
int ShowMsgBox(const QString &text, const QString &caption = {}, unsigned flags = MB_OK | MB_ICONWARNING);

// The error box: "错误编号：" and the id without its first "E_" (in any case), an empty line, then the
// message; an empty id shows the message alone. Caption and flags go to ShowMsgBox unchanged.
int ShowErrorMsg(const QString &msg, const QString &errId, const QString &caption = {},
                 unsigned flags = MB_OK | MB_ICONERROR);

// A Yes/No question with the question icon; true exactly when Yes was chosen.
bool AskYesNo(const QString &text, const QString &caption = {});
// The same with No as the default button, for a question whose safe answer is No.
bool AskYesNoDefaultNo(const QString &text, const QString &caption = {});
