/*
 * Checks how a period typed as text is read, stepped by arrows, restored from a setting and
 * watched while it is being edited, and how a grammar record becomes a heading. Reading yields a
 * number from 10 to 180 or one of two errors, and the watch builds on the same errors. The
 * PeriodField cases are independent of each other, but PeriodWatch remembers earlier calls, so its
 * steps run in order on one object.
 */
#include "rotation/GrammarHeading.h"
#include "rotation/PeriodField.h"
#include "rotation/PeriodWatch.h"

#include <gtest/gtest.h>

using PeriodField::Error;

TEST(PeriodField, ReadsAnIntegerBetween10And180)
{
    struct Case
    {
        std::u16string text;
        Error error;
        int value;
    };
    // Text that is a whole number but too large, even twenty nines, is OutOfRange and not
    // NotInteger. A lone sign or a blank between digits is no number.
    const Case cases[] = {
        {u"30", Error::None, 30},       {u" 45\t", Error::None, 45}, // blanks around the number are allowed
        {u"+10", Error::None, 10},      {u"0180", Error::None, 180},
        {u"9", Error::OutOfRange, 0},   {u"181", Error::OutOfRange, 0},
        {u"-30", Error::OutOfRange, 0}, {u"99999999999999999999", Error::OutOfRange, 0},
        {u"", Error::NotInteger, 0},    {u"abc", Error::NotInteger, 0},
        {u"-", Error::NotInteger, 0},   {u"1 5", Error::NotInteger, 0},
        {u"15s", Error::NotInteger, 0}, {u"４５", Error::NotInteger, 0}, // full-width digits are not read
    };
    for (const Case& c : cases) {
        const PeriodField::Value value = PeriodField::Read(c.text);
        EXPECT_EQ(value.error, c.error) << std::string(c.text.begin(), c.text.end());
        // The number is compared only on success; after an error nothing is expected of it.
        if (c.error == Error::None) {
            EXPECT_EQ(value.nValue, c.value);
        }
    }
    EXPECT_EQ(PeriodField::ErrorText(Error::NotInteger), u"Enter an integer.");
    EXPECT_EQ(PeriodField::ErrorText(Error::OutOfRange), u"Enter an integer between 10 and 180.");
}

TEST(PeriodField, ArrowStepsByOneAndStopsAtEitherEnd)
{
    struct Case
    {
        std::u16string text;
        int last;
        int delta;
        int expected;
    };
    // A number in the field is first brought into the range and then stepped: 500 becomes 180 and
    // then 179, while 3 becomes 10, steps to 9 and is held at 10. The last position, 50 in both
    // rows, plays no part there.
    const Case cases[] = {
        {u"30", 30, +1, 31},   {u"30", 30, -1, 29},  {u"180", 180, +1, 180},
        {u"10", 10, -1, 10},   {u"abc", 50, +1, 51}, // no number in the field: from the control's own position
        {u"500", 50, -1, 179}, {u"3", 50, -1, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeriodField::Step(c.text, c.last, c.delta), c.expected);
}

TEST(PeriodField, StoredPeriodOutsideTheRangeStartsAt30)
{
    EXPECT_EQ(PeriodField::FromSetting(45), 45);
    EXPECT_EQ(PeriodField::FromSetting(10), 10);
    EXPECT_EQ(PeriodField::FromSetting(180), 180);
    // A stored 9 becomes 30, not the nearest limit 10, unlike stepping, which stops at the limits.
    EXPECT_EQ(PeriodField::FromSetting(9), 30);
    EXPECT_EQ(PeriodField::FromSetting(181), 30);
    EXPECT_EQ(PeriodField::FromSetting(-1), 30);
}

TEST(PeriodWatch, TakesNewPeriodsAndReportsEachRefusedTextOnce)
{
    using A = PeriodWatch::Action;
    struct Step
    {
        std::u16string text;
        bool bMayReport;
        A action;
        int period;
        Error error;
    };
    // Each row depends on the ones before it, so their order matters. 4x is refused although 4
    // just was, because the text is different, and the valid 45 in between is what lets 4 be
    // refused a second time.
    const Step steps[] = {
        {u"30", true, A::None, 0, Error::None}, // the period it started with
        {u"45", false, A::NewPeriod, 45, Error::None}, // valid values count even while typing
        {u"45", true, A::None, 0, Error::None},
        {u"4", false, A::None, 0, Error::None}, // half typed: kept for later
        {u"4", true, A::Refuse, 0, Error::OutOfRange},
        {u"4", true, A::None, 0, Error::None}, // once per refused text
        {u"4x", true, A::Refuse, 0, Error::NotInteger},
        {u"4x", true, A::None, 0, Error::None},
        {u"45", true, A::None, 0, Error::None}, // back to the running period
        {u"4", true, A::Refuse, 0, Error::OutOfRange}, // refused again after a valid value
        {u"120", true, A::NewPeriod, 120, Error::None},
    };
    PeriodWatch watch(30);
    for (const Step& s : steps) {
        const PeriodWatch::Result r = watch.Check(s.text, s.bMayReport);
        EXPECT_EQ(r.action, s.action) << std::string(s.text.begin(), s.text.end());
        // The period goes with NewPeriod and the error with Refuse; neither is checked for other
        // actions.
        if (r.action == A::NewPeriod) {
            EXPECT_EQ(r.nPeriod, s.period);
        }
        if (r.action == A::Refuse) {
            EXPECT_EQ(r.error, s.error);
        }
    }
    EXPECT_EQ(watch.LastSeen(), 120);
}

TEST(GrammarHeading, KeepsTwoBlanksAndTheBareLevelDigit)
{
    const GrammarRecord record{12, u"につけ", u"例文", 1, 0};
    // Only the number, the word and the level reach the heading; the example and the last field do
    // not.
    EXPECT_EQ(FormatGrammarHeading(record), u"[Num:12] につけ  (1級文法)");
}
