#include "controls/fqScrollBox.h"

// QScrollArea moves the newly focused child into view here; the plain widget behaviour does not.
bool TfqScrollBox::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}
