#pragma once
// "新建网银联网账户": the user picks one of the installed online-banking plug-ins, and that plug-in
// creates the accounts: it runs with operation 1, fetches the customer's accounts from its bank and
// returns them as an interchange document, which the plug-in host imports (bound to the plug-in).
// The wizard itself creates no account. Its Back button ("更新插件") updates the plug-ins.

#include <functional>
#include <memory>

#include "entry/wizards/UAcctGuideMain.h"

class QComboBox;
class QLabel;
class TPluginList;

class TNewOnlineBankAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewOnlineBankAcct(QWidget *parent = nullptr);
    ~TNewOnlineBankAcct() override;

    // The wizard with the plug-in of bankId preselected (the first when none has it); on "完成" the
    // chosen plug-in's operation 1. True when its document was imported; false when cancelled or the
    // plug-in failed (the plug-in host has said why).
    static bool Run(int bankId);

    // Fills the list and preselects bankId's plug-in.
    void Start(int bankId) override;
    // A plug-in must be chosen: "请选择联网银行！".
    bool CheckInput() override;
    // The chosen plug-in's id; 0 when none.
    int ChosenBank() const;

    // The plug-in update that "更新插件" runs; true when it installed or changed plug-ins. The
    // online updates install it; without one the button changes nothing.
    static void SetPluginUpdater(std::function<bool()> updater);

    QLabel *Label1;
    QComboBox *cbBankList;
    QLabel *lbInfo;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Image1;

private:
    // The folder scanned again, the list refilled, the hint set.
    void FillBankList();
    void WizardCtrlBackClick();

    std::unique_ptr<TPluginList> m_plugins;
};
