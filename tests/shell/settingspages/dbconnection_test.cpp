// The database connection entry: the connect text, the layout and the alias box.
#include "settingspages_test_support.h"

#include "oracleapi/install/formsapistate.h"
#include "shell/dbconnect/dbconnection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace dbconnectiontest {

using settingspagestest::ScopedEnvironmentVariable;
using settingspagestest::TempDir;

// Groups the three texts so that one comparison covers them all and a failure prints them side by
// side.
struct Fields
{
    QString user, password, alias;
    bool operator==(const Fields &) const = default;
};

Fields fieldsOf(const TframeDBConnection &frame)
{
    // currentText of the editable alias box is the text in its edit line, which need not be one of
    // the listed names.
    return {frame.edUsername()->text(), frame.edPassword()->text(), frame.cbAlias()->currentText()};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Fields.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Fields &f, std::ostream *os)
{
    *os << f.user.toStdString() << " | " << f.password.toStdString() << " | " << f.alias.toStdString();
}

} // namespace dbconnectiontest

using namespace dbconnectiontest;

TEST(DBConnection, AConnectTextFillsTheFieldsItNames)
{
    TempDir dir;
    // Points to an empty folder, so the frames do not pick up alias names from a tnsnames.ora on
    // this machine.
    const ScopedEnvironmentVariable tns("TNS_ADMIN", dir.path());
    const struct
    {
        QString text;
        Fields expected;
        QString connection;
    } cases[] = {
        {QStringLiteral(" scott / tiger @ orcl "), {"scott", "tiger", "orcl"}, QStringLiteral("scott/tiger@orcl")},
        // user and alias only: the password stays as it was
        {QStringLiteral("scott@orcl"), {"scott", "old", "orcl"}, QStringLiteral("scott/old@orcl")},
        // a password holding "@": the alias starts at the last one
        {QStringLiteral("scott/p@ss@orcl"), {"scott", "p@ss", "orcl"}, QStringLiteral("scott/p@ss@orcl")},
        {QStringLiteral("scott/tiger"), {"scott", "tiger", "oldalias"}, QStringLiteral("scott/tiger@oldalias")},
        {QStringLiteral("scott"), {"scott", "old", "oldalias"}, QStringLiteral("scott/old@oldalias")},
        {QStringLiteral("/secret"), {"", "secret", "oldalias"}, QStringLiteral("/secret@oldalias")},
    };
    for (const auto &c : cases) {
        TframeDBConnection frame;
        // The old values are set before setConnection so that each row shows which fields the text
        // replaces. "scott/tiger" names no alias and leaves oldalias, while "/secret" names an
        // empty user and a password.
        frame.edPassword()->setText(QStringLiteral("old"));
        frame.cbAlias()->setEditText(QStringLiteral("oldalias"));
        frame.setConnection(c.text);
        EXPECT_EQ(fieldsOf(frame), c.expected) << c.text.toStdString();
        EXPECT_EQ(frame.Connection(), c.connection) << c.text.toStdString();
    }

    TframeDBConnection untrimmed;
    untrimmed.edUsername()->setText(QStringLiteral(" scott"));
    // setConnection trims the parts it is given, but text typed into a field is returned as it
    // stands. With password and alias empty, neither a slash nor an @ is added.
    EXPECT_EQ(untrimmed.Connection(), QStringLiteral(" scott"));
    EXPECT_EQ(untrimmed.edPassword()->echoMode(), QLineEdit::Password);
}

TEST(DBConnection, TheFieldsShareTheWidthLeftOfTheOptionalNote)
{
    TempDir dir;
    const ScopedEnvironmentVariable tns("TNS_ADMIN", dir.path());
    TframeDBConnection frame;
    frame.resize(1000, 27);
    frame.setOptional(false);
    EXPECT_FALSE(frame.lbOptional()->isVisibleTo(&frame));
    EXPECT_EQ(frame.edUsername()->geometry().left(), 0);
    // At a width of 1000 the alias takes 30 percent, 300, and starts at 700. User and password
    // share the other 700, 350 each. Every field gives up 4 pixels as a gap, which leaves 346, 346
    // and 296.
    EXPECT_EQ(frame.edUsername()->width(), 346);
    EXPECT_EQ(frame.edPassword()->geometry().left(), 350);
    EXPECT_EQ(frame.edPassword()->width(), 346);
    EXPECT_EQ(frame.cbAlias()->geometry().left(), 700);
    EXPECT_EQ(frame.cbAlias()->width(), 296);

    frame.setOptional(true);
    EXPECT_TRUE(frame.lbOptional()->isVisibleTo(&frame));
    // The note takes its own width plus 12 pixels: 10 in front of it and 2 behind. The fields
    // divide the remaining w in the same proportions as before.
    const int w = 1000 - frame.lbOptional()->width() - 12;
    EXPECT_EQ(frame.lbOptional()->x(), w + 10);
    const int a = int(std::nearbyint(0.3 * w));
    EXPECT_EQ(frame.cbAlias()->geometry().left(), w - a);
    // QRect::right() is left + width - 1, so a field starting at w - a with width a - 4 ends at w
    // - 5.
    EXPECT_EQ(frame.cbAlias()->geometry().right(), w - 5);
    EXPECT_EQ(frame.edUsername()->width(), frame.edPassword()->width());
}

