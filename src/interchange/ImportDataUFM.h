#pragma once
// "导入数据": reads an interchange document into the open book, the sections the user ticks. The
// importer asks before a file changes balances or deletes a period's transactions; the whole import
// is one write, so a refusal or a failure leaves the book as it was. The sections chosen are kept in
// the settings ini under "TImportDataFm" after an import that did not fail; the file name starts as
// the default name each time the dialog opens. A refusal's box gives the importer's reason; No to one of
// the importer's questions says that nothing was imported; an import that passed transactions over
// names them.

#include <QStringList>

#include "interchange/InOutDataFm.h"

class QGroupBox;
class QPushButton;

class TImportDataFm : public TInOutDataFm
{
    Q_OBJECT
public:
    explicit TImportDataFm(QWidget *parent = nullptr);

    QPushButton *edBrowser;
    QGroupBox *OPtionsGroup;

    void BtnOkClick() override;
    void edBrowserClick() { BrowseFile(false); }
    bool CheckImportInput();
    // 0 imported; a negative value when it failed or the user declined.
    int RunImport();

private:
    void FormCreate();
    // "导入成功", or what was passed over when something was.
    QString SuccessText() const;
    QString m_lastError;
    QStringList m_passedOver;
    QStringList m_storedOtherwise;
};

// Shows the import dialog modally, owned by the window; after a successful import the current page
// is refreshed. The dialog's result.
int ImportData(QWidget *owner);
