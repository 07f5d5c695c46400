#pragma once
// "新建账户": the chooser of the new account's kind, before its wizard. The user picks a kind on
// the page "Cash" and starts either the step-by-step wizard ("轻松入门", mode 0) or the quick one
// on the summary page ("快速建立", mode 1).

#include "entry/wizards/GuideDlgUnt.h"

class QLabel;
class QFrame;
class QRadioButton;
class QStackedWidget;

class TGuideMainFrm : public TGuideDlg
{
    Q_OBJECT
public:
    explicit TGuideMainFrm(QWidget *parent = nullptr);

    // The chosen account kind (the caller presets it; the page's selected button follows it).
    int Kind() const { return m_kind; }
    void SetKind(int kind);
    // 0 step by step, 1 quick; set by the button that closed the chooser.
    int Mode() const { return m_mode; }

    void ApplyColorScheme() override;

    QLabel *RzPanelCaption;
    QFrame *pnDescribe;
    QStackedWidget *NoteEntry;

private:
    QRadioButton *AddKind(QWidget *page, const QString &caption, int kind);
    void rbCashClick(QRadioButton *button);
    void WizardCtrlBackClick();
    void WizardCtrlFinishClick();

    int m_kind = 1;
    int m_mode = 0;
};
