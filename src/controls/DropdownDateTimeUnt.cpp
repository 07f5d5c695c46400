/*
 * Builds a month calendar from a title strip, a weekday row, a QCalendarWidget and a bottom strip,
 * and runs it as a modal pop-up that yields a date value. The calendar's selected date is the
 * shared state: arrows, month menu and year edit compute a new date from it and pass it to
 * SetCalendarDate, and DateShown copies it back to the labels. TCalendarPopup only navigates,
 * while TDropdowndate adds the clicks that store Date and close. A caller sets Date, calls ShowAt
 * and reads Date again when the result is Accepted.
 */
#include "controls/DropdownDateTimeUnt.h"

#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/PopupHook.h"
#include "store/Clock.h"
#include "store/DateTime.h"

namespace {

// Set by the TDropdowndate constructor; QPointer turns null by itself when that object is
// destroyed, so the destructor has nothing to reset.
QPointer<TDropdowndate> currentDropdown;

// A QLabel has no clicked signal, so the given filter object receives the mouse presses and acts
// on them.
QLabel *clickableLabel(const QString &text, QWidget *parent, QObject *filter)
{
    auto *label = new QLabel(text, parent);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(filter);
    return label;
}

// A month arrow: a solid triangle in the title strip's text colour, so that it stands out on the
// strip whatever the style draws for an arrow button.
QIcon arrowIcon(Qt::ArrowType arrow, const QColor &color)
{
    QPixmap picture(10, 10);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPolygonF left{{8, 0}, {8, 10}, {1, 5}};
    const QPolygonF right{{2, 0}, {2, 10}, {9, 5}};
    painter.drawPolygon(arrow == Qt::LeftArrow ? left : right);
    return QIcon(picture);
}

QToolButton *arrowButton(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // Remembers the direction, because SetColors draws the icon later and again at each colour
    // change.
    button->setProperty("arrow", int(arrow));
    button->setIconSize(QSize(10, 10));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // A held button emits clicked again at each repeat, so each repeat moves one more month.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    button->setFixedSize(20, 20);
    return button;
}

const char16_t *const monthNames[12] = {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                        u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

} // namespace

// The years limit the spin edit and the dates limit the calendar, each independently. The colours
// and the first date are set last, because both calls touch widgets created throughout the
// constructor.
TCalendarPopup::TCalendarPopup(int clientHeight, int minYear, int maxYear, const QDate &minDate, const QDate &maxDate,
                               QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFixedSize(ClientWidth, clientHeight);
    setFont(ProgramFont());

    m_title = new QWidget(this);
    m_title->setObjectName(QStringLiteral("RzPTop"));
    m_title->setFixedHeight(StripHeight);
    m_title->setAutoFillBackground(true);
    m_title->installEventFilter(this);
    QFont titleFont = ProgramFont();
    titleFont.setPixelSize(15);
    m_title->setFont(titleFont);
    m_prior = arrowButton(Qt::LeftArrow, m_title);
    m_next = arrowButton(Qt::RightArrow, m_title);
    m_yearLabel = clickableLabel(QString(), m_title, this);
    m_yearLabel->setObjectName(QStringLiteral("Labelyear"));
    m_yearUnit = clickableLabel(QStringLiteral("年"), m_title, this);
    m_monthLabel = clickableLabel(QString(), m_title, this);
    m_monthLabel->setObjectName(QStringLiteral("Labelm"));
    m_monthUnit = clickableLabel(QStringLiteral("月"), m_title, this);
    m_yearEdit = new QSpinBox(m_title);
    m_yearEdit->setObjectName(QStringLiteral("RzEdtYear"));
    m_yearEdit->setRange(minYear, maxYear);
    m_yearEdit->setFixedHeight(17);
    m_yearEdit->setFont(ProgramFont());
    // Fixed colours keep the edit readable whatever palette the title strip is given.
    m_yearEdit->setStyleSheet(QStringLiteral("color: black; background: white;"));
    m_yearEdit->hide();
    auto *titleLayout = new QHBoxLayout(m_title);
    titleLayout->setContentsMargins(2, 0, 2, 0);
    titleLayout->setSpacing(1);
    titleLayout->addWidget(m_prior);
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_yearEdit);
    titleLayout->addWidget(m_yearLabel);
    titleLayout->addWidget(m_yearUnit);
    titleLayout->addSpacing(8);
    titleLayout->addWidget(m_monthLabel);
    titleLayout->addWidget(m_monthUnit);
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_next);

    // The weekday header: the caption's seven names, each centred over its calendar column.
    m_weekdays = new QWidget(this);
    m_weekdays->setObjectName(QStringLiteral("RzPanel1"));
    m_weekdays->setAccessibleName(WeekdayCaption());
    m_weekdays->setAutoFillBackground(true);
    m_weekdays->setFixedHeight(18);
    auto *weekdayLayout = new QHBoxLayout(m_weekdays);
    weekdayLayout->setContentsMargins(0, 0, 0, 0);
    weekdayLayout->setSpacing(0);
    // The caption pads its names with runs of spaces; skipping the empty parts leaves exactly
    // seven names, which share the width equally.
    for (const QString &name : WeekdayCaption().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        auto *day = new QLabel(name, m_weekdays);
        day->setAlignment(Qt::AlignCenter);
        weekdayLayout->addWidget(day, 1);
    }

    m_calendar = new QCalendarWidget(this);
    m_calendar->setNavigationBarVisible(false);
    // The pop-up's size holds, not the calendar's own wish: its rows and columns share what is left.
    m_calendar->setMinimumSize(1, 1);
    // The day grid is an inner table view of QCalendarWidget, reached by a search for its type; if
    // none is found, the sizing is skipped.
    if (auto *view = m_calendar->findChild<QTableView *>()) {
        view->setMinimumSize(1, 1);
        for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()}) {
            header->setMinimumSectionSize(1);
            header->setSectionResizeMode(QHeaderView::Stretch);
        }
    }
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    // Must agree with WeekdayCaption, which starts with Sunday, since the calendar's own header is
    // switched off.
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(minDate, maxDate);
    // Weekends are drawn as the other days.
    QTextCharFormat plain;
    m_calendar->setWeekdayTextFormat(Qt::Saturday, plain);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, plain);
    // Presses on the day grid go to the inner widgets, not to the calendar, so the filter is
    // installed on them; it uses these presses to hide the year edit.
    for (QWidget *child : m_calendar->findChildren<QWidget *>())
        child->installEventFilter(this);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("RzPanel3"));
    m_bottom->setFixedHeight(StripHeight);
    m_bottom->setAutoFillBackground(true);
    m_bottom->installEventFilter(this);
    // Only created here; the derived class decides what a click on it does.
    m_today = new QPushButton(QStringLiteral("今天"), m_bottom);
    m_today->setFixedSize(40, 20);
    m_today->setFocusPolicy(Qt::NoFocus);
    m_nowLabel = new QLabel(m_bottom);
    m_nowLabel->setObjectName(QStringLiteral("Labelnow"));
    auto *bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(4, 1, 4, 1);
    bottomLayout->addWidget(m_today);
    bottomLayout->addWidget(m_nowLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_weekdays);
    layout->addWidget(m_calendar, 1);
    layout->addWidget(m_bottom);

    m_monthMenu = new QMenu(this);
    for (int m = 1; m <= 12; ++m) {
        QAction *item = m_monthMenu->addAction(QString::fromUtf16(monthNames[m - 1]));
        item->setData(m);
        connect(item, &QAction::triggered, this, [this, m] { ChooseMonth(m); });
    }

    // A new selection and a new page both refresh the labels, which show the selected date rather
    // than the page.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TCalendarPopup::DateShown);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &TCalendarPopup::DateShown);
    // Pressed comes before clicked, so the year edit is gone before the month moves. The arrows
    // take no focus and would not close it otherwise.
    connect(m_prior, &QToolButton::pressed, m_yearEdit, &QWidget::hide);
    connect(m_next, &QToolButton::pressed, m_yearEdit, &QWidget::hide);
    connect(m_prior, &QToolButton::clicked, this, [this] { MoveMonths(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { MoveMonths(1); });
    connect(m_yearEdit, &QSpinBox::valueChanged, this, &TCalendarPopup::ChooseYear);

    SetColors(ToQColor(DefaultTitleColor), Qt::white, Qt::white, Qt::black);
    SetCalendarDate(Clock::today());
}

void TCalendarPopup::SetColors(const QColor &titleColor, const QColor &titleFontColor, const QColor &backColor,
                               const QColor &fontColor)
{
    QPalette title = m_title->palette();
    title.setColor(QPalette::Window, titleColor);
    title.setColor(QPalette::WindowText, titleFontColor);
    m_title->setPalette(title);
    for (QLabel *label : {m_yearLabel, m_yearUnit, m_monthLabel, m_monthUnit})
        label->setPalette(title);
    // The icons are pixmaps with the colour painted in, so they cannot follow a palette and are
    // drawn again.
    for (QToolButton *arrow : {m_prior, m_next})
        arrow->setIcon(arrowIcon(Qt::ArrowType(arrow->property("arrow").toInt()), titleFontColor));
    for (QWidget *strip : {static_cast<QWidget *>(m_weekdays), m_bottom}) {
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, backColor);
        strip->setPalette(p);
    }
    // Read after the loop above, so that the copy already holds the new background and only the
    // text colour changes.
    QPalette header = m_weekdays->palette();
    header.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    m_weekdays->setPalette(header);
    for (QLabel *day : m_weekdays->findChildren<QLabel *>())
        day->setPalette(header);
    QPalette calendar = m_calendar->palette();
    calendar.setColor(QPalette::Base, backColor);
    calendar.setColor(QPalette::Window, backColor);
    calendar.setColor(QPalette::Text, fontColor);
    calendar.setColor(QPalette::WindowText, fontColor);
    // The days of the neighbouring months are drawn in the disabled text colour: grey.
    calendar.setColor(QPalette::Disabled, QPalette::Text, OtherMonthColor());
    m_calendar->setPalette(calendar);
}

