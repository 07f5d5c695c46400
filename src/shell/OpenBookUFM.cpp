/*
 * Lets the user pick, create or delete a book, and keeps asking until one is loaded or the user
 * cancels. The dialog only records a choice: a bare name for a new book, a full path for a listed
 * one, or m_otherFile for a file chosen elsewhere. ShowOpenBookDialog reads that choice after exec
 * and does the creating and loading, so a failure leads back to the same dialog. List rows and
 * m_books share one order, and a row number serves as the index into both.
 */
#include "shell/OpenBookUFM.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "shell/ChildFormUnt.h"
#include "shell/FileChooser.h"
#include "shell/MainCtrl.h"
#include "store/Exception.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/platform/Folders.h"

namespace {

// The characters a book name never takes: they are swallowed as they are typed.
constexpr QStringView ForbiddenNameChars = u"\"$*/:<>?\\_|~";

// The one place that names the folder for listing, the existence check and the loading of a new
// book, so the three agree.
QString dataFolder()
{
    return PathJoin(Settings().InstallDir(), QStringLiteral("Data"));
}

// autoDefault is on by default for buttons in a QDialog, and a focused one would then take the
// Enter key. Turning it off leaves Enter to BtnOk, the explicit default.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(75, 25);
    b->setAutoDefault(false);
    return b;
}

// The dialog while it lives (the main window's CM_OPENBOOK comes back to it).
QPointer<TOpenBookFm> openBookFm;

} // namespace

TOpenBookFm::TOpenBookFm(QWidget *parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("OpenBookFm"));
    setWindowTitle(QStringLiteral("新建/打开账薄"));
    setFont(ProgramFont());

    r1 = new QRadioButton(QStringLiteral("新建账薄"), this);
    r1->setObjectName(QStringLiteral("r1"));
    r2 = new QRadioButton(QStringLiteral("打开账薄"), this);
    r2->setObjectName(QStringLiteral("r2"));
    r2->setChecked(true);
    edBookName = new QLineEdit(this);
    edBookName->setObjectName(QStringLiteral("edBookName"));
    btnOthers = button(QStringLiteral("btnOthers"), QStringLiteral("打开其它账薄"), this);
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    // Keeps the read-only path out of the Tab order, while a click still allows its text to be
    // selected and copied.
    edPath->setFocusPolicy(Qt::ClickFocus);
    lbBookList = new QListWidget(this);
    lbBookList->setObjectName(QStringLiteral("lbBookList"));
    lbBookList->setMinimumSize(300, 180);
    pmBook = new QMenu(this);
    QAction *miDeleteBook = pmBook->addAction(QStringLiteral("删除账簿"));
    miDeleteBook->setObjectName(QStringLiteral("miDeleteBook"));
    btnDel = button(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    btnHelp = button(QStringLiteral("btnHelp"), QStringLiteral("帮助"), this);
    BtnOk = button(QStringLiteral("BtnOk"), QStringLiteral("确定"), this);
    BtnOk->setDefault(true);
    BtnCancel = button(QStringLiteral("BtnCancel"), QStringLiteral("取消"), this);

    // The path shown, and the longest name that still gives a valid path below it.
    const QString folder = dataFolder();
    edPath->setText(QDir::toNativeSeparators(folder));
    // A folder path of 54 characters allows names of 200. From 253 characters upwards the limit
    // stays at 1 instead of reaching zero or going negative.
    edBookName->setMaxLength(std::max(1, int(254 - folder.size())));

    auto *grid = new QGridLayout;
    grid->addWidget(r1, 0, 0);
    grid->addWidget(edBookName, 0, 1);
    grid->addWidget(r2, 1, 0);
    grid->addWidget(btnOthers, 1, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("账薄路径:"), this), 2, 0);
    grid->addWidget(edPath, 2, 1);
    grid->addWidget(lbBookList, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(btnDel);
    buttons->addStretch();
    buttons->addWidget(btnHelp);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    // Both widgets report to eventFilter, which ties focus to the radio buttons and handles
    // special keys.
    edBookName->installEventFilter(this);
    lbBookList->installEventFilter(this);
    lbBookList->setContextMenuPolicy(Qt::CustomContextMenu);

    // clicked is emitted for user clicks but not for setChecked, so the filter can switch the
    // radio buttons on a focus change without starting these handlers.
    connect(r1, &QRadioButton::clicked, this, &TOpenBookFm::UpdateButtons);
    connect(r2, &QRadioButton::clicked, this, [this] {
        lbBookList->setFocus();
        UpdateButtons();
    });
    connect(edBookName, &QLineEdit::textChanged, this, &TOpenBookFm::UpdateButtons);
    connect(lbBookList, &QListWidget::currentRowChanged, this, &TOpenBookFm::UpdateButtons);
    connect(lbBookList, &QListWidget::itemClicked, this, &TOpenBookFm::UpdateButtons);
    connect(lbBookList, &QListWidget::itemDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            BtnOkClick();
    });
    connect(lbBookList, &QListWidget::customContextMenuRequested, this, &TOpenBookFm::ShowBookMenu);
    connect(miDeleteBook, &QAction::triggered, this, &TOpenBookFm::btnDelClick);
    connect(BtnOk, &QPushButton::clicked, this, &TOpenBookFm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOthers, &QPushButton::clicked, this, &TOpenBookFm::btnOthersClick);
    connect(btnDel, &QPushButton::clicked, this, &TOpenBookFm::btnDelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    UpdateButtons();
}

