/*
 * Builds the three option pages in code, fills them from the stored settings and writes everything
 * back when OK is pressed. Most options live only in their controls until then; the event sounds
 * have a working copy in m_sounds, which the list's check marks and the floating choice box
 * change. Signals of the sound list are blocked while code redraws its rows, because the same
 * signals carry the user's clicks into m_sounds. Cancel simply closes the dialog, so the working
 * copy is dropped with it.
 */
#include "shell/SettingUFM.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "shell/FileChooser.h"
#include "shell/platform/SoundPlayer.h"
#include "store/MessageBox.h"
#include "store/Settings.h"

namespace {

QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    return box;
}

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TSettingFm::TSettingFm(QWidget *parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("SettingFm"));
    setWindowTitle(QStringLiteral("设置"));
    setFont(ProgramFont());
    Pages = named(new QTabWidget(this), "PageControl");
    // The order of the tabs must match PageExit, PageSounds and PageSystem (0, 1, 2), which are
    // used as tab indexes.
    Pages->addTab(ExitPage(), QStringLiteral("退出设置"));
    Pages->addTab(SoundPage(), QStringLiteral("声效"));
    Pages->addTab(SystemPage(), QStringLiteral("系统"));
    btnOk = named(new QPushButton(QStringLiteral("确定"), this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    btnHelp = named(new QPushButton(QStringLiteral("帮助"), this), "btnHelp");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnOk, btnCancel, btnHelp}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TSettingFm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    // Has to come after the pages are built, since it writes into their controls.
    LoadSettings();
}

QWidget *TSettingFm::ExitPage()
{
    auto *page = named(new QWidget, "TabSheet1");
    auto *exitGroup = group(QStringLiteral(" 关闭程序选项 "), page);
    cbExitKind = named(new QComboBox(exitGroup), "cbExitKind");
    // The position of an entry is the stored exit kind, 0 to 2: LoadSettings selects by it and
    // btnOkClick saves it. Reordering the texts would change the meaning of stored settings.
    cbExitKind->addItems({QStringLiteral("自动备份账簿,不弹出确认对话框。"), QStringLiteral("不备份账簿,不弹出确认对话框。"),
                          QStringLiteral("弹出确认对话框")});
    auto *exitRow = new QHBoxLayout(exitGroup);
    exitRow->addWidget(new QLabel(QStringLiteral("当关闭程序时："), exitGroup));
    exitRow->addWidget(cbExitKind, 1);

    auto *backupGroup = group(QStringLiteral(" 备份选项 "), page);
    edtPath = named(new QLineEdit(backupGroup), "edtPath");
    btnBrowser = named(new QPushButton(QStringLiteral("浏览..."), backupGroup), "btnBrowser");
    btnBrowser->setAutoDefault(false);
    // The two radio buttons exclude each other because they share backupGroup as parent; moving
    // one to another parent would let both be on.
    RdLimit = named(new QRadioButton(QStringLiteral("保留最近"), backupGroup), "RdLimit");
    SpnRecent = named(new QSpinBox(backupGroup), "SpnRecent");
    SpnRecent->setRange(1, 9999);
    SpnRecent->setValue(10);
    RdLimitless = named(new QRadioButton(QStringLiteral("不限制备份文件个数"), backupGroup), "RdLimitless");
    auto *grid = new QGridLayout(backupGroup);
    grid->addWidget(new QLabel(QStringLiteral("目录："), backupGroup), 0, 0);
    grid->addWidget(edtPath, 0, 1, 1, 3);
    grid->addWidget(btnBrowser, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("当自动备份时："), backupGroup), 1, 0, 1, 5);
    grid->addWidget(RdLimit, 2, 0);
    grid->addWidget(SpnRecent, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("次备份"), backupGroup), 2, 2);
    grid->addWidget(RdLimitless, 3, 0, 1, 3);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(exitGroup);
    layout->addWidget(backupGroup);
    layout->addStretch();

    connect(btnBrowser, &QPushButton::clicked, this, [this] {
        TFileChoice choice;
        choice.Caption = QStringLiteral("选择备份目录");
        choice.InitialDir = edtPath->text();
        choice.Folder = true;
        const QString folder = ChooseFile(this, choice);
        // An empty answer means no folder was chosen, and the path typed so far stays.
        if (!folder.isEmpty())
            edtPath->setText(folder);
    });
    // Uses clicked, which setChecked does not send, so loading the settings does not move the
    // focus to the number.
    connect(RdLimit, &QRadioButton::clicked, SpnRecent, [this] { SpnRecent->setFocus(); });
    // Changing the number implies the limited choice. The signal is connected after the initial
    // value of 10 is set, so that value does not select the button.
    connect(SpnRecent, &QSpinBox::valueChanged, RdLimit, [this] { RdLimit->setChecked(true); });
    return page;
}

