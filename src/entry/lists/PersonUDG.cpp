/*
 * Lets the user enter or change one person or institution, and draws the marks that institutions
 * carry. The static entry points build a dialog, fill it through Prepare and hand over to the base
 * class's Run; CheckInput, SaveItem and ClearForNew are the steps this dialog supplies to that
 * base. They share m_id, which is 0 for a new entry and otherwise the id of the stored one. The
 * index of the kind box doubles as the stored Type and decides which fields are visible, checked
 * and saved.
 */
#include "entry/lists/PersonUDG.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryWidgets.h"
#include "model/PersonOrg.h"
#include "store/DateTime.h"
#include "store/MessageBox.h"

namespace {

QIcon markIcon(QChar glyph, const QColor &colour)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(130));
    // The half-pixel offset puts the one-pixel outline on pixel centres, so the frame fills the 16
    // by 16 picture without being cut off.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = ProgramFont(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(glyph));
    return QIcon(picture);
}

} // namespace

// The list is built on the first call and kept for the life of the program. It paints pixmaps, so
// the first call must come after the application object exists.
const QList<QIcon> &InstitutionIcons()
{
    static const QList<QIcon> icons = [] {
        // An entry stores the position of its mark in this table, so a new mark belongs at the
        // end; moving or removing one would change the picture of stored institutions.
        const std::pair<char16_t, QColor> marks[] = {
            {u'银', QColor(0xC0, 0x20, 0x20)}, {u'工', QColor(0xB0, 0x10, 0x30)}, {u'农', QColor(0x00, 0x80, 0x60)},
            {u'建', QColor(0x10, 0x40, 0x90)}, {u'中', QColor(0xA0, 0x10, 0x10)}, {u'招', QColor(0xD0, 0x30, 0x20)},
            {u'交', QColor(0x20, 0x30, 0x80)}, {u'邮', QColor(0x00, 0x70, 0x30)}, {u'保', QColor(0xE0, 0x80, 0x00)},
            {u'证', QColor(0x60, 0x20, 0x90)}, {u'基', QColor(0x20, 0x70, 0xA0)}, {u'其', QColor(0x70, 0x70, 0x70)}};
        QList<QIcon> list;
        for (const auto &[glyph, colour] : marks)
            list << markIcon(QChar(glyph), colour);
        return list;
    }();
    return icons;
}

