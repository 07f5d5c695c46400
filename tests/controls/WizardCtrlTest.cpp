/*
 * Exercises the wizard's button bar with and without a notebook of pages, by clicking its buttons
 * and reading back captions, enabled states and page index. The fixture logs page changes and
 * finishes as strings, so one comparison checks both what happened and in which order. Next and
 * Back first ask their handlers, which may refuse, and then move the page; on the last page the
 * Next button turns into Finish. Most tests call bind first, and those that do not are checking
 * the bar on its own.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include "controls/WizardCtrl.h"

namespace {

// A wizard dialog's parts: a notebook of n named pages and the bar bound to it.
class WizardTest : public ::testing::Test
{
protected:
    // The form is the parent of the book and the bar and deletes both.
    QWidget form;
    QStackedWidget *book = new QStackedWidget(&form);
    TWizardCtrl *bar = new TWizardCtrl(&form);
    QStringList events;

    // The object names matter: PageName answers with the name of the current page.
    void addPages(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page%1").arg(i));
            book->addWidget(page);
        }
    }
    // The handlers are set after the notebook, so the log holds only what the test itself sets
    // off. When OnPageChange runs, PageIndex already gives the new page.
    void bind(int pages)
    {
        addPages(pages);
        bar->SetNoteBook(book);
        bar->OnPageChange = [this](TWizardCtrl *) { events << QStringLiteral("change %1").arg(bar->PageIndex()); };
        bar->OnFinishClick = [this](TWizardCtrl *) { events << QStringLiteral("finish"); };
    }
    QString next() const { return bar->NextButton()->text(); }
};

} // namespace

TEST_F(WizardTest, ButtonsFollowThePage)
{
    struct Case {
        int pages, index;
        bool backEnabled;
        const char16_t *next;
        bool finished;
    };
    // Back is enabled from index 1 on, and the last page finishes: page 0 of 1 is first and last
    // at once, so Back is off and Next already reads Finish.
    const Case cases[] = {
        {1, 0, false, u"完成", true},   {3, 0, false, u"下一步 >", false}, {3, 1, true, u"下一步 >", false},
        {3, 2, true, u"完成", true},     {2, 1, true, u"完成", true},
    };
    for (const Case &c : cases) {
        QStackedWidget notebook;
        for (int i = 0; i < c.pages; ++i)
            notebook.addWidget(new QWidget);
        // The page is chosen before the bar is bound, so the buttons have to be set from the
        // current page at binding, without a page change to prompt them.
        notebook.setCurrentIndex(c.index);
        TWizardCtrl wizard;
        wizard.SetNoteBook(&notebook);
        EXPECT_EQ(wizard.BackButton()->isEnabled(), c.backEnabled) << c.pages << "/" << c.index;
        EXPECT_TRUE(wizard.NextButton()->isEnabled());
        EXPECT_EQ(wizard.NextButton()->text(), QString::fromUtf16(c.next)) << c.pages << "/" << c.index;
        EXPECT_EQ(wizard.Finished(), c.finished) << c.pages << "/" << c.index;
    }
}

TEST_F(WizardTest, NextAndBackStepThroughThePagesAndFinishAtTheEnd)
{
    bind(3);
    EXPECT_EQ(bar->PageName(), QStringLiteral("page0"));
    bar->NextButton()->click();
    bar->NextButton()->click();
    EXPECT_EQ(bar->PageIndex(), 2);
    EXPECT_EQ(bar->PageName(), QStringLiteral("page2"));
    EXPECT_EQ(next(), QStringLiteral("完成"));
    bar->BackButton()->click();
    EXPECT_EQ(next(), QStringLiteral("下一步 >"));
    EXPECT_FALSE(bar->Finished());
    bar->NextButton()->click();
    bar->NextButton()->click(); // now Finish
    // The clicks went 0, 1, 2, back to 1, again to 2, and the last one finished without moving the
    // page, hence four changes and one finish.
    EXPECT_EQ(events, QStringList({"change 1", "change 2", "change 1", "change 2", "finish"}));
    bar->BackButton()->click();
    bar->BackButton()->click();
    EXPECT_FALSE(bar->BackButton()->isEnabled());
    bar->BackButton()->click(); // disabled: nothing
    EXPECT_EQ(bar->PageIndex(), 0);
}

TEST_F(WizardTest, ARefusingHandlerKeepsThePage)
{
    bind(3);
    int asked = 0;
    // The handler is given allow as true, so one that leaves it alone lets the step go ahead.
    bar->OnNextClick = [&](TWizardCtrl *, bool &allow) {
        EXPECT_TRUE(allow);
        ++asked;
        allow = false;
    };
    bar->NextButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bar->PageIndex(), 0);
    EXPECT_EQ(bar->PageName(), QStringLiteral("page0"));
    EXPECT_FALSE(bar->BackButton()->isEnabled());
    EXPECT_TRUE(events.isEmpty());

    // A handler that jumps itself through PageIndex and refuses the step lands where it jumped.
    bar->OnNextClick = [&](TWizardCtrl *w, bool &allow) {
        w->SetPageIndex(2);
        allow = false;
    };
    bar->NextButton()->click();
    EXPECT_EQ(bar->PageIndex(), 2);
    EXPECT_EQ(next(), QStringLiteral("完成"));
    // One change only: the jump from 0 to 2 was logged, and the refused step added nothing to it.
    EXPECT_EQ(events, QStringList({"change 2"}));

    bar->OnBackClick = [](TWizardCtrl *, bool &allow) { allow = false; };
    bar->BackButton()->click();
    EXPECT_EQ(bar->PageIndex(), 2);
}

TEST_F(WizardTest, PageIndexIgnoresValuesThatMoveNowhere)
{
    bind(3);
    // With three pages, -1, 3 and 7 are out of range and 0 is the page already shown; none of them
    // may fire OnPageChange.
    for (int index : {-1, 0, 3, 7})
        bar->SetPageIndex(index);
    EXPECT_EQ(bar->PageIndex(), 0);
    EXPECT_TRUE(events.isEmpty());
    bar->SetPageIndex(1);
    EXPECT_EQ(events, QStringList({"change 1"}));
    EXPECT_EQ(bar->PageName(), QStringLiteral("page1"));
}

TEST_F(WizardTest, FinishedIsOnlyEverSetAndOnlyWithANotebook)
{
    bind(3);
    bar->SetFinished(true);
    EXPECT_TRUE(bar->Finished());
    EXPECT_EQ(next(), QStringLiteral("完成"));
    bar->SetFinished(false); // ignored: only a page change brings Next back
    EXPECT_TRUE(bar->Finished());
    EXPECT_EQ(next(), QStringLiteral("完成"));
    // The new caption is stored but not shown while the button reads Finish; it appears once the
    // move to page 1 brings Next back.
    bar->SetCaptionOfNext(QStringLiteral("继续"));
    EXPECT_EQ(next(), QStringLiteral("完成"));
    bar->SetPageIndex(1);
    EXPECT_EQ(next(), QStringLiteral("继续"));

    // Without a notebook the bar counts as finished from the start, and SetFinished(false) cannot
    // change that; there is no page, so the index is -1.
    TWizardCtrl unbound;
    unbound.SetCaptionOfFinish(QStringLiteral("建立"));
    unbound.SetFinished(false);
    EXPECT_TRUE(unbound.Finished());
    EXPECT_EQ(unbound.PageIndex(), -1);
}

// bind is not called here, so the fixture's book stays unconnected to the bar.
TEST_F(WizardTest, WithoutANotebookNextFinishesAndBackOnlyAsks)
{
    int finished = 0, asked = 0;
    bar->OnFinishClick = [&](TWizardCtrl *) { ++finished; };
    bar->OnBackClick = [&](TWizardCtrl *, bool &allow) {
        ++asked;
        allow = false;
    };
    EXPECT_TRUE(bar->BackButton()->isEnabled());
    bar->BackButton()->click();
    bar->NextButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(finished, 1);

    // A notebook that goes away leaves the bar in the same state.
    auto notebook = std::make_unique<QStackedWidget>();
    notebook->addWidget(new QWidget);
    notebook->addWidget(new QWidget);
    bar->SetNoteBook(notebook.get());
    // Two pages with the first one showing: there is a page to go to, so the bar leaves the
    // finished state.
    EXPECT_FALSE(bar->Finished());
    // The notebook is destroyed while still bound. The bar has to drop its pointer and update the
    // button by itself, as nobody calls SetNoteBook(nullptr).
    notebook.reset();
    EXPECT_EQ(bar->NoteBook(), nullptr);
    EXPECT_TRUE(bar->Finished());
    EXPECT_EQ(next(), QStringLiteral("完成"));
}

TEST_F(WizardTest, ButtonsLieAlongTheBottomTenPixelsApart)
{
    form.resize(500, 300);
    bar->setGeometry(0, 252, 500, TWizardCtrl::BarHeight);
    // isVisible is true only when the parents are shown too, so the visibility checks below need
    // the form on screen.
    form.show();
    const int border = bar->BorderWidth();
    const int top = TWizardCtrl::BarHeight - border - TWizardCtrl::ButtonHeight;
    // Laid out from the right: border, 10 pixels, then a button 75 wide. Each further button
    // starts 75 + 10 = 85 pixels more to the left; with a border of 0 the left edges would be 415,
    // 330, 245 and 160.
    EXPECT_EQ(bar->CancelButton()->geometry(), QRect(500 - border - 10 - 75, top, 75, 23));
    EXPECT_EQ(bar->NextButton()->x(), bar->CancelButton()->x() - 85);
    EXPECT_EQ(bar->BackButton()->x(), bar->NextButton()->x() - 85);
    EXPECT_EQ(bar->HelpButton()->x(), bar->BackButton()->x() - 85);
    bar->SetHelpLeftAlign(true);
    EXPECT_EQ(bar->HelpButton()->x(), border + 10);
    bar->SetHelpVisible(false);
    EXPECT_FALSE(bar->HelpButton()->isVisible());
    EXPECT_TRUE(bar->CancelButton()->isVisible());

    // Tab order: Back, Next, Cancel, Help.
    EXPECT_EQ(bar->BackButton()->nextInFocusChain(), bar->NextButton());
    EXPECT_EQ(bar->NextButton()->nextInFocusChain(), bar->CancelButton());
    EXPECT_EQ(bar->CancelButton()->nextInFocusChain(), bar->HelpButton());
}