// Beside wide neighbours on a narrow page, as on the search options band, a
// layout gives the entry no less than shows every field's caption whole; the
// note gives way first.
TEST(DBConnection, ALayoutLeavesEachFieldRoomForItsCaption)
{
    TempDir dir;
    const ScopedEnvironmentVariable tns("TNS_ADMIN", dir.path());
    for (const bool optional : {true, false}) {
        QWidget page;
        auto *layout = new QHBoxLayout(&page);
        // 120 letters need more than the page's 300 pixels, so the layout has to squeeze and the
        // entry is held up only by its own minimum size.
        auto *neighbour = new QLabel(QString(120, QLatin1Char('x')), &page);
        auto *frame = new TframeDBConnection(&page);
        frame->setOptional(optional);
        layout->addWidget(neighbour);
        layout->addWidget(frame, 1);
        page.resize(300, 40);
        page.show();
        // The layout assigns the sizes while events are processed; measuring earlier would give
        // the widths from before it.
        QCoreApplication::processEvents();
        const auto fits = [](const QLineEdit *edit) {
            // The caption, 2 pixels either side inside the edit and at least a 1-pixel frame.
            return edit->width() >= edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 6;
        };
        EXPECT_TRUE(fits(frame->edUsername())) << optional << " " << frame->edUsername()->width();
        EXPECT_TRUE(fits(frame->edPassword())) << optional << " " << frame->edPassword()->width();
        // Measures the line edit inside the box, since the arrow takes part of the box's own
        // width.
        EXPECT_TRUE(fits(frame->cbAlias()->lineEdit())) << optional << " " << frame->cbAlias()->lineEdit()->width();
        // The note shows only where it fits beside the fields.
        if (frame->lbOptional()->isVisibleTo(frame)) {
            // From its left edge to the frame's right edge the note needs its full preferred
            // width; a cut-off note must be hidden instead.
            EXPECT_GE(frame->width() - frame->lbOptional()->x(), frame->lbOptional()->sizeHint().width());
        }
    }
}

// Covers three states: a folder without the file, a readable file, and no folder to look in. The
// blocks share dir and depend on their order, because the first one needs tnsnames.ora to be still
// missing.
TEST(DBConnection, TheAliasBoxOffersTheTnsNamesOrSaysWhyNot)
{
    TempDir dir;
    {
        const ScopedEnvironmentVariable tns("TNS_ADMIN", dir.path());
        TframeDBConnection frame;
        ASSERT_EQ(frame.cbAlias()->count(), 1);
        EXPECT_EQ(frame.cbAlias()->itemText(0), QStringLiteral("(error parsing: \"")
                                                     + QDir(dir.path()).filePath(QStringLiteral("tnsnames.ora"))
                                                     + QStringLiteral("\")"));
        // the fields stay empty and usable
        EXPECT_EQ(frame.Connection(), QString());
        frame.setConnection(QStringLiteral("a/b@c"));
        EXPECT_EQ(frame.Connection(), QStringLiteral("a/b@c"));
    }
    {
        // The file is written before the frame is built. An entry may carry several names
        // separated by commas, so "ORCL, ORCL.WORLD =" gives two items, and the comment line gives
        // none.
        dir.write(QStringLiteral("tnsnames.ora"), "# clients\nORCL, ORCL.WORLD =\n (DESCRIPTION = (SQLITE_FILE = x))\n"
                                                  "TEST = (DESCRIPTION = ())\n");
        const ScopedEnvironmentVariable tns("TNS_ADMIN", dir.path());
        TframeDBConnection frame;
        QStringList items;
        for (int i = 0; i < frame.cbAlias()->count(); ++i)
            items << frame.cbAlias()->itemText(i);
        EXPECT_EQ(items, (QStringList{QStringLiteral("ORCL"), QStringLiteral("ORCL.WORLD"), QStringLiteral("TEST")}));
        // Filling the list must not select its first name, or an untouched entry would already
        // return a connection with an alias.
        EXPECT_EQ(frame.cbAlias()->currentText(), QString());
    }
    {
        const ScopedEnvironmentVariable tns("TNS_ADMIN", QString());
        // The Oracle home is emptied along with TNS_ADMIN, since it is the other place the folder
        // can come from. The message then differs from the one for a file that cannot be read.
        const testsupport::ScopedValue noHome(CurrentOracleHome, QString());
        TframeDBConnection frame;
        ASSERT_EQ(frame.cbAlias()->count(), 1);
        EXPECT_EQ(frame.cbAlias()->itemText(0), QStringLiteral("(error locating tnsadmin)"));
    }
}
