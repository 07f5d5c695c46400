#pragma once
// "获取证券价格" and "获取基金净值": the pages that store the closing prices of securities and the net
// values of open-end funds, for the latest day, one day or a period of at most 31 days (fetched from
// its end backwards); the securities page also reads price files of the user's and can keep to the
// held securities (settings "TUpdateSecuPriceFm"/"Option", default on).

#include <QDate>
#include <QList>
#include <QStringList>
#include <memory>

#include "online/UpdatePage.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class TLBDatetimePicker;
class TPriceUpdate;
enum class TPriceReplyKind;

class TUpdatePriceFm : public TUpdatePage
{
    Q_OBJECT
public:
    // The items of RzRadioGroup.
    enum { ItemLatest, ItemDay, ItemPeriod, ItemFiles };

    ~TUpdatePriceFm() override;

    // The selected item; -1 when none.
    int Selected() const;
    // The files the files item reads, in order.
    const QStringList &Files() const { return m_files; }
    TPriceUpdate &Update() { return *m_update; }

    QGroupBox *RzRadioGroup;
    QList<QRadioButton *> RzRadioItems;
    TLBDatetimePicker *RzDTESomeDay;
    TLBDatetimePicker *RzDTEBeginDay;
    TLBDatetimePicker *RzDTEEndDay;

protected:
    TUpdatePriceFm(TPriceReplyKind kind, const QString &webService, const QStringList &items, QWidget *parent);
    void Run() override;
    void Abort() override;
    // The items' enabling of the pickers (and of the file browser).
    virtual void RzRadioGroupClick();
    // Before a run: the securities page stores its option.
    virtual void BeforeRun() {}
    QGridLayout *OptionGrid() const { return m_grid; }

    std::unique_ptr<TPriceUpdate> m_update;
    QStringList m_files;

private:
    // Refuses a date that is missing (with its message, the picker focused).
    bool DateGiven(TLBDatetimePicker *picker, const QString &message);

    QGridLayout *m_grid;
};

class TUpdateSecuPriceFm : public TUpdatePriceFm
{
    Q_OBJECT
public:
    explicit TUpdateSecuPriceFm(const QString &webService, QWidget *parent = nullptr);

    // "浏览": the open dialog (several files may be chosen); the chosen files are shown in RzEFile,
    // one a line.
    void RzBBBrowseFileClick();

    QCheckBox *RzCBOnlyHave;
    QPlainTextEdit *RzEFile;
    QPushButton *RzBBBrowseFile = nullptr;

protected:
    void RzRadioGroupClick() override;
    void BeforeRun() override;
};

class TUpdateFundPriceFm : public TUpdatePriceFm
{
    Q_OBJECT
public:
    explicit TUpdateFundPriceFm(const QString &webService, QWidget *parent = nullptr);
};
