// The daily product request: when it goes out, its exact address, and which replies answer the day.
#include <gtest/gtest.h>

#include <QTest>

#include "online/Advertisement.h"
#include "store/Clock.h"
#include "support/FakeHttpServer.h"

namespace {

const QString Guid = QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
// Compared as a whole with the recorded request, so the order of the parameters and the empty ones
// count too. The identifier is handed over in braces and small letters and must arrive without
// braces and in capitals.
const QString Path = QStringLiteral("/softreg/user/productandad.aspx?pid=6&ver=1.00&aid=&type=0&other=&uuid="
                                    "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// The clock stands on 2 June and the last answered day is 1 June, so a request is due unless a
// test moves the answered day. The requester reads that day through a callback, which lets a test
// change it after construction. The server is declared first because the requester's initialiser
// asks it for its address.
class AdRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2005, 6, 2), QTime(10, 0))); }
    void TearDown() override { Clock::reset(); }

    FakeHttpServer server;
    TDateTime answered = DateToDateTime(QDate(2005, 6, 1));
    TAdvertisement requester{server.baseUrl(), [this] { return answered; }, [] { return Guid; }};
};

} // namespace

TEST(AdReply, NeedsAnIntegerIdBetweenItsTagsAndALink)
{
    EXPECT_EQ(ReadAdReply(QStringLiteral("<p><ADID>12</ADID><ADURL>x</ADURL></p>"))->Id, 12);
    EXPECT_EQ(ReadAdReply(QStringLiteral("<ADID>12</ADID><ADURL>https://a.example/</ADURL>"))->Url,
              QStringLiteral("https://a.example/"));
    EXPECT_FALSE(ReadAdReply(QStringLiteral("<ADID>1a</ADID><ADURL>x</ADURL>")));
    EXPECT_FALSE(ReadAdReply(QStringLiteral("<ADID>12</ADID>")));
    // Both tags are present here but in the wrong order, so finding them is not enough: the number
    // has to stand after the opening tag and before the closing one.
    EXPECT_FALSE(ReadAdReply(QStringLiteral("</ADID>12<ADID><ADURL>x</ADURL>")));
}

TEST_F(AdRequestTest, AnAnsweredDaySendsNothing)
{
    answered = DateToDateTime(QDate(2005, 6, 2));
    EXPECT_FALSE(requester.Request());
    // Gives a request that was queued in spite of the false result the chance to go out before the
    // list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(AdRequestTest, OneRequestInFlightAndOnlyAValidReplyAnswersTheDay)
{
    struct ReplyCase {
        QByteArray body;
        bool answers;
    };
    const ReplyCase rows[] = {
        {"<html><body><ADID>12</ADID><ADURL>x</ADURL></body></html>", true},
        {"<ADID>1a</ADID><ADURL>x</ADURL>", false},
        {"<html>nothing</html>", false},
    };
    // The answered day stays at 1 June throughout, so a request is due again in every round.
    for (const ReplyCase &row : rows) {
        SCOPED_TRACE(row.body.constData());
        server.requests.clear();
        server.set(QStringLiteral("/softreg/user/productandad.aspx"), row.body);
        int completed = 0;
        requester.OnComplete = [&] { ++completed; };
        EXPECT_TRUE(requester.Request());
        EXPECT_FALSE(requester.Request()); // the first is still loading
        // The callback counts into a variable of this round, so the request has to end before the
        // round does.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !requester.InFlight(); }, 5000));
        EXPECT_EQ(server.requests, QStringList{Path});
        EXPECT_EQ(completed, row.answers ? 1 : 0);
    }
}
