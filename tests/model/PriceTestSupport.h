#pragma once
// A book from the template, opened with the price cache's hooks on a fixed day (2024-06-15), and
// the small readers the tests of trade objects, prices and the cache share.

#include <gtest/gtest.h>
#include <QDateTime>
#include <vector>

#include "model/Price.h"
#include "model/PriceMemory.h"
#include "model/StdTransObject.h"
#include "store/BaseObject.h"
#include "support/BookFixture.h"

// The template's exchange rates: one unit in object 1.
inline constexpr long double UsdRate = 7.97L; // object 2
inline constexpr long double HkdRate = 1.027L; // object 3
inline constexpr long double EurRate = 10.02L; // object 4

class PricedBook : public ::testing::Test
{
protected:
    PricedBook();
    ~PricedBook() override;

    TPriceMemory &cache() { return *PriceMemory(); }
    void reopen();

    // A number the select answers (its first column of the first row).
    static qint64 number(const QString &sql, const SqlParams &params = {});
    static void exec(const QString &sql, const SqlParams &params = {});

    // The entries a fresh load of the book gives, and the cache's own, in one order.
    static std::vector<TPriceEntry> sorted(std::vector<TPriceEntry> entries);
    static std::vector<TPriceEntry> freshLoad();

    // A price of the class T saved for the object (dated today unless a day is given); the save must
    // answer true.
    template <class T = TPrice>
    static std::unique_ptr<T> savePrice(int object, double value, TDateTime date = 0)
    {
        auto price = std::make_unique<T>();
        price->ObjectID = object;
        price->MessureQuant = Currency::fromDouble(value);
        if (date > 0)
            price->PriceDate = date;
        EXPECT_TRUE(price->Save());
        return price;
    }

    static int addSecurity(const QString &code, const QString &name, int secuType);
    static int addFund(const QString &code, const QString &shortName);
    static int addHouseholdItem(const QString &name, int currency);

    static TDateTime day(int y, int m, int d) { return DateToDateTime(QDate(y, m, d)); }
    static Currency amount(double value) { return Currency::fromDouble(value); }

    BookFixture fixture;
    QString bookFile;
};

// Records what saving and deleting trade objects tell the dictionaries; installed for its life.
class RecordingDictionaries final : public ITransObjectDictionaries
{
public:
    struct Call {
        bool added;
        int objectTypeID;
        QString text;
        int id;
        QString groupText;
        QString typeText;
    };

    RecordingDictionaries() { SetTransObjectDictionaries(this); }
    ~RecordingDictionaries() override { SetTransObjectDictionaries(nullptr); }

    void AddEntry(int objectTypeID, const QString &text, int id, const QString &groupText,
                  const QString &typeText) override
    {
        calls.push_back({true, objectTypeID, text, id, groupText, typeText});
    }
    void RemoveEntry(int objectTypeID, int id) override { calls.push_back({false, objectTypeID, {}, id, {}, {}}); }

    std::vector<Call> calls;
};

std::ostream &operator<<(std::ostream &out, const TPriceEntry &e);