TPersonDlg::TPersonDlg(QWidget *parent) : TItemDlg(QStringLiteral("人员与机构"), parent)
{
    const auto edit = [this](const char *name, int cap) {
        auto *e = new QLineEdit(RzPanel1);
        e->setObjectName(QLatin1String(name));
        LimitTextBytes(*e, cap);
        return e;
    };
    edName = edit("edName", TPersonOrg::NameCap);
    cbType = new QComboBox(RzPanel1);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The order must match the Type values 0, 1 and 2, because SaveItem stores the index as it
    // stands.
    cbType->addItems({QStringLiteral("家庭成员"), QStringLiteral("往来人员"), QStringLiteral("机构")});
    edConnect = edit("edConnect", TPersonOrg::ConnectCap);
    edAddress = edit("edAddress", TPersonOrg::AddressCap);
    lbBirth = new QLabel(QStringLiteral("出生日期"), RzPanel1);
    dpkDate = new TLBDatetimePicker(RzPanel1);
    dpkDate->setObjectName(QStringLiteral("dpkDate"));
    lbSex = new QLabel(QStringLiteral("性别"), RzPanel1);
    RdMale = new QRadioButton(QStringLiteral("男"), RzPanel1);
    RdMale->setObjectName(QStringLiteral("RdMale"));
    RdMale->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    RdFeMale = new QRadioButton(QStringLiteral("女"), RzPanel1);
    RdFeMale->setObjectName(QStringLiteral("RdFeMale"));
    RdFeMale->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Only one of the two can be checked, which is why SaveItem can read the sex from RdMale
    // alone.
    auto *sexes = new QButtonGroup(this);
    sexes->addButton(RdMale);
    sexes->addButton(RdFeMale);
    lbIcon = new QLabel(QStringLiteral("机构标识"), RzPanel1);
    RzICBIcon = new QComboBox(RzPanel1);
    RzICBIcon->setObjectName(QStringLiteral("RzICBIcon"));
    const QList<QIcon> &icons = InstitutionIcons();
    // Item i shows mark i, so the box's index can be stored as Icon directly.
    for (int i = 0; i < icons.size(); ++i)
        RzICBIcon->addItem(icons[i], QString());

    auto *grid = new QGridLayout(RzPanel1);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // These rows are visible for every kind and need no handle on their captions. The birth, sex
    // and mark rows are placed by hand, since TypeChanged hides their labels too.
    const auto row = [&](int at, const QString &caption, QWidget *field) {
        grid->addWidget(new QLabel(caption, RzPanel1), at, 0);
        grid->addWidget(field, at, 1, 1, 2);
    };
    row(0, QStringLiteral("名称"), edName);
    row(1, QStringLiteral("类型"), cbType);
    row(2, QStringLiteral("联系方式"), edConnect);
    row(3, QStringLiteral("地址"), edAddress);
    grid->addWidget(lbBirth, 4, 0);
    grid->addWidget(dpkDate, 4, 1, 1, 2);
    grid->addWidget(lbSex, 5, 0);
    grid->addWidget(RdMale, 5, 1);
    grid->addWidget(RdFeMale, 5, 2);
    grid->addWidget(lbIcon, 6, 0);
    grid->addWidget(RzICBIcon, 6, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    // The empty row 7 takes the spare height, so the remaining rows stay together at the top when
    // some are hidden in the fixed-size dialog.
    grid->setRowStretch(7, 1);
    grid->setColumnMinimumWidth(1, 120);

    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    setFixedSize(440, 330);
    // Runs last because it touches nearly all the controls, and its call of TypeChanged sets the
    // first visibility.
    ClearForNew();
}

int TPersonDlg::AddPerson(int kind)
{
    TPersonDlg dialog;
    // The result can be ignored here, since Prepare returns true for an id of 0.
    dialog.Prepare(0, kind);
    return dialog.Run(-1);
}

int TPersonDlg::EditPerson(int id)
{
    TPersonDlg dialog;
    // Prepare has already told the user about a failed read; -1 tells the caller that nothing was
    // saved.
    if (!dialog.Prepare(id, 0))
        return -1;
    return dialog.Run(-1);
}

bool TPersonDlg::Prepare(int id, int kind)
{
    // Clearing first gives the fields that a stored entry leaves unset, such as an unknown
    // birthday, their defaults. It also keeps m_id at 0 until the record has been read.
    ClearForNew();
    cbType->setCurrentIndex(kind >= 0 && kind <= 2 ? kind : 0);
    if (id <= 0)
        return true;
    TPersonOrg person;
    if (!person.Load(id)) {
        ShowMsgBox(QStringLiteral("读取失败！"));
        return false;
    }
    m_id = id;
    edName->setText(person.Name);
    edAddress->setText(person.Address);
    edConnect->setText(person.Connect);
    cbType->setCurrentIndex(person.Type >= 0 && person.Type <= 2 ? person.Type : 0);
    // A stored mark outside the box falls back to the first one: with twelve items, 11 is kept and
    // 12 becomes 0.
    RzICBIcon->setCurrentIndex(person.Icon >= 0 && person.Icon < RzICBIcon->count() ? person.Icon : 0);
    if (person.Type == 0) {
        (person.IsMale ? RdMale : RdFeMale)->setChecked(true);
        // Day 0 means unknown, so the picker stays blank as ClearForNew left it.
        if (person.Birth > 0)
            dpkDate->SetDate(DateTimeToDate(person.Birth));
    }
    return true;
}

// The kind box is deliberately not reset here; Prepare sets it, and a further new entry starts
// with the kind last chosen.
void TPersonDlg::ClearForNew()
{
    m_id = 0;
    edName->clear();
    edConnect->clear();
    edAddress->clear();
    // A new person's birthday is unknown until it is given.
    dpkDate->SetBlank();
    RdMale->setChecked(true);
    RzICBIcon->setCurrentIndex(0);
    // The kind box has not changed, so no signal would bring the visibility up to date.
    TypeChanged();
    edName->setFocus();
}

// Hidden fields keep their contents, so switching the kind back and forth loses nothing typed.
void TPersonDlg::TypeChanged()
{
    const int kind = cbType->currentIndex();
    for (QWidget *w : {static_cast<QWidget *>(lbBirth), static_cast<QWidget *>(dpkDate), static_cast<QWidget *>(lbSex),
                       static_cast<QWidget *>(RdMale), static_cast<QWidget *>(RdFeMale)})
        w->setVisible(kind == 0);
    lbIcon->setVisible(kind == 2);
    RzICBIcon->setVisible(kind == 2);
}

bool TPersonDlg::CheckInput()
{
    // SaveItem trims in the same way, so the name tested here is the name that gets stored.
    const QString name = edName->text().trimmed();
    if (name.isEmpty())
        return Warn(edName, QStringLiteral("请输入名称！"));
    TPersonOrg other;
    // The id tells the lookup which entry is being edited; it is 0 for a new one.
    other.ID = m_id;
    if (other.NameExists(name))
        return Warn(edName, QStringLiteral("该名称已经存在，请重新输入!"));
    // A family member's birthday may be left blank (unknown); a given one must be a date.
    if (cbType->currentIndex() != 0 || dpkDate->IsBlank())
        return true;
    // Both limits are excluded: day 0 is reserved for an unknown birthday, and 2999-12-31 is the
    // last date accepted.
    const QDate birth = dpkDate->date();
    if (!birth.isValid() || birth <= DateZero() || birth >= QDate(3000, 1, 1))
        return Warn(dpkDate, QStringLiteral("请输入正确的日期格式！"));
    return true;
}

int TPersonDlg::SaveItem()
{
    const int kind = cbType->currentIndex();
    TPersonOrg person;
    person.ID = m_id;
    // The record is filled from the fields without a Load, so the flag has to mark it as an
    // existing entry when there is an id.
    person.Loaded = m_id > 0;
    person.Type = kind;
    person.Name = edName->text().trimmed();
    person.Address = edAddress->text().trimmed();
    person.Connect = edConnect->text().trimmed();
    // Mark and sex are stored for every kind, even while their fields are hidden; only the
    // birthday is dropped for other kinds.
    person.Icon = RzICBIcon->currentIndex();
    person.IsMale = RdMale->isChecked();
    // An unknown birthday is the book's empty date (day 0), stored as no date.
    person.Birth = kind == 0 && !dpkDate->IsBlank() ? DateToDateTime(dpkDate->date()) : 0;
    if (!person.Save()) {
        ShowMsgBox(QStringLiteral("保存失败！"));
        return 0;
    }
    // Until ClearForNew resets it, a further save carries this id and so goes to the same entry.
    m_id = person.ID;
    return person.ID;
}
