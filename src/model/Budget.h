#pragma once
// Budgets: per income or expense category an amount for each calendar month (TBBudget and its items
// in TBBudgetItem). One budget is the book's current one (per-book setting row 3), which the budget
// report and the budget reminders read; a book opened without one gets a default budget.

#include <QDate>
#include <QString>
#include <array>
#include <vector>

#include "store/BaseObject.h"
#include "store/Currency.h"

class TBook;

using TIDList = std::vector<int>;

class TBudget : public TBaseObject
{
public:
    static constexpr int NameCap = 50;        // bytes
    static constexpr int DescriptionCap = 50; // bytes

    TBudget() { Clear(); }

    // Missing rows answer false.
    bool Load(int id) override;
    // Refused (false, nothing written) without a currency.
    bool Save() override;
    // ID 0, no texts, BudgetWay 1, from today to a year after today, no currency.
    void Clear() override;
    // Removes the items and the budget. When it was the current budget, the first remaining budget
    // becomes current (none when no budget remains).
    bool Delete() override;

    // The IDs of the budget's items, in ID order; kept in ItemIDs as well.
    const TIDList &GetItemIDs();
    // The number of budgets of the book; 0 when it cannot be read.
    int GetBudgetCount();
    int GetBudgetWay() const { return BudgetWay; }
    void SetBudgetWay(int value) { BudgetWay = value; }

    TIDList ItemIDs;
    QString Name;
    QString Description;
    QDate BeginDate;
    QDate EndDate;
    int CurrTypeID = 0;
    int BudgetWay = 1;
};

class TBudgetItem : public TBaseObject
{
public:
    TBudgetItem() { Clear(); }

    // Reads the item with its category's kind; false when the item or its category is missing.
    bool Load(int id) override;
    // Refused without a category. A budget keeps one item per category: saving a second item for a
    // category updates the first. The month amounts are stored in whole cents, halves rounded away
    // from zero.
    bool Save() override;
    // ID 0, no budget or category, CType 2, every month 0.
    void Clear() override;
    bool Delete() override;

    // The amount of a month, 1..12.
    Currency &Sum(int month) { return Sums[size_t(month - 1)]; }

    int BudgetID = 0;
    int CategoryID = 0;
    int CType = 2;
    std::array<Currency, 12> Sums{};
};

// The default budget of a book without a current budget: "我的预算" in the base currency for the
// current calendar year, made current. A book that has budgets gets none; its first budget becomes
// current instead.
void CreateDefaultBudget();
// Sets the book's hook CreateDefaultBudget.
void InstallBudgetHooks(TBook &book);
