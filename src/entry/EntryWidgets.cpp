/*
 * Helpers that cap a line edit by GBK bytes, paint a panel in a scheme colour and drop a window's
 * focus without signals.
 */
#include "entry/EntryWidgets.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QValidator>

#include "controls/ControlUtils.h"
#include "store/GbkText.h"

namespace {

class TGbkLengthValidator final : public QValidator
{
public:
    TGbkLengthValidator(int capBytes, QObject *parent) : QValidator(parent), m_cap(capBytes) {}
    State validate(QString &input, int &) const override
    {
        // Invalid rather than Intermediate makes the line edit refuse the input at once. With a
        // cap of 4, two Chinese characters of two bytes fit and a third is refused.
        return gbk::byteLength(input) <= m_cap ? Acceptable : Invalid;
    }

private:
    int m_cap;
};

} // namespace

void LimitTextBytes(QLineEdit &edit, int capBytes)
{
    edit.setMaxLength(capBytes);
    // setValidator() does not delete the previous validator.
    const QValidator *old = edit.validator();
    edit.setValidator(new TGbkLengthValidator(capBytes, &edit));
    delete old;
}

void ColourPanel(QWidget &panel, TSchemeColor key)
{
    panel.setAutoFillBackground(true);
    QPalette p = panel.palette();
    p.setColor(QPalette::Window, ToQColor(SchemeColor(key)));
    panel.setPalette(p);
}

void ReleaseFocusQuietly(QWidget &window)
{
    QWidget *focused = window.focusWidget();
    if (!focused)
        return;
    const QSignalBlocker quiet(focused);
    focused->clearFocus();
}
