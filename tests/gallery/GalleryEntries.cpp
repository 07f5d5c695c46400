// The table of the gallery's screens. Each entry builds one page, dialog or control as a user sees
// it (filled from the sample book where it shows book data); a new screen adds its entry here.
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Gallery.h"
#include "controls/Calculator.h"
#include "controls/ControlUtils.h"
#include "controls/DropFM.h"
#include "controls/DropdownDateTimeUnt.h"
#include "controls/HeaderPanel.h"
#include "controls/LBBmpButton.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/MonthDay.h"
#include "controls/PickListFill.h"
#include "controls/TitlePanel.h"
#include "controls/ViewBarList.h"
#include "controls/WizardCtrl.h"
#include "controls/fqDatetimePicker.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "shell/OkCancelDialogFm.h"
#include "shell/PwdCheckFm.h"
#include "shell/SplashForm.h"
#include "store/Book.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// A pop-up drawn in place under the control that dropped it down: the control at the top of a white
// host, the pop-up as a child below it, right edges aligned.
Widget InUse(const QString &caption, QWidget *control, QWidget *popup, int controlWidth)
{
    auto host = std::make_unique<QWidget>();
    host->setFont(ProgramFont());
    host->setAutoFillBackground(true);
    QPalette p = host->palette();
    p.setColor(QPalette::Window, QColor(236, 233, 216));
    host->setPalette(p);
    auto *label = new QLabel(caption, host.get());
    label->setGeometry(8, 10, 60, 21);
    control->setParent(host.get());
    control->setGeometry(70, 10, controlWidth, 21);
    popup->setParent(host.get(), Qt::Widget);
    const int right = 70 + controlWidth;
    popup->move(std::max(0, right - popup->width()), 31);
    popup->show();
    host->resize(std::max(right, popup->width()) + 10, 31 + popup->height() + 10);
    return host;
}

// The pick-list pop-up with a list's items and its "新增" button.
TDropFM *PopupOf(TLBDropDownList &list)
{
    auto *popup = new TDropFM;
    popup->ShowAddNew(true);
    popup->Fill(list.Items);
    popup->Items = &list.Items;
    popup->resize(popup->width(), popup->HeightForRows(int(list.Items.size())));
    return popup;
}

Widget DropDownListInUse(GalleryContext &)
{
    auto *list = new TLBDropDownList;
    FillCategoryDropDown(*list, false);
    if (list->Items.isEmpty())
        return nullptr;
    list->SetKey(list->Items[0].Key);
    TDropFM *popup = PopupOf(*list);
    popup->Tree()->setCurrentItem(popup->Tree()->topLevelItem(0));
    return InUse(QStringLiteral("收支项目"), list, popup, 150);
}

// The pop-up of the account list while the user searches.
Widget DropFMSearching(GalleryContext &)
{
    auto *list = new TLBDropDownList;
    FillAcctDropDown(0, 3, *list);
    if (list->Items.isEmpty())
        return nullptr;
    TDropFM *popup = PopupOf(*list);
    popup->PreSearch(QLatin1Char('g'));
    return InUse(QStringLiteral("账户"), list, popup, 150);
}

Widget CalcuEditInUse(GalleryContext &)
{
    auto *edit = new TLBCalcuEdit;
    edit->setText(QStringLiteral("1,234.50"));
    auto *form = new TCalcuFm(edit);
    form->Calculator()->Engine().PressKeys("+0.1+0.2");
    form->Calculator()->Press('+');
    return InUse(QStringLiteral("金额"), edit, form, 120);
}

Widget DatetimePickerInUse(GalleryContext &)
{
    auto *picker = new TLBDatetimePicker;
    picker->SetDate(QDate(2026, 12, 15));
    auto *popup = new TDropdowndate;
    popup->SetColors(picker->CalendarTitleColor(), picker->CalendarTlFontColor(), picker->CalendarBackColor(),
                     picker->CalendarBkFontColor());
    popup->SetCalendarDate(picker->date());
    popup->ShowToday();
    return InUse(QStringLiteral("日期"), picker, popup, 110);
}