QColor TCalendarPopup::OtherMonthColor()
{
    return QColor(160, 160, 160);
}

QString TCalendarPopup::WeekdayCaption()
{
    return QStringLiteral("  日   一   二   三   四   五   六");
}

QDate TCalendarPopup::CalendarDate() const
{
    return m_calendar->selectedDate();
}

void TCalendarPopup::SetCalendarDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    // The page follows the date the calendar really selected, which may differ from the one passed
    // in when that is out of range.
    m_calendar->setCurrentPage(m_calendar->selectedDate().year(), m_calendar->selectedDate().month());
    // Called directly because the calendar sends no signal when neither the selection nor the page
    // changes, as can happen for the first date.
    DateShown();
}

bool TCalendarPopup::MoveMonths(int months)
{
    // addMonths shortens the day where needed: 31 January 2024 plus 1 gives 29 February, and minus
    // 1 from there gives 29 January, so the original day does not come back.
    const QDate target = CalendarDate().addMonths(months);
    if (!target.isValid() || target < m_calendar->minimumDate() || target > m_calendar->maximumDate())
        return false;
    SetCalendarDate(target);
    return true;
}

bool TCalendarPopup::MoveYears(int years)
{
    // 29 February 2024 plus 1 year gives 28 February 2025.
    const QDate target = CalendarDate().addYears(years);
    if (!target.isValid() || target < m_calendar->minimumDate() || target > m_calendar->maximumDate())
        return false;
    SetCalendarDate(target);
    return true;
}

