// An exception that no page handled: the program goes on, a refused action is a
// plain message and a fault of the program a crash report.
#include "../shell_test_support.h"
#include "test_support.h"

#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "model/compare/comparetypes.h"
#include "model/search/powersearchtypes.h"
#include "shell/startup/crashreporter.h"
#include "shell/startup/guardedapplication.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

class RecordingBoxes : public MessageBoxProvider
{
public:
    void showError(const QString &text) override { errors << text; }
    bool confirm(const QString &) override { return false; }
    QStringList errors;
};

class EscapedExceptions : public ::testing::Test
{
protected:
    void SetUp() override { SetMessageBoxProvider(boxes); }
    void TearDown() override { SetMessageBoxProvider(nullptr); }

    // Whether a crash report in the user's data folder tells the text.
    static bool reported(const QString &text)
    {
        const QDir folder(TCrashReporter::reportFolder());
        for (const QString &name : folder.entryList(QDir::Files))
            if (QString::fromUtf8(testsupport::readAll(folder.filePath(name))).contains(text))
                return true;
        return false;
    }

    shelltest::TemporaryRegistry registry;
    std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();
};

TEST_F(EscapedExceptions, ARefusalIsAMessageAndAFaultACrashReport)
{
    struct Case
    {
        const char *name;
        QString message;
        std::function<void(const QString &)> raise;
        bool refusal;
    };
    const Case cases[] = {
        {"invalid parameter", QStringLiteral("No folder given"),
         [](const QString &m) { throw InvalidParameterException(m); }, true},
        {"file system", QStringLiteral("Access denied"), [](const QString &m) { throw InOutException(m); }, true},
        {"search refused", QStringLiteral("The target directory /a holds searched files"),
         [](const QString &m) { throw PowerSearchException(m); }, true},
        {"compare fault", QStringLiteral("No underlying object for this object"),
         [](const QString &m) { throw OracleModuleComparerException(m); }, false},
        {"library fault", QStringLiteral("vector index"),
         [](const QString &m) { throw std::out_of_range(m.toStdString()); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->errors.clear();
        bool answered = true;
        EXPECT_NO_THROW(answered = DeliverGuarded([&] {
                            c.raise(c.message);
                            return true;
                        }));
        EXPECT_FALSE(answered);
        EXPECT_EQ(boxes->errors, c.refusal ? QStringList{c.message} : QStringList());
        EXPECT_EQ(reported(c.message), !c.refusal);
    }
    // Without an exception the delivery's own answer comes back.
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
    EXPECT_FALSE(DeliverGuarded([] { return false; }));
}

// Faults that follow one another within a millisecond each leave a report of
// their own: none is lost because the one before took the same time's name.
TEST_F(EscapedExceptions, FaultsInOneMillisecondEachGetTheirOwnReport)
{
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << TCrashReporter::report(std::out_of_range("fault " + std::to_string(i) + " of a burst"));
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 20);
    EXPECT_FALSE(names.contains(QString()));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(reported(QStringLiteral("fault %1 of a burst").arg(i))) << i;
}

} // namespace
