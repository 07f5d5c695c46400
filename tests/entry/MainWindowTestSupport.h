#pragma once
// The real main window with the entry screens installed, on no book or on a new book "新家" on the
// wizards' fixed day, and the navigation bar clicked as the user does.

#include "ListsTestSupport.h"

#include "controls/ViewBarList.h"
#include "entry/EntryScreens.h"
#include "reports/MonthIncExpChart.h"
#include "shell/MainCtrl.h"
#include "shell/MainFormTestSupport.h"

// The real main window with the model and the entry screens installed; no book is loaded (the start-up
// timer that would open the first-run book is stopped).
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallModelHooks(books.book);
        RegisterModelTransKinds();
        InstallEntryScreens();
        InstallReportServices();
        books.settings.SetDelConf(false);
        form = std::make_unique<TMainForm>(&books.book);
        form->resize(windowSize);
        form->show();
        if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
            startUp->stop();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form->Ctrl().UnloadBook(true);
        form.reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
        Clock::reset();
    }

    QSize windowSize{1000, 700};
    BookFixture books;
    FakeShellServices services;
    std::unique_ptr<TMainForm> form;
};

// The main window on a new book "新家" on the wizards' fixed day.
class MainWindowBook : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(WizardToday, QTime(10, 30)));
        MainWindowFixture::SetUp();
        ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    }

    // Clicks the navigation bar's entry of the caption; the page it shows.
    template <typename Page>
    Page *openFromBar(const QString &caption)
    {
        auto *bar = form->findChild<TViewBarList *>();
        if (!bar)
            return nullptr;
        for (int i = 0; i < bar->Count(); ++i)
            if (bar->ItemText(i).trimmed() == caption) {
                QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(i).center());
                QApplication::processEvents();
                return qobject_cast<Page *>(form->Ctrl().CurrentPage());
            }
        return nullptr;
    }
};