void TCalendarPopup::ChooseMonth(int month)
{
    // The difference stays within the year: from November, choosing February moves by 2 - 11 = -9
    // months.
    MoveMonths(month - CalendarDate().month());
    m_monthLabel->setText(QString::number(month));
}

// Runs at each value change of the year edit. From 2024, the value 2021 moves by -3 years, keeping
// month and day where they exist.
void TCalendarPopup::ChooseYear(int year)
{
    MoveYears(year - CalendarDate().year());
}

// Only moves the calendar; the pop-up stays open and no date is chosen.
void TCalendarPopup::GoToToday()
{
    SetCalendarDate(Clock::today());
}

void TCalendarPopup::DateShown()
{
    const QDate d = CalendarDate();
    m_monthLabel->setText(QString::number(d.month()));
    m_yearLabel->setText(QString::number(d.year()));
}

// The text is a snapshot, so it has to be refreshed at each opening to stay right after midnight.
void TCalendarPopup::ShowToday()
{
    m_nowLabel->setText(Clock::today().toString(QLatin1String(DateFormat)));
}

void TCalendarPopup::ShowYearEdit()
{
    // Filling the edit must not count as a choice. For a date in 1900 and a range from 1950,
    // setValue stores 1950, and its signal would move the calendar by 50 years.
    const QSignalBlocker quiet(m_yearEdit);
    m_yearEdit->setValue(CalendarDate().year());
    m_yearEdit->show();
    m_yearEdit->setFocus();
    m_yearEdit->selectAll();
}