// Runs at each showing, so a dialog that comes back after a failed attempt lists the folder's
// present content.
void TOpenBookFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    ListBooks();
}

// Refills the list widget and m_books together, in the same order. The row of a book is its index
// in m_books, and BtnOkClick and btnDelClick depend on that.
void TOpenBookFm::ListBooks()
{
    lbBookList->clear();
    ClearBookRecList(m_books);
    const QDir folder(dataFolder());
    QStringList names;
    // Hidden files and names containing "~$" are left out; btnOthersClick refuses the latter as
    // temporary backups.
    for (const QFileInfo &f : folder.entryInfoList({QStringLiteral("*") + QLatin1String(TBook::DefaultExt)}, QDir::Files))
        if (!f.isHidden() && !f.fileName().contains(QLatin1String("~$"))
            && f.suffix().compare(QLatin1String("tb1"), Qt::CaseInsensitive) == 0)
            names << f.fileName();
    // Sorted before either list is filled, so both receive the same order.
    names.sort(Qt::CaseInsensitive);
    QString wanted;
    for (const QString &name : names) {
        // completeBaseName drops only the last suffix: "home.2020.tb1" is listed as "home.2020".
        TBookRec rec{QFileInfo(name).completeBaseName(), folder.filePath(name)};
        if (wanted.isEmpty() && SamePath(rec.FileName, Settings().DefaultDB()))
            wanted = rec.Name;
        lbBookList->addItem(rec.Name);
        m_books.push_back(rec);
    }
    // Without a default book in this folder nothing is selected here, and OK then depends on r1.
    if (!wanted.isEmpty()) {
        for (int row = 0; row < lbBookList->count(); ++row)
            if (lbBookList->item(row)->text() == wanted) {
                lbBookList->setCurrentRow(row);
                lbBookList->setFocus();
                break;
            }
    }
    UpdateButtons();
}

void TOpenBookFm::UpdateButtons()
{
    // In Qt the current item need not be selected, so both are tested. An item that is merely
    // current must not be opened or deleted.
    const bool selected = lbBookList->currentRow() >= 0 && lbBookList->currentItem()
                          && lbBookList->currentItem()->isSelected();
    // For a new book OK is enabled even with an empty name; BtnOkClick checks the name and
    // explains what is wrong.
    BtnOk->setEnabled(r1->isChecked() || selected);
    btnDel->setEnabled(selected);
}

