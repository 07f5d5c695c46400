/*
 * Holds one replaceable function that lists online banks and fills or sets controls from it;
 * nothing is cached, so each call asks the source again.
 */
#include "entry/wizards/OnlineBankList.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

TOnlineBankSource &source()
{
    // Built on first use, so it exists however early a source is installed.
    static TOnlineBankSource installed;
    return installed;
}

} // namespace

void SetOnlineBankSource(TOnlineBankSource source_)
{
    source() = std::move(source_);
}

QList<TOnlineBank> InstalledOnlineBanks()
{
    return source() ? source()() : QList<TOnlineBank>();
}

void FillOnlineBankCombo(QComboBox &combo)
{
    combo.clear();
    for (const TOnlineBank &bank : InstalledOnlineBanks())
        combo.addItem(bank.Name, bank.ID);
    combo.setCurrentIndex(-1);
}

void OfferOnlineBox(QCheckBox &box)
{
    const bool any = !InstalledOnlineBanks().isEmpty();
    if (!any)
        box.setChecked(false);
    box.setEnabled(any);
    box.setToolTip(any ? QString() : QStringLiteral("没有发现网银插件，请联网更新插件"));
}

int ChosenOnlineBank(const QComboBox &combo)
{
    return combo.currentIndex() < 0 ? 0 : combo.currentData().toInt();
}

bool SelectOnlineBank(QComboBox &combo, int id)
{
    // Ids of 0 or less mean no choice, matching what ChosenOnlineBank returns.
    const int index = id > 0 ? combo.findData(id) : -1;
    combo.setCurrentIndex(index);
    return index >= 0;
}
