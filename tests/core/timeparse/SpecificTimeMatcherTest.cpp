#include "TimeParseTestSupport.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

// Clock times as written: the winning text and the hour and minute on the face of the clock.
TEST(SpecificTimeMatcher, CaseTable)
{
    struct Case
    {
        const char *title;
        const char *text; // nullptr: no clock time
        int hour;
        int minute;
    };
    const Case cases[] = {
        { "8:30", "8:30", 8, 30 },
        { "8:5", nullptr, 0, 0 },
        { "25:00", nullptr, 0, 0 },
        { "八点半", "八点半", 8, 30 },
        { "十点零五", "十点零五", 10, 5 },
        { "十二点", "十二点", 12, 0 },
        { "两点", "两点", 2, 0 },
        { "二十四点", "二十四点", 24, 0 },
        { "二十五点", nullptr, 0, 0 },
        { "10点30", "10点30", 10, 30 },
        { "10点30分", "10点30分", 10, 30 },
        { "8点三十", "8点三十", 8, 30 },
        { "八点30分", "八点30分", 8, 30 },
        { "三点钟", "三点钟", 3, 0 },
        { "八点六十分", "八点", 8, 0 },
        { "周三三点", "三点", 3, 0 },
        { "3月5号3点", "3点", 3, 0 },
        { "八点十一分", "八点十一分", 8, 11 },
        { "八点一十五分", "八点一十五分", 8, 15 },
        { "八点一十一分", "八点一十一分", 8, 11 },
        { "八点一十分", "八点一十分", 8, 10 },
        // The earliest time of the title wins, whichever form comes first in the list of forms.
        { "3点20分和5点半", "3点20分", 3, 20 },
        { "5点半和3点20分", "5点半", 5, 30 },
        { "八点十分和九点半", "八点十分", 8, 10 },
        { "9时", "9时", 9, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const auto time = matchAll(QString::fromUtf8(c.title), wednesday()).time;
        if (!c.text) {
            EXPECT_FALSE(time) << time->text.toStdString();
            continue;
        }
        ASSERT_TRUE(time);
        EXPECT_EQ(time->text, QString::fromUtf8(c.text));
        EXPECT_EQ(time->hour, c.hour);
        EXPECT_EQ(time->minute, c.minute);
    }
}
