// The list pages of categories, persons and currencies with their dialogs, on the sample book.
#include <QLineEdit>

#include "Gallery.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "entry/lists/CategoryList.h"
#include "entry/lists/CurrList.h"
#include "entry/lists/CurrUDG.h"
#include "entry/lists/EditCategory.h"
#include "entry/lists/ExchangeRateUDG.h"
#include "entry/lists/PersonList.h"
#include "entry/lists/PersonUDG.h"
#include "entry/lists/SavingAccountList.h"
#include "model/PersonOrg.h"
#include "store/BaseObject.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// The query must name its result column v, because the value is fetched by that name. A value that
// does not convert to a number comes out as 0.
int firstId(const QString &sql)
{
    return TLbQuery().GetSQLValue(sql, QStringLiteral("v")).toInt();
}

// Data is loaded before the tab is chosen, and the default of -1 leaves the page on the tab it
// opens with. The test on tab is made at run time, so each Page type must have a SetPage(int),
// even one that is only built without a tab.
template <typename Page>
Widget listPage(int tab = -1)
{
    auto page = std::make_unique<Page>();
    page->resize(760, 460);
    page->ApplyColorScheme(1);
    page->RefreshData();
    if (tab >= 0)
        page->SetPage(tab);
    return page;
}

// The sample book names nobody: the page shows a family member, a contact and a bank.
Widget PersonPage(GalleryContext &)
{
    // The persons are saved to the book, so the count keeps a second build from adding them again.
    if (firstId(QStringLiteral("select count(*) as v from TBPerson")) == 0) {
        // The rvalue reference takes each temporary as it is, without cutting it down to the base
        // type, so Save() runs on the family member, contact or bank itself.
        const auto add = [](TPersonOrg &&person, const char16_t *name, const char16_t *connect) {
            person.Name = QString::fromUtf16(name);
            person.Connect = QString::fromUtf16(connect);
            person.Birth = DateToDateTime(QDate(1980, 5, 1));
            person.Save();
        };
        add(TFamilies(), u"爸爸", u"13800000000");
        add(TOtherPerson(), u"王经理", u"010-12345678");
        add(TInstitution(), u"招商银行", u"95555");
    }
    return listPage<TPersonListFm>();
}

Widget CategoryEditor(GalleryContext &)
{
    auto editor = std::make_unique<TEditCategoryFm>();
    // Takes the lowest ID from 100 up that has a parent in ID1: with 100 (ID1 0) and 101 (ID1 100)
    // the editor gets 101.
    editor->Prepare(firstId(QStringLiteral("select min(ID) as v from TBCategory where ID>=100 and ID1<>0")));
    return editor;
}

Widget PersonDialog(GalleryContext &)
{
    auto dialog = std::make_unique<TPersonDlg>();
    dialog->Prepare(firstId(QStringLiteral("select min(ID) as v from TBPerson where Type=0")), 0);
    return dialog;
}

Widget InstitutionDialog(GalleryContext &)
{
    auto dialog = std::make_unique<TPersonDlg>();
    dialog->Prepare(0, 2);
    // Set after Prepare, so that nothing Prepare puts into the field can replace the name.
    dialog->edName->setText(QStringLiteral("招商银行"));
    return dialog;
}

Widget CurrencyDialog(GalleryContext &)
{
    auto dialog = std::make_unique<TCurrDlg>();
    dialog->Prepare(2);
    return dialog;
}

Widget RateDialog(GalleryContext &)
{
    auto dialog = std::make_unique<TExchangeRateDlg>();
    dialog->Prepare(0, 0);
    dialog->SelCurr1->SetKey(2);
    dialog->SelCurr2->SetKey(1);
    // The close-up handler is called by hand, with the list as its sender, because no user closes
    // the list here. Both currencies are chosen before it runs, and the rate is typed after it, so
    // the handler cannot overwrite 7.1234.
    dialog->SelCurr1->OnCloseUp(dialog->SelCurr1);
    dialog->edRate->setText(QStringLiteral("7.1234"));
    return dialog;
}

// Each name serves as the command-line filter and as the picture's file name, so a second view of
// one class needs a suffix of its own.
const GalleryTable lists({{QStringLiteral("TCategoryListFm"), [](GalleryContext &) { return listPage<TCategoryListFm>(); }},
                          {QStringLiteral("TEditCategoryFm"), CategoryEditor},
                          {QStringLiteral("TPersonListFm"), PersonPage},
                          {QStringLiteral("TPersonDlg"), PersonDialog},
                          {QStringLiteral("TPersonDlg_Institution"), InstitutionDialog},
                          {QStringLiteral("TCurrListFm"), [](GalleryContext &) { return listPage<TCurrListFm>(); }},
                          {QStringLiteral("TCurrListFm_Rates"), [](GalleryContext &) { return listPage<TCurrListFm>(1); }},
                          {QStringLiteral("TCurrDlg"), CurrencyDialog},
                          {QStringLiteral("TExchangeRateDlg"), RateDialog},
                          {QStringLiteral("TSavingAccountListFm"), [](GalleryContext &) { return listPage<TSavingAccountListFm>(); }}});

} // namespace