// Focus in the list checks r2 and focus in the name field checks r1, so the mode follows where the
// user works. Focus events still go on to the widget; only the keys handled here are swallowed by
// returning true.
bool TOpenBookFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == lbBookList)
            r2->setChecked(true);
        else if (watched == edBookName)
            r1->setChecked(true);
        UpdateButtons();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // This covers typed characters only. Pasted text does not pass through here as such, so
        // BtnOkClick checks the whole name again.
        if (watched == edBookName && std::any_of(typed.begin(), typed.end(), [](QChar c) { return ForbiddenNameChars.contains(c); }))
            return true;
        if (watched == lbBookList && key->key() == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TOpenBookFm::ShowBookMenu(const QPoint &pos)
{
    QListWidgetItem *item = lbBookList->itemAt(pos);
    if (!item)
        return;
    // The menu's delete action works on the current row, so the item under the pointer must become
    // current first.
    lbBookList->setCurrentItem(item);
    UpdateButtons();
    // The position is in viewport coordinates, as itemAt also expects, so the viewport does the
    // mapping to the screen.
    pmBook->popup(lbBookList->viewport()->mapToGlobal(pos));
}

bool TOpenBookFm::NewBook() const
{
    return r1->isChecked();
}

// Needed before each exec: ShowOpenBookDialog tests OtherFile first, so a file left from a failed
// attempt would win over a new choice.
void TOpenBookFm::ClearChoice()
{
    m_otherFile.clear();
    m_result.clear();
}

// Stores a bare name for a new book but a full path for a listed one; NewBook tells the caller
// which it is. Each refusal returns without accept, so the dialog stays open with the focus on the
// field to correct.
void TOpenBookFm::BtnOkClick()
{
    if (r1->isChecked()) {
        const QString name = edBookName->text().trimmed();
        if (name.isEmpty()) {
            ShowMsgBox(QStringLiteral("请输入账薄名！"));
            edBookName->setFocus();
            return;
        }
        if (!TBook::IsValidBookName(name)) {
            ShowMsgBox(QString::fromUtf16(TBook::BookNameRefused));
            edBookName->setFocus();
            return;
        }
        const QString path = PathJoin(dataFolder(), name + QLatin1String(TBook::DefaultExt));
        if (QFileInfo::exists(path)) {
            ShowErrorMsg(QStringLiteral("新建账簿失败：文件 %1 已经存在！").arg(path), QStringLiteral("E_00303"));
            edBookName->setFocus();
            return;
        }
        m_result = name;
        accept();
        return;
    }
    const int row = lbBookList->currentRow();
    // Checked here as well as in UpdateButtons, because the slot is public and can be called
    // without the button.
    if (row < 0 || !lbBookList->currentItem()->isSelected()) {
        ShowMsgBox(QStringLiteral("请选择账薄！"));
        lbBookList->setFocus();
        return;
    }
    m_result = GetBookRecFileName(m_books, row);
    accept();
}

void TOpenBookFm::btnOthersClick()
{
    TFileChoice choice;
    // Each placeholder occurs twice, once in the visible text and once in the pattern, and arg
    // fills both.
    choice.Filter = QStringLiteral("岚澄记账本账簿文件(*%1)|*%1|岚澄家庭理财账薄文件(*%2)|*%2")
                        .arg(QLatin1String(TBook::DefaultExt), QStringLiteral(".lb4"));
    choice.InitialDir = Settings().GetDataPath();
    const QString file = ChooseFile(this, choice);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        ShowErrorMsg(QStringLiteral("无法打开账簿：文件 %1 不存在！").arg(file), QStringLiteral("E_00305"));
        return;
    }
    if (file.contains(QLatin1String("~$"))) {
        ShowErrorMsg(QStringLiteral("您不能选择账簿的临时备份文件！"), QStringLiteral("E_00304"));
        return;
    }
    // An .lb4 book only brings a warning about limited functions; it is still accepted.
    if (file.contains(QLatin1String(".lb4")))
        ShowMsgBox(QStringLiteral("您正准备打开岚澄家庭理财的账薄文件，在记账本软件中打开此账簿将受到功能的限制！"));
    // m_result stays empty here; a filled m_otherFile is enough for the caller to choose this
    // path.
    m_otherFile = file;
    accept();
}

