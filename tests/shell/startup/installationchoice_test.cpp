// The choice of the Forms installation, step by step, on a machine described
// by the test.
#include "core/system/systemexception.h"
#include "shell/startup/installationchoice.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Installations by home, with their version codes; activation fails for the
// homes listed as broken.
struct Machine
{
    // QMap keeps its keys sorted, so firstKey() gives the alphabetically first home: /h11 before
    // /h12.
    QMap<QString, int> homes;
    QStringList broken;
    QString active;
    QStringList activations;

    // The lambdas hold this, so the machine must outlive the access object and must not be moved
    // while it is in use.
    TInstallationAccess access()
    {
        TInstallationAccess a;
        a.contains = [this](int version) { return homes.values().contains(version); };
        a.validLocation = [this](const QString &home) { return homes.contains(home); };
        a.enabledCount = [this] { return int(homes.size()); };
        a.firstEnabledHome = [this] { return homes.isEmpty() ? QString() : homes.firstKey(); };
        a.activateByHome = [this](const QString &home) { activate(home); };
        // QMap::key gives an empty home for a version that is not in the map, so contains has to
        // be asked before activating by version.
        a.activateByVersion = [this](int version) { activate(homes.key(version)); };
        a.currentShortName = [this] { return active; };
        a.describeInstallations = [this] { return homes.keys(); };
        return a;
    }

    void activate(const QString &home)
    {
        // Recorded before the failure check, so the list holds attempts, failed ones included.
        // active changes after the throw and so names successes alone.
        activations.append(home);
        if (broken.contains(home))
            throw SystemException(QStringLiteral("Invalid FormsAPI location '") + home + QStringLiteral("'"));
        active = home;
    }
};

} // namespace

TEST(InstallationChoice, FirstMatchWins)
{
    using Step = TInstallationChoiceStep;
    // Two homes leave a real choice open; with one home the step for the only installation can
    // apply.
    const QMap<QString, int> two{{QStringLiteral("/h11"), 7}, {QStringLiteral("/h12"), 8}};
    const QMap<QString, int> one{{QStringLiteral("/h12"), 8}};
    const struct
    {
        const char *name;
        QMap<QString, int> homes;
        // In field order: command-line version and its text, command-line location, saved version,
        // saved location, do-not-ask, unattended. A version of -1 means that none was given.
        TInstallationChoiceInput input;
        QStringList broken;
        Step step;
        const char *active;
        int errors;
    } cases[] = {
        {"command-line version", two, {7, "11g", "/h12", 8, "/h12", true, false}, {}, Step::CommandLineVersion, "/h11", 0},
        {"version not installed falls to the location", two, {5, "10g", "/h12", -1, {}, false, false}, {},
         Step::CommandLineLocation, "/h12", 0},
        {"command-line location", two, {-1, {}, "/h11", 8, "/h12", true, false}, {}, Step::CommandLineLocation, "/h11", 0},
        {"saved location with do-not-ask", two, {-1, {}, {}, 7, "/h12", true, false}, {}, Step::SavedLocation, "/h12", 0},
        {"saved version when the saved location is gone", two, {-1, {}, {}, 7, "/gone", true, false}, {},
         Step::SavedVersion, "/h11", 0},
        {"saved choice ignored without do-not-ask", two, {-1, {}, {}, 7, "/h12", false, false}, {}, Step::None, "", 0},
        {"the only installation", one, {-1, {}, {}, -1, {}, false, false}, {}, Step::OnlyInstallation, "/h12", 0},
        {"a failed activation is swallowed and the next step chosen", two, {7, "11g", "/h12", -1, {}, false, false},
         {"/h11"}, Step::CommandLineLocation, "/h12", 1},
        {"every way failing leaves none and keeps the errors", one, {8, "12c", {}, 8, "/h12", true, false}, {"/h12"},
         Step::None, "", 4},
        {"nothing installed", {}, {-1, {}, {}, -1, {}, false, false}, {}, Step::None, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each row, so that an activation in one cannot pass for the result of
        // another.
        Machine machine{c.homes, c.broken, {}, {}};
        const TInstallationChoiceResult result = ChooseFormsInstallation(c.input, machine.access());
        EXPECT_EQ(result.step, c.step);
        EXPECT_EQ(machine.active, QString::fromUtf8(c.active));
        // Failures add up over the steps. With the single home broken, the command-line version,
        // the saved location, the saved version and the only installation each fail once, which
        // makes 4.
        EXPECT_EQ(result.errors.size(), c.errors);
        // These rows are attended (last flag false), and there an option that does not fit is
        // passed over instead of reported.
        EXPECT_TRUE(result.unusableOption.isEmpty());
    }
}

TEST(InstallationChoice, UnattendedRunStopsAtAnUnusableOption)
{
    const QMap<QString, int> two{{QStringLiteral("/h11"), 7}, {QStringLiteral("/h12"), 8}};
    const struct
    {
        TInstallationChoiceInput input;
        const char *unusable;
    } cases[] = {
        {{5, "10G", {}, 8, "/h12", true, true}, "/API=10G"},
        {{-1, {}, "/nowhere", 8, "/h12", true, true}, "/APILOCATION=/nowhere"},
    };
    for (const auto &c : cases) {
        Machine machine{two, {}, {}, {}};
        const TInstallationChoiceResult result = ChooseFormsInstallation(c.input, machine.access());
        // The option comes back with the text as typed, 10G, and not as the code 5.
        EXPECT_EQ(result.unusableOption, QString::fromUtf8(c.unusable));
        EXPECT_EQ(result.step, TInstallationChoiceStep::None);
        // The saved choice /h12 would work in both rows, yet an unattended run must not fall back
        // to it: no activation is even tried.
        EXPECT_TRUE(machine.activations.isEmpty());
    }
}
