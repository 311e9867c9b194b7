/*
 * Checks the texts made from durations, dates and times, the readers that turn such texts back
 * into values, and the conversion of plain text to HTML. The methods of sc() get no locale
 * argument, so a LocaleScope goes in place first where a result hangs on one; the free date
 * functions take the locale as their last argument. Many expected values sit in tables, and the
 * loops over them stream the input into the failure message to tell which row broke. The round
 * trips tie writers and readers together, so a format changed on one side alone fails there.
 */
#include "core/text/dateformat.h"
#include "text_test_support.h"

using texttests::sc;

namespace datetests {

// Named outright instead of taken from the system, so the expected texts hold on a machine with
// other regional settings.
QLocale unitedStates()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace datetests

TEST(DateTexts, Durations)
{
    texttests::LocaleScope english(datetests::unitedStates());
    struct Case
    {
        qint64 ms;
        const char *expected;
    };
    // The unit changes just above 1000 ms, at 10 seconds (one decimal instead of two) and at one
    // minute; there is no unit above minutes. Decimals are rounded, so 9999 gives 10.00, but whole
    // seconds beside minutes are cut: 118999 ms is 118.999 s and gives 58, not 59.
    const Case cases[] = {
        {-5, "-5ms"},
        {250, "250ms"},
        {1000, "1000ms"},
        {1001, "1.00 seconds"},
        {1500, "1.50 seconds"},
        {9999, "10.00 seconds"},
        {10000, "10.0 seconds"},
        {12345, "12.3 seconds"},
        {60000, "1 minute 0 seconds"},
        {65000, "1 minute 5 seconds"},
        {118999, "1 minute 58 seconds"},
        {119000, "1 minutes 59 seconds"},
        {119500, "1 minutes 59 seconds"},
        {150000, "2 minutes 30 seconds"},
        {3600000, "60 minutes 0 seconds"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sc().MillisecondsToString(c.ms), c.expected) << c.ms;

    // Only the decimal sign follows the locale; the unit words stay English.
    texttests::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(sc().MillisecondsToString(1500), "1,50 seconds");
}

TEST(DateTexts, StringToShortDate)
{
    // Differs from every date the valid rows give, so a refused text can't pass for one that was
    // read.
    const QDate def(1999, 9, 9);
    struct Case
    {
        const char *text;
        QDate expected;
    };
    // The order is day, month, year whatever the locale: 1/2/2003 is the first of February.
    // Exactly three numbers parted by slashes are accepted, without blanks, and the day must exist
    // in its month. A short year is taken as it stands, so 1 means the year 1.
    const Case cases[] = {
        {"31/12/2020", QDate(2020, 12, 31)},
        {"1/2/2003", QDate(2003, 2, 1)},
        {"1/1/1", QDate(1, 1, 1)},
        {"2020-12-31", def},
        {"31/02/2020", def},
        {"31/12", def},
        {"31/12/2020/1", def},
        {"a/b/c", def},
        {"31/12/ 2020", def},
        {"", def},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sc().StringToShortDate(c.text, def), c.expected) << c.text;
}

TEST(DateTexts, MillisecondCounts)
{
    // Days count from one: the first day of year 1 already gives a full 86,400,000 ms, and the
    // second gives two days plus its time of day.
    EXPECT_EQ(sc().DateTimeToMilliseconds(QDateTime(QDate(1, 1, 1), QTime(0, 0))), 86'400'000);
    EXPECT_EQ(sc().DateTimeToMilliseconds(QDateTime(QDate(1, 1, 2), QTime(0, 0, 1, 5))), 2 * 86'400'000 + 1005);
    const QDateTime early(QDate(2020, 1, 1), QTime(23, 0));
    const QDateTime late(QDate(2020, 1, 2), QTime(0, 0, 0, 500));
    // One hour to midnight plus 500 ms. Swapping the arguments gives the same positive distance.
    EXPECT_EQ(sc().MillisecondsBetween(late, early), 3'600'500);
    EXPECT_EQ(sc().MillisecondsBetween(early, late), 3'600'500);
}

TEST(DateTexts, FormatLanguage)
{
    const QLocale us = datetests::unitedStates();
    // The parts all have different values, so a month printed for minutes shows up, and the
    // one-digit ones show whether a zero was put in front.
    const QDateTime when(QDate(2021, 3, 4), QTime(15, 6, 7, 89)); // a Thursday
    struct Case
    {
        const char *format;
        const char *expected;
    };
    // The same mm is the month in a date (03) but the minutes right after an hour (06), while nn
    // means minutes without such a neighbour. An AM/PM mark anywhere in the format switches the
    // hour to twelve-hour counting, so 15 becomes 3. Quoted text is copied as it is, and a quote
    // left open runs to the end.
    const Case cases[] = {
        {"dd/mm/yyyy", "04/03/2021"},
        {"d/m/yy", "4/3/21"},
        {"DD-MM-YYYY", "04-03-2021"},
        {"ddd dddd", "Thu Thursday"},
        {"mmm mmmm", "Mar March"},
        {"h:nn ampm", "3:06 PM"},
        {"hh:mm:ss", "15:06:07"},
        {"h:m", "15:6"},
        {"z zzz", "89 089"},
        {"hh am/pm", "03 pm"},
        {"h A/P", "3 P"},
        {"'dd' \"mm\" '%s%n' x%q", "dd mm %s%n x%q"},
        {"yyyy'unclosed", "2021unclosed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(c.format, when, us), c.expected) << c.format;

    // Hour 0 is written as 12 on the twelve-hour clock.
    EXPECT_EQ(FormatDateTime("h:nn AMPM", QDateTime(QDate(2021, 1, 1), QTime(0, 5)), us), "12:05 AM");
    // The time part of "c" drops out at exactly midnight, which leaves the date alone.
    EXPECT_EQ(FormatDateTime("c", when, us), FormatDateTime("ddddd tt", when, us));
    EXPECT_EQ(FormatDateTime("c", QDateTime(QDate(2021, 3, 4), QTime(0, 0)), us), FormatDateTime("ddddd", when, us));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDateTime(), us), "");

    const QLocale german(QLocale::German, QLocale::Germany);
    // The slash stands for the locale's date separator, here a dot; the order of the parts still
    // comes from the format.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", when, german), "04.03.2021 15:06");
}

TEST(DateTexts, ShortDatesFollowTheUserLocale)
{
    const QDateTime when(QDate(2021, 3, 4), QTime(15, 6));
    {
        texttests::LocaleScope english(datetests::unitedStates());
        // Locale formats write the month as a capital M, so the day comes first.
        EXPECT_EQ(sc().DateShort(when), "04/03/2021");
        EXPECT_EQ(sc().DateShortOracle(when), "04-Mar-2021");
        EXPECT_EQ(sc().TimeShortOracle(when), "3:06 PM");
        EXPECT_EQ(sc().DateTimeShort(when), "04/03/2021 3:06 PM");
        EXPECT_EQ(sc().DateTimeShortOracle(when), "04-Mar-2021 3:06 PM");
        // An invalid date-time gives no text at all, not even the separators.
        EXPECT_EQ(sc().DateTimeShort(QDateTime()), "");
    }
    texttests::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(sc().DateShort(when), "04.03.2021");
}

TEST(DateTexts, ShortDateTextsKeepTheirCenturyAndReadBack)
{
    const QLocale us = datetests::unitedStates();
    // With two digits, 1900 and 2000 would both be written as 00 and could not be told apart when
    // read back.
    EXPECT_EQ(ShortDateFormat(us), "M/d/yyyy") << "the locale's own format has a two-digit year";
    EXPECT_EQ(ShortDateText(QDate(1900, 4, 15), us), "4/15/1900");
    EXPECT_EQ(ShortDateText(QDate(), us), "");
    const int thisYear = QDate::currentDate().year();
    // Pads the year to two digits: 2005 gives "1/1/05", not "1/1/5".
    const auto firstOfJanuary = [](int year) { return QStringLiteral("1/1/%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    // The window moves with the clock, so the rows at its edge are worked out from today. In 2030,
    // "79" lies 51 years back and is read as 2079, while "80" lies 50 back and stays 1980. Blanks
    // around the text are ignored; a day-first text is refused here, not reinterpreted.
    const struct
    {
        QString text;
        QDate date;
    } cases[] = {
        {"4/15/1900", QDate(1900, 4, 15)},
        {" 04/05/2024 ", QDate(2024, 4, 5)},
        // Two-digit years fall within 50 years of today.
        {"3/31/24", QDate(2024, 3, 31)},
        {firstOfJanuary(thisYear - 51), QDate(thisYear - 51 + 100, 1, 1)},
        {firstOfJanuary(thisYear - 50), QDate(thisYear - 50, 1, 1)},
        {"31/3/2024", QDate()},
        {"2/30/2024", QDate()},
        {"", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadShortDate(c.text, us), c.date) << c.text.toStdString();
    // Every date written reads back, in locales that write the day first or a month name.
    for (const QLocale &locale : {us, QLocale(QLocale::German, QLocale::Germany), QLocale::c()})
        for (const QDate date : {QDate(1899, 12, 30), QDate(2024, 2, 29), QDate(9999, 12, 31)})
            EXPECT_EQ(ReadShortDate(ShortDateText(date, locale), locale), date) << locale.name().toStdString();
}

TEST(DateTexts, TextToHtml)
{
    struct Case
    {
        QString text;
        QString html;
        QString keepQuotes;
    };
    // At the start of the text a blank becomes one &nbsp; and a tab two, so blank, tab, blank
    // gives four; further in, a tab becomes two plain blanks. Only CR LF makes a break, and it
    // survives at the end, where a lone CR or LF is cut. Entities in the input are escaped again,
    // as it counts as plain text.
    const Case cases[] = {
        {"  a<b\r\n  c", "&nbsp;&nbsp;a&lt;b<br/>  c", "&nbsp;&nbsp;a&lt;b<br/>  c"},
        {"", "", ""},
        {"\tx", "&nbsp;&nbsp;x", "&nbsp;&nbsp;x"},
        {"a \"q\" & b", "a &quot;q&quot; &amp; b", "a \"q\" &amp; b"},
        {"a\nb\r", "a\nb", "a\nb"},
        {"x > y \t", "x &gt; y", "x &gt; y"},
        {"x\r\n", "x<br/>", "x<br/>"},
        {QString("a\u1AFEb"), "a&nbsp;b", "a&nbsp;b"},
        {"&lt;", "&amp;lt;", "&amp;lt;"},
        {"plain text", "plain text", "plain text"},
        {"a\rb\n", "a\rb", "a\rb"},
        {"a\u00A0b", "a\u00A0b", "a\u00A0b"},
        {"  SELECT a FROM t WHERE x < 3 AND y > \"z\" -- & more", "&nbsp;&nbsp;SELECT a FROM t WHERE x &lt; 3 AND y &gt; &quot;z&quot; -- &amp; more",
         "&nbsp;&nbsp;SELECT a FROM t WHERE x &lt; 3 AND y &gt; \"z\" -- &amp; more"},
        {" \t a\tb ", "&nbsp;&nbsp;&nbsp;&nbsp;a  b", "&nbsp;&nbsp;&nbsp;&nbsp;a  b"},
        {"a\r\n\r\nb", "a<br/><br/>b", "a<br/><br/>b"},
        {"<>&", "&lt;&gt;&amp;", "&lt;&gt;&amp;"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextToHTML(c.text), c.html) << c.text.toStdString();
        EXPECT_EQ(TextToHTMLKeepQuotes(c.text), c.keepQuotes) << c.text.toStdString();
    }
}

TEST(DateTexts, DateAndTimeTextsReadBackInEveryLocale)
{
    // The day that a text with only a time is placed on.
    const QDate epoch(1899, 12, 30);
    const QList<QLocale> locales{datetests::unitedStates(), QLocale(QLocale::German, QLocale::Germany), QLocale::c()};
    for (const QLocale &locale : locales) {
        const std::string name = locale.name().toStdString();
        for (const QDateTime &when : {QDateTime(QDate(2021, 5, 1), QTime(0, 0)),
                                      QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)),
                                      QDateTime(QDate(1950, 12, 31), QTime(23, 59, 59))}) {
            // the picture "c" and the short dates keep the century
            EXPECT_TRUE(DateTimeText(when, locale).contains(QString::number(when.date().year()))) << name;
            EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), when, locale), ShortDateText(when.date(), locale)) << name;
            EXPECT_EQ(ReadDateTimeText(DateTimeText(when, locale), DateTextParts::DateAndTime, locale), when) << name;
            // The part asked for settles what is filled in: a date gets midnight, a time gets the
            // epoch day.
            EXPECT_EQ(ReadDateTimeText(ShortDateText(when.date(), locale), DateTextParts::Date, locale),
                      QDateTime(when.date(), QTime(0, 0))) << name;
            EXPECT_EQ(ReadDateTimeText(LongTimeText(when.time(), locale), DateTextParts::Time, locale),
                      QDateTime(epoch, when.time())) << name;
        }
    }
    const QLocale c = QLocale::c();
    // A lone time is accepted where date and time are asked for, but not where a date is. Asking
    // for the time of a full text drops its date in favour of the epoch day. What can't be read
    // gives an invalid QDateTime.
    const struct
    {
        QString text;
        DateTextParts parts;
        QDateTime expected;
    } cases[] = {
        {"10:30", DateTextParts::Time, QDateTime(epoch, QTime(10, 30))},
        {"9:05:01", DateTextParts::Time, QDateTime(epoch, QTime(9, 5, 1))},
        {"10:30", DateTextParts::DateAndTime, QDateTime(epoch, QTime(10, 30))},
        {"2021-05-01", DateTextParts::Date, QDateTime(QDate(2021, 5, 1), QTime(0, 0))},
        {"2021-05-01T10:00:00", DateTextParts::DateAndTime, QDateTime(QDate(2021, 5, 1), QTime(10, 0))},
        {"2021-05-01T10:00:00", DateTextParts::Time, QDateTime(epoch, QTime(10, 0))},
        {"10:30", DateTextParts::Date, QDateTime()},
        {"25:00", DateTextParts::Time, QDateTime()},
        {"no date", DateTextParts::DateAndTime, QDateTime()},
        {"", DateTextParts::DateAndTime, QDateTime()},
    };
    for (const auto &item : cases)
        EXPECT_EQ(ReadDateTimeText(item.text, item.parts, c), item.expected) << item.text.toStdString();
}