void TCalendarPopup::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *today = menu.addAction(QStringLiteral("转到今天"));
    // A dismissed menu returns null, which never equals the action, so nothing moves.
    if (menu.exec(event->globalPos()) == today)
        GoToToday();
}

bool TCalendarPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_monthLabel || watched == m_monthUnit) {
            m_yearEdit->hide();
            // popup returns at once; the choice arrives later through the item's triggered signal
            // and ChooseMonth.
            m_monthMenu->popup(m_monthLabel->mapToGlobal(QPoint(0, m_monthLabel->height())));
            return true;
        }
        if (watched == m_yearLabel || watched == m_yearUnit) {
            ShowYearEdit();
            return true;
        }
        // Parent and grandparent are both tested because the table view is a child of the calendar
        // and its viewport lies one level deeper. The press is passed on, so the day under it
        // still reacts.
        if (watched == m_title || watched == m_bottom || watched->parent() == m_calendar
            || (watched->parent() && watched->parent()->parent() == m_calendar))
            m_yearEdit->hide();
    }
    return QDialog::eventFilter(watched, event);
}

// --- TDropdowndate -----------------------------------------------------------------------------

TDropdowndate::TDropdowndate(QWidget *parent)
    : TCalendarPopup(ClientHeight, 1950, 3000, QDate(1899, 12, 31), QDate(2999, 12, 31), parent)
{
    setObjectName(QStringLiteral("Dropdowndate"));
    currentDropdown = this;
    m_clear = new QPushButton(QStringLiteral("清除"), m_bottom);
    m_clear->setFixedSize(40, 20);
    // Stays hidden unless the owner shows it through ClearButton.
    m_clear->hide();
    m_bottom->layout()->addWidget(m_clear);
    // The clicked signal comes from the mouse only, so moving by arrows, menu or year edit changes
    // the selection without closing the pop-up.
    connect(Calendar(), &QCalendarWidget::clicked, this, [this](const QDate &day) {
        Date = DateToDateTime(day);
        accept();
    });
    connect(m_today, &QPushButton::clicked, this, [this] {
        // Takes the clock's value, not the selected day, so it does not matter where the calendar
        // was moved.
        Date = Clock::nowValue();
        accept();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // Clearing also ends with Accepted, so the caller recognises it by the value 0. A rejected
        // pop-up leaves Date untouched.
        Date = 0;
        accept();
    });
}

TDropdowndate::~TDropdowndate() = default;

// Gives the most recently constructed pop-up while that object exists, and null before the first
// one or after its destruction.
TDropdowndate *TDropdowndate::Current()
{
    return currentDropdown;
}

int TDropdowndate::ShowAt(const QRect &rect)
{
    const QDate date = DateTimeToDate(Date);
    // An invalid or out-of-range Date opens on today instead. This sets the calendar only; Date
    // keeps its value until a choice is made.
    SetCalendarDate(date.isValid() && date >= Calendar()->minimumDate() && date <= Calendar()->maximumDate() ? date : Clock::today());
    ShowToday();
    try {
        return ExecPopupAt(*this, PopupPositionUnder(rect, size(), WorkAreaOf(this)));
    } catch (const std::exception &) {
        // If running the pop-up throws, the hook is removed here and the caller sees an ordinary
        // cancel.
        RemovePopupHook();
        return Rejected;
    }
}
