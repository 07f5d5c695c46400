#pragma once
// The button strip at the bottom of the wizard dialogs: Help, Back, Next (Finish on the last page) and
// Cancel, bound to a stacked widget with one page per step. It moves the pages, asking the dialog
// through its events first; the dialog decides when to finish or cancel.

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>

class QPushButton;

class TWizardCtrl : public QWidget
{
    Q_OBJECT
public:
    // Called with allowChange true; a handler that clears it refuses the step.
    using TBackNextClickEvent = std::function<void(TWizardCtrl *sender, bool &allowChange)>;
    using TNotifyEvent = std::function<void(TWizardCtrl *sender)>;

    static constexpr int BarHeight = 48;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 23;
    static constexpr int ButtonGap = 10;

    explicit TWizardCtrl(QWidget *parent = nullptr);

    QPushButton *BackButton() const { return m_back; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *HelpButton() const { return m_help; }

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    QString CaptionOfBack() const { return m_captionOfBack; }
    QString CaptionOfCancel() const { return m_captionOfCancel; }
    QString CaptionOfFinish() const { return m_captionOfFinish; }
    QString CaptionOfHelp() const { return m_captionOfHelp; }
    QString CaptionOfNext() const { return m_captionOfNext; }
    void SetCaptionOfBack(const QString &text);
    void SetCaptionOfCancel(const QString &text);
    void SetCaptionOfFinish(const QString &text);
    void SetCaptionOfHelp(const QString &text);
    void SetCaptionOfNext(const QString &text);

    bool Finished() const { return m_finished; }
    // Only true is taken, and only while a notebook is bound.
    void SetFinished(bool value);
    bool HelpLeftAlign() const { return m_helpLeftAlign; }
    void SetHelpLeftAlign(bool value);
    bool HelpVisible() const { return m_helpVisible; }
    void SetHelpVisible(bool value);

    QStackedWidget *NoteBook() const { return m_noteBook; }
    void SetNoteBook(QStackedWidget *noteBook);
    // The notebook's page index, -1 without one. Writing moves to another existing page.
    int PageIndex() const;
    void SetPageIndex(int index);
    // The object name of the notebook's current page.
    QString PageName() const { return m_pageName; }

    TBackNextClickEvent OnBackClick;
    TNotifyEvent OnCancelClick;
    TNotifyEvent OnFinishClick;
    TNotifyEvent OnHelpClick;
    TBackNextClickEvent OnNextClick;
    TNotifyEvent OnPageChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *makeButton();
    void BackClick();
    void NextClick();
    void SetButtons(int pageIndex);
    void SetFinishState();
    void ChangePage(int index);
    void ArrangeButtons();
    void NoteBookGone();

    QPushButton *m_back;
    QPushButton *m_next;
    QPushButton *m_cancel;
    QPushButton *m_help;
    int m_borderWidth = 7;
    QString m_captionOfBack = QStringLiteral("< 上一步");
    QString m_captionOfCancel = QStringLiteral("取消");
    QString m_captionOfFinish = QStringLiteral("完成");
    QString m_captionOfHelp = QStringLiteral("帮助");
    QString m_captionOfNext = QStringLiteral("下一步 >");
    bool m_finished = false;
    bool m_helpLeftAlign = false;
    bool m_helpVisible = true;
    QPointer<QStackedWidget> m_noteBook;
    QMetaObject::Connection m_noteBookGone;
    QString m_pageName;
};