QWidget *TSettingFm::SoundPage()
{
    auto *page = named(new QWidget, "TabSheet2");
    auto *note = new QLabel(QStringLiteral("    如果您在某项声效设置项目前打钩，则打开此项声效。否则关闭此项声效。点击则可以选择各种音效。"), page);
    note->setWordWrap(true);
    cbList = named(new QListWidget(page), "cbList");
    cbList->setMinimumHeight(110);
    // The choice and its play button lie on the picked event's row, inside the list: children of its
    // viewport, so that the list's frame clips them and a scrolled row carries them along.
    cbSelect = named(new QComboBox(cbList->viewport()), "cbSelect");
    // Choices are added in order from 0, so a position in the box is also the choice number;
    // PickSoundEvent, ChoiceChanged and the play button rely on that.
    for (int choice = 0; choice < SoundChoiceCount; ++choice)
        cbSelect->addItem(SoundCaption(choice).trimmed(), choice);
    btnSpeaker = named(new QToolButton(cbList->viewport()), "btnSpeaker");
    btnSpeaker->setText(QStringLiteral("♪"));
    btnSpeaker->setToolTip(QStringLiteral("试听"));
    cbSelect->hide();
    btnSpeaker->hide();
    // Resize events of the list's inner area go to the viewport, not to the list, so the filter is
    // set there.
    cbList->viewport()->installEventFilter(this);
    // Before an event is picked, m_pickedEvent is -1; the list has no such item and
    // PlaceSoundChoice returns without doing anything.
    connect(cbList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceSoundChoice(m_pickedEvent); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(note);
    layout->addWidget(cbList, 1);

    connect(cbList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { PickSoundEvent(cbList->row(item)); });
    // Brings a clicked check mark into m_sounds as 1 or 0. The signal is sent for changes of text
    // and size as well, which is why code that redraws rows blocks it.
    connect(cbList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = cbList->row(item);
        if (row >= 0 && row < 4)
            m_sounds[size_t(row)].On = item->checkState() == Qt::Checked ? 1 : 0;
    });
    // activated is sent only for a choice made by the user. PickSoundEvent can therefore set the
    // box to the row's present sound without storing it as a new choice.
    connect(cbSelect, &QComboBox::activated, this, &TSettingFm::ChoiceChanged);
    connect(btnSpeaker, &QToolButton::clicked, this, [this] {
        const QString file = SoundFilePath(cbSelect->currentIndex());
        // A choice whose file does not exist stays silent.
        if (QFileInfo::exists(file))
            SoundPlayer().Play(file);
    });
    return page;
}

QWidget *TSettingFm::SystemPage()
{
    auto *page = named(new QWidget, "TabSheet3");
    auto *imeGroup = group(QStringLiteral(" 输入法 "), page);
    RzCBIME = named(new QComboBox(imeGroup), "RzCBIME");
    (new QVBoxLayout(imeGroup))->addWidget(RzCBIME);
    auto *delGroup = group(QStringLiteral(" 删除确认 "), page);
    RzCkDelConf = named(new QCheckBox(QStringLiteral("删除记录时，确认后才执行删除操作"), delGroup), "RzCkDelConf");
    (new QVBoxLayout(delGroup))->addWidget(RzCkDelConf);
    auto *startGroup = group(QStringLiteral(" 启动 "), page);
    RzCBKeepOpen = named(new QCheckBox(QStringLiteral("启动后自动保持上次打开子窗口状态"), startGroup), "RzCBKeepOpen");
    (new QVBoxLayout(startGroup))->addWidget(RzCBKeepOpen);
    auto *pwdGroup = group(QStringLiteral(" 密码保护 "), page);
    cbPasswordProtect = named(new QCheckBox(QStringLiteral("启用窗口最小化密码保护"), pwdGroup), "cbPasswordProtect");
    (new QVBoxLayout(pwdGroup))->addWidget(cbPasswordProtect);
    auto *layout = new QVBoxLayout(page);
    for (QGroupBox *g : {imeGroup, delGroup, startGroup, pwdGroup})
        layout->addWidget(g);
    layout->addStretch();
    return page;
}