// Reached from the button, the context menu and the Delete key. The key does not look at whether
// btnDel is enabled, so the path is tested here.
void TOpenBookFm::btnDelClick()
{
    const int row = lbBookList->currentRow();
    const QString path = GetBookRecFileName(m_books, row);
    if (path.isEmpty())
        return;
    TBook *book = Book();
    // Paths are compared with SamePath rather than as text, so that the open book is recognised
    // before its file is touched.
    if (book && book->IsOpen() && SamePath(path, book->BookFile)) {
        ShowErrorMsg(QStringLiteral("不能删除当前打开的账薄！"), QStringLiteral("E_00306"));
        return;
    }
    QString hash;
    // The book must pass CanOpenBook before the question is even asked; any result but 0 ends the
    // deletion without a message.
    if (!book || book->CanOpenBook(path, hash) != 0)
        return;
    if (!AskYesNo(QStringLiteral("你确定要删除账薄 ") + QFileInfo(path).fileName() + QStringLiteral(" 吗？")))
        return;
    // If the book file cannot be removed, its companion files and its list row stay as they are.
    if (!DeleteFiles({path}, true, false)) {
        ShowMsgBox(QStringLiteral("账簿 %1 没有删除：文件不能放入回收站！").arg(path));
        return;
    }
    QStringList companions;
    for (const QString &file : {path + QStringLiteral(".RPTSet"), book->GetTempBookName(path)})
        if (QFileInfo::exists(file))
            companions << file;
    // The result is ignored: the book itself is already gone, and a leftover companion does not
    // bring its row back.
    DeleteFiles(companions, true, false);
    // takeItem hands ownership to the caller, hence the delete. The same row is then erased from
    // m_books to keep the two lists aligned.
    delete lbBookList->takeItem(row);
    m_books.erase(m_books.begin() + row);
    // Removing a row can make a neighbour current. Clearing that prevents a second press of Delete
    // from aiming at a book the user did not pick.
    lbBookList->setCurrentRow(-1);
    UpdateButtons();
}

// Does nothing while the current page refuses to close, since loading another book would replace
// what it shows.
void ShowOpenBookDialog()
{
    TMainCtrl *ctrl = MainCtrl();
    if (ctrl && ctrl->CurrentPage() && !ctrl->CurrentPage()->GetCanClose())
        return;
    // A second request while the dialog is up brings that one forward.
    if (openBookFm) {
        openBookFm->raise();
        openBookFm->activateWindow();
        return;
    }
    TOpenBookFm form(QApplication::activeWindow());
    // exec runs its own event loop, so a second request can arrive meanwhile and finds the dialog
    // here. The QPointer becomes null when form is destroyed, so no return below has to reset it.
    openBookFm = &form;
    for (;;) {
        form.ClearChoice();
        if (form.exec() != QDialog::Accepted)
            return;
        QString toOpen;
        if (!form.OtherFile().isEmpty()) {
            // The file may have vanished since it was chosen. toOpen then stays empty, the load
            // below is skipped and the dialog returns.
            if (QFileInfo::exists(form.OtherFile()))
                toOpen = form.OtherFile();
            else
                ShowErrorMsg(QStringLiteral("无法打开账簿：文件 %1 不存在！").arg(form.OtherFile()), QStringLiteral("E_00301"));
        } else if (form.NewBook()) {
            try {
                // CreateBook gets the bare name, whereas LoadBook needs the full path. If either
                // fails, toOpen is still empty and the loop shows the dialog again.
                if (Book() && Book()->CreateBook(form.ResultText())) {
                    const QString path = PathJoin(dataFolder(), form.ResultText() + QLatin1String(TBook::DefaultExt));
                    if (ctrl && ctrl->LoadBook(path, false))
                        return;
                }
            } catch (const std::exception &e) {
                // The program's own exceptions carry a QString message; for others the text of
                // what() is read in the local 8-bit encoding.
                const auto *own = dynamic_cast<const Exception *>(&e);
                ShowErrorMsg(QStringLiteral("新建账薄失败：") + (own ? own->message() : QString::fromLocal8Bit(e.what()))
                                 + QStringLiteral("！"),
                             QStringLiteral("E_00302"));
            }
        } else {
            toOpen = form.ResultText();
        }
        // A book that does not load starts another round instead of ending the dialog.
        if (!toOpen.isEmpty() && ctrl && ctrl->LoadBook(toOpen, false))
            return;
    }
}
