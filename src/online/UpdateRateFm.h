#pragma once
// "获取理财信息": the page that runs the deposit-rate, exchange-rate and fee update and downloads the
// weekly information page, with its options (settings "TUpdateRateFm"/"Option": bit 0 deposit
// rates, bit 1 exchange rates, bit 3 the weekly page; the fee item always starts unchecked), its
// log, an abort button and a progress bar.

#include <QList>
#include <QString>
#include <memory>

#include "online/UpdatePage.h"

class QCheckBox;

// Why a fetched weekly page is not taken ("" when it is): too short, or cut before its closing
// html element.
QString WeeklyPageFault(const QString &page);
class TRateUpdate;
class TWebDownloader;

class TUpdateRateFm : public TUpdatePage
{
    Q_OBJECT
public:
    static constexpr const char *WeeklyPath = "/download/configure/info.htm";
    static constexpr int WeeklyMinimumLength = 500;
    // The items of RzCheckGroup.
    enum { ItemDeposit, ItemExchange, ItemFees, ItemWeekly };

    TUpdateRateFm(const QString &webService, const QString &downloadHost, QWidget *parent = nullptr);
    ~TUpdateRateFm() override;

    // The weekly page: stored (in the user's html folder) only when it came whole (a 2xx answer as
    // long as announced, longer than WeeklyMinimumLength and closing its html element); otherwise the
    // stored page stays and the log gives the cause.
    void DownloadWeekly();
    bool CanUpdate() const override;
    // Whether the last run was cancelled.
    bool Aborted() const;
    // Checks exactly the items given (by the item numbers above).
    void CheckOnly(std::initializer_list<int> items);
    // Whether a run stores the checked items as the page's option (the host's one-step update
    // runs the items one by one and keeps the user's choice).
    bool KeepOptions = true;

    // Where the weekly page is stored.
    static QString WeeklyFile();

    QList<QCheckBox *> RzCheckGroup; // deposit, exchange, fees, weekly page

protected:
    void Run() override;
    void Abort() override;

private:
    void LoadOptions();
    void SaveOptions();

    QString m_downloadHost;
    std::unique_ptr<TRateUpdate> m_update;
    TWebDownloader *m_weekly = nullptr; // the weekly page's fetch while it runs
    bool m_aborted = false;
};