void TSettingFm::LoadSettings()
{
    const TSettings &settings = Settings();
    RzCkDelConf->setChecked(settings.DelConf());
    // Read before the rows are made, because ShowSoundItem takes their text and check mark from
    // m_sounds.
    m_sounds = ReadSoundItems();
    // A new row has no check mark yet. Without the blocker, setting its flags or height would send
    // itemChanged, and the handler would store 0 in On before ShowSoundItem had shown the loaded
    // value.
    const QSignalBlocker quiet(cbList);
    cbList->clear();
    for (int row = 0; row < 4; ++row) {
        auto *item = new QListWidgetItem(cbList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Each row is as tall as the choice that stands on it.
        item->setSizeHint(QSize(1, cbSelect->sizeHint().height()));
        ShowSoundItem(row);
    }
    // Linux has no input methods to choose per control: the stored name is kept only while it is
    // among the ones listed, which is never.
    RzCBIME->clear();
    RzCBIME->addItem(NoInputMethod);
    RzCBIME->setCurrentIndex(0);
    RzCBKeepOpen->setChecked(settings.KeepOpenWindows());
    const int keep = settings.ReserveBakFileNum();
    // A negative number stands for unlimited backups. Otherwise the number is raised to at least
    // the field's minimum: 0 is shown as 1, while 20 stays 20.
    if (keep < 0) {
        RdLimitless->setChecked(true);
    } else {
        SpnRecent->setValue(std::max(keep, SpnRecent->minimum()));
        // Needed besides the valueChanged connection: when the stored number is 10, the field
        // already holds it, no signal is sent and neither button would be on.
        RdLimit->setChecked(true);
    }
    cbPasswordProtect->setChecked(settings.PasswordProtect());
    // A stored value outside the list is moved to the nearest entry, for example 7 to 2, so that
    // one is always selected.
    cbExitKind->setCurrentIndex(std::clamp(settings.ExitKind(), 0, 2));
    edtPath->setText(settings.BackupPath());
}

void TSettingFm::ShowSoundItem(int row)
{
    QListWidgetItem *item = cbList->item(row);
    if (!item)
        return;
    const TSoundPair &pair = m_sounds[size_t(row)];
    // pair refers into m_sounds. If signals got through, setText would make the itemChanged
    // handler write the row's old check mark into pair.On just before the next statement reads it.
    // When LoadSettings already blocks the list, this blocker restores that state and does not
    // lift it.
    const QSignalBlocker quiet(cbList);
    item->setText(SoundEventName(row) + SoundCaption(pair.Choice));
    item->setCheckState(pair.On == 1 ? Qt::Checked : Qt::Unchecked);
}

void TSettingFm::ShowPage(int page)
{
    // The callers' page numbers are one higher than the tab indexes: 2 opens index 1 and 3 opens
    // index 2.
    Pages->setCurrentIndex(page == 2 ? PageSounds : page == 3 ? PageSystem : PageExit);
}

void TSettingFm::PickSoundEvent(int row)
{
    if (row < 0 || row >= 4)
        return;
    m_pickedEvent = row;
    const int choice = m_sounds[size_t(row)].Choice;
    // A stored choice outside the box's range is shown as entry 0, but m_sounds keeps the stored
    // number until the user picks another.
    cbSelect->setCurrentIndex(choice >= 0 && choice < SoundChoiceCount ? choice : 0);
    PlaceSoundChoice(row);
    cbSelect->show();
    btnSpeaker->show();
    cbSelect->raise();
    btnSpeaker->raise();
}

void TSettingFm::PlaceSoundChoice(int row)
{
    // On the event's row over the choice's caption, right after the event's name, the play button
    // right of the choice, both within the list.
    QListWidgetItem *item = cbList->item(row);
    if (!item)
        return;
    // The rectangle is in viewport coordinates, which fit directly because both controls are
    // children of the viewport.
    const QRect rect = cbList->visualItemRect(item);
    const int left = CaptionLeft(*item, rect);
    const int speaker = rect.height();
    // The button takes a square of the row's height at the right. With a viewport 400 wide, left
    // 120 and a row 22 high, the box gets 400 - 120 - 22 - 1 = 257 and the button starts at 378
    // with a width of 21, ending inside the list. On a very narrow list the box keeps 40 and may
    // reach past the edge.
    const int width = std::max(cbList->viewport()->width() - left - speaker - 1, 40);
    cbSelect->setGeometry(left, rect.top(), width, rect.height());
    btnSpeaker->setGeometry(left + width + 1, rect.top() + 1, speaker - 1, rect.height() - 1);
}

int TSettingFm::CaptionLeft(const QListWidgetItem &item, const QRect &rect) const
{
    // Where the list draws the item's text (after its check box), then past the event's name and the
    // caption's leading blanks.
    QStyleOptionViewItem option;
    option.initFrom(cbList);
    option.rect = rect;
    // Tells the style to reserve room for the check box, so the text rectangle it answers starts
    // after it.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item.text();
    option.font = cbList->font();
    QStyle *style = cbList->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, cbList);
    // Item views draw their text indented by this margin inside the text rectangle, so it is added
    // to meet the first letter.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cbList) + 1;
    const int row = cbList->row(&item);
    // The four blanks stand for those in front of the caption. They must change together with the
    // caption's own, or the box no longer covers the text.
    return text.left() + margin + cbList->fontMetrics().horizontalAdvance(SoundEventName(row) + QStringLiteral("    "));
}

