#pragma once
// The online banks a screen offers for an account kept in step with online banking: the installed
// online-banking plug-ins, each by its name with the plug-in's id. The plug-in list installs its
// source at start-up; until then (and in tests that install none) no online bank is offered.

#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;

struct TOnlineBank {
    QString Name;
    int ID = 0;
    bool operator==(const TOnlineBank &) const = default;
};

using TOnlineBankSource = std::function<QList<TOnlineBank>()>;

// Installs the source of the plug-ins (an empty function removes it).
void SetOnlineBankSource(TOnlineBankSource source);
// The installed plug-ins now; none without a source.
QList<TOnlineBank> InstalledOnlineBanks();

// Fills a combo box with the installed plug-ins (the id as each item's data), none chosen.
void FillOnlineBankCombo(QComboBox &combo);
// An account can be made an online one only while a plug-in is installed: without one the
// "联网账户" box is unticked and disabled, its hint saying why.
void OfferOnlineBox(QCheckBox &box);
// The id of the chosen plug-in; 0 when none is chosen.
int ChosenOnlineBank(const QComboBox &combo);
// Chooses the plug-in with that id; none is chosen when no item has it. True when one was found.
bool SelectOnlineBank(QComboBox &combo, int id);
