#pragma once
// "设置": the program-wide options — what happens at exit, the backup folder and how many backups
// stay, the event sounds, the input method, delete confirmation, keeping the open pages, and the
// password prompt when the window is restored. "确定" stores them; "取消" leaves them as they were.

#include "shell/DialogFormUnt.h"
#include "shell/EventSounds.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRect;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TSettingFm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int PageExit = 0;
    static constexpr int PageSounds = 1;
    static constexpr int PageSystem = 2;
    static inline const QString NoInputMethod = QStringLiteral("[不使用中文输入法]");

    explicit TSettingFm(QWidget *parent = nullptr);

    // Opens on page 2 "声效", 3 "系统", any other value "退出设置".
    void ShowPage(int page);
    // Picks an event of the sound list: its choice list moves beside it.
    void PickSoundEvent(int row);
    // Puts the choice and its play button over the event's row of the list.
    void PlaceSoundChoice(int row);
    void btnOkClick();

protected:
    // The choice follows its row when the list is resized.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:

    QTabWidget *Pages;
    QComboBox *cbExitKind;
    QLineEdit *edtPath;
    QPushButton *btnBrowser;
    QRadioButton *RdLimit;
    QSpinBox *SpnRecent;
    QRadioButton *RdLimitless;
    QListWidget *cbList;
    QComboBox *cbSelect;
    QToolButton *btnSpeaker;
    QComboBox *RzCBIME;
    QCheckBox *RzCkDelConf;
    QCheckBox *RzCBKeepOpen;
    QCheckBox *cbPasswordProtect;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    const TSoundItems &SoundItems() const { return m_sounds; }

private:
    QWidget *ExitPage();
    QWidget *SoundPage();
    QWidget *SystemPage();
    void LoadSettings();
    void ShowSoundItem(int row);
    // The left of the choice's caption in the event's row (viewport coordinates).
    int CaptionLeft(const QListWidgetItem &item, const QRect &rect) const;
    void ChoiceChanged(int choice);

    TSoundItems m_sounds;
    int m_pickedEvent = -1;
};

// Runs the dialog modally on a page.
void ShowSettingDialog(int page);