bool TSettingFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbList->viewport() && event->type() == QEvent::Resize)
        PlaceSoundChoice(m_pickedEvent);
    // The resize is only observed; the event goes on to the base class and is not swallowed here.
    return TDialogForm::eventFilter(watched, event);
}

void TSettingFm::ChoiceChanged(int choice)
{
    if (m_pickedEvent < 0)
        return;
    TSoundPair &pair = m_sounds[size_t(m_pickedEvent)];
    // ShowSoundItem sets the check mark from pair.On, so the row's present mark is taken over
    // first and picking a sound leaves it as it was.
    pair.On = cbList->item(m_pickedEvent)->checkState() == Qt::Checked ? 1 : 0;
    pair.Choice = choice;
    ShowSoundItem(m_pickedEvent);
}

void TSettingFm::btnOkClick()
{
    // Every entry is checked before the first one is stored: the options change together or not at all.
    const QString path = edtPath->text().trimmed();
    // mkpath creates missing folders and also succeeds when the folder exists. An empty path is
    // refused before that, so nothing is created for it.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        // The failing field is on the exit page, which must be in front before the field can take
        // the focus.
        Pages->setCurrentIndex(PageExit);
        ShowMsgBox(QStringLiteral("备份目录 %1 不能使用，请选择其它目录！").arg(path));
        edtPath->setFocus();
        return;
    }
    TSettings &settings = Settings();
    settings.SetExitKind(cbExitKind->currentIndex());
    settings.SetBackupPath(path);
    for (int row = 0; row < 4; ++row)
        m_sounds[size_t(row)].On = cbList->item(row)->checkState() == Qt::Checked ? 1 : 0;
    WriteSoundItems(m_sounds);
    settings.SetKeepOpenWindows(RzCBKeepOpen->isChecked());
    // Index 0 is the entry for no input method and -1 means no selection; both are stored as an
    // empty name.
    settings.SetIMEName(RzCBIME->currentIndex() <= 0 ? QString() : RzCBIME->currentText());
    settings.SetDelConf(RzCkDelConf->isChecked());
    // Stores -1 for unlimited, which LoadSettings recognises by its sign.
    settings.SetReserveBakFileNum(RdLimit->isChecked() ? SpnRecent->value() : -1);
    settings.SetPasswordProtect(cbPasswordProtect->isChecked());
    accept();
}

void ShowSettingDialog(int page)
{
    TSettingFm form(QApplication::activeWindow());
    form.ShowPage(page);
    // The result is not needed, since btnOkClick has stored the options before the dialog closes.
    form.exec();
}