template <typename Form>
Widget CalendarForm(GalleryContext &)
{
    auto form = std::make_unique<Form>();
    form->setWindowFlags(Qt::Widget);
    form->SetCalendarDate(QDate(2026, 12, 15));
    form->ShowToday();
    return form;
}

Widget ViewBar(GalleryContext &)
{
    auto bar = std::make_unique<TViewBarList>();
    bar->resize(160, 300);
    bar->AddBar(-1, 1, QStringLiteral("我的账务中心"), 0, QStringLiteral("TFinanceCenterFm"));
    bar->AddBar(1, 11, QStringLiteral("存单列表"), 0, QStringLiteral("TSavingAccountListFm"));
    bar->AddBar(-1, 2, QStringLiteral("记账"), 0, QStringLiteral("TCategoryRegisterFm"));
    bar->AddBar(2, 21, QStringLiteral("钱包现金"), 1, QStringLiteral("TCashRegisterFm"));
    bar->AddBar(-1, 4, QStringLiteral("报表中心"), 0, QStringLiteral("TReportsCenterFm"));
    return bar;
}

Widget TitlePanel(GalleryContext &)
{
    auto panel = std::make_unique<TTitlePanel>();
    panel->SetTitle(QStringLiteral("我的账户"));
    panel->resize(260, 160);
    return panel;
}

Widget HeaderPanel(GalleryContext &)
{
    auto panel = std::make_unique<THeaderPanel>();
    panel->SetTitle(QStringLiteral("收支分类"));
    panel->resize(300, 180);
    return panel;
}

Widget BmpButton(GalleryContext &)
{
    auto button = std::make_unique<TLBBmpButton>();
    button->SetPicture(ResourcePicture(QStringLiteral("OPERATE")));
    button->resize(60, 24);
    return button;
}

Widget WizardCtrl(GalleryContext &)
{
    auto wizard = std::make_unique<TWizardCtrl>();
    wizard->resize(420, 40);
    return wizard;
}

Widget MainForm(GalleryContext &context)
{
    // The shell before it opened a book.
    auto form = std::make_unique<TMainForm>(&context.Book);
    form->resize(800, 560);
    return form;
}

} // namespace

const std::vector<GalleryEntry> &GalleryEntries()
{
    static const std::vector<GalleryEntry> entries = {
        {QStringLiteral("TLBDropDownList"), DropDownListInUse},
        {QStringLiteral("TDropFM"), DropFMSearching},
        {QStringLiteral("TLBCalcuEdit"), CalcuEditInUse},
        {QStringLiteral("TLBDatetimePicker"), DatetimePickerInUse},
        {QStringLiteral("TDropdowndate"), CalendarForm<TDropdowndate>},
        {QStringLiteral("TMonthDayFm"), CalendarForm<TMonthDayFm>},
        {QStringLiteral("TViewBarList"), ViewBar},
        {QStringLiteral("TTitlePanel"), TitlePanel},
        {QStringLiteral("THeaderPanel"), HeaderPanel},
        {QStringLiteral("TLBBmpButton"), BmpButton},
        {QStringLiteral("TWizardCtrl"), WizardCtrl},
        {QStringLiteral("TOkCancelDialogFm"), [](GalleryContext &) -> Widget { return std::make_unique<TOkCancelDialogFm>(); }},
        {QStringLiteral("TpwdCheckFm"), [](GalleryContext &) -> Widget { return std::make_unique<TpwdCheckFm>(QStringLiteral("例子账簿")); }},
        {QStringLiteral("TSplashForm"), [](GalleryContext &) -> Widget { return std::make_unique<TSplashForm>(); }},
        {QStringLiteral("TMainForm"), MainForm},
    };
    return entries;
}
