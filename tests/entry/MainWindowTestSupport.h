#pragma once
// The real main window on a new book "新家" on the wizards' fixed day, with the entry screens
// installed, and the navigation bar clicked as the user does.

#include "ListsTestSupport.h"

#include "controls/ViewBarList.h"
#include "entry/EntryScreens.h"
#include "shell/MainCtrl.h"
#include "shell/MainFormTestSupport.h"

class MainWindowBook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(WizardToday, QTime(10, 30)));
        InstallModelHooks(books.book);
        RegisterModelTransKinds();
        InstallEntryScreens();
        books.settings.SetDelConf(false);
        form = std::make_unique<TMainForm>(&books.book);
        form->resize(1000, 700);
        form->show();
        // The start-up timer would open the first-run book: the test loads its own.
        if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
            startUp->stop();
        QApplication::processEvents();
        ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    }
    void TearDown() override
    {
        form->Ctrl().UnloadBook(true);
        form.reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
        Clock::reset();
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

    BookFixture books;
    FakeShellServices services;
    std::unique_ptr<TMainForm> form;
};
