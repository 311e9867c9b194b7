/*
 * Finds the installation to work with by trying a fixed list of sources and stopping at the first
 * that can be activated. ChooseFormsInstallation holds only the order and the rules; each question
 * and each activation goes through the functions of TInstallationAccess, which process() ties to
 * the real detector. Errors from the tests and activations are collected in the result by
 * tryActivate, so one broken source does not keep the next from being tried.
 */
#include "shell/startup/installationchoice.h"

#include "core/cli/logger.h"
#include "core/system/systemexception.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapidetecter.h"

#include <exception>
#include <utility>

namespace shellinstallchoice {

// The value of the option "API" that chooses a version code ("11g" for 7), as
// the command line reads them; empty for a code that no value chooses.
QString apiOptionValue(int versionCode)
{
    // Code 1 has no entry, so it gives an empty text and its installation is listed without an
    // "API" value.
    static const std::pair<int, const char *> values[] = {{0, "50"}, {2, "60"}, {3, "6i"},     {4, "9i"},
                                                          {5, "10g"}, {6, "10gR2"}, {7, "11g"}, {8, "12c"}};
    for (const auto &[code, value] : values) {
        if (code == versionCode)
            return QLatin1String(value);
    }
    return QString();
}

// Runs one activation; an error is logged, kept and answered with false.
bool tryActivate(const std::function<void()> &activate, TInstallationChoiceResult &result)
{
    // Only std::exception is caught here; anything else thrown passes on to the caller.
    try {
        activate();
        return true;
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        DebugLog().Debug(QStringLiteral("Choice of the Forms installation: ") + message);
        result.errors.append(message);
        return false;
    }
}

} // namespace shellinstallchoice

// Each function asks for the detector when it is called, not when the access object is built, so
// making the object detects nothing yet.
TInstallationAccess TInstallationAccess::process()
{
    TInstallationAccess access;
    access.contains = [](int version) { return FormsAPIDetecter().Contains(version); };
    access.validLocation = [](const QString &home) { return FormsAPIDetecter().ValidLocation(home); };
    access.enabledCount = [] { return FormsAPIDetecter().EnabledCount(); };
    access.firstEnabledHome = [] {
        TFormsAPIVersion *first = FormsAPIDetecter().GetFirstEnabledEntry();
        return first ? first->OracleHome() : QString();
    };
    access.activateByVersion = [](int version) {
        ActivateFormsAPIByVersion(version);
        // ChooseFormsInstallation passes only codes of 0 or more, so a negative value at this
        // point comes from the activation itself. Throwing makes it count as a failed step in
        // tryActivate.
        if (version < 0)
            throw SystemException(QStringLiteral("No installation of the Forms API version could be activated"));
    };
    access.activateByHome = [](const QString &home) { ActivateFormsAPIByHome(home); };
    access.currentShortName = [] {
        TFormsAPIVersion *current = FormsAPIDetecter().CurrentVersion();
        return current ? current->ShortName() : QString();
    };
    access.describeInstallations = [] {
        QStringList lines;
        TFormsAPIDetecter &detecter = FormsAPIDetecter();
        for (int i = 0; i < detecter.Count(); ++i) {
            const TFormsAPIVersion &api = detecter.API(i);
            // Named by the value that the option "API" takes, where one names it.
            const QString option = shellinstallchoice::apiOptionValue(api.APIVersion());
            // An enabled entry with code 7 gives its short name, " (API=11g) in " and its home; a
            // disabled one has " - disabled" added.
            lines.append(api.ShortName() + (option.isEmpty() ? QString() : QStringLiteral(" (API=") + option + QLatin1Char(')'))
                         + QStringLiteral(" in ") + api.OracleHome()
                         + (api.Enabled() ? QString() : QStringLiteral(" - disabled")));
        }
        return lines;
    };
    return access;
}

TInstallationChoiceResult ChooseFormsInstallation(const TInstallationChoiceInput &input, const TInstallationAccess &access)
{
    using shellinstallchoice::tryActivate;
    TInstallationChoiceResult result;
    // A test that throws counts as "no", with its error kept in the result, because answer stays
    // false until the test has returned.
    const auto checked = [&](const std::function<bool()> &test) {
        bool answer = false;
        tryActivate([&] { answer = test(); }, result);
        return answer;
    };

    // 0 is a real code (the value "50"), so only negative numbers mean that the option is absent.
    if (input.apiVersion >= 0) {
        if (checked([&] { return access.contains(input.apiVersion); })
            && tryActivate([&] { access.activateByVersion(input.apiVersion); }, result)) {
            result.step = TInstallationChoiceStep::CommandLineVersion;
            return result;
        }
        // Reached when the version is not there or its activation failed. An unattended run ends
        // here with step None and, for "11g", the text "/API=11g"; otherwise the location option
        // is tried next.
        if (input.stopAtUnusableOption) {
            result.unusableOption = QStringLiteral("/API=") + input.apiText;
            return result;
        }
    }
    if (!input.apiLocation.isEmpty()) {
        if (checked([&] { return access.validLocation(input.apiLocation); })
            && tryActivate([&] { access.activateByHome(input.apiLocation); }, result)) {
            result.step = TInstallationChoiceStep::CommandLineLocation;
            return result;
        }
        if (input.stopAtUnusableOption) {
            result.unusableOption = QStringLiteral("/APILOCATION=") + input.apiLocation;
            return result;
        }
    }
    if (input.dontAsk) {
        if (!input.savedLocation.isEmpty() && checked([&] { return access.validLocation(input.savedLocation); })
            && tryActivate([&] { access.activateByHome(input.savedLocation); }, result)) {
            result.step = TInstallationChoiceStep::SavedLocation;
            return result;
        }
        if (input.savedVersion >= 0 && checked([&] { return access.contains(input.savedVersion); })
            && tryActivate([&] { access.activateByVersion(input.savedVersion); }, result)) {
            result.step = TInstallationChoiceStep::SavedVersion;
            return result;
        }
    }
    // With no enabled installation, or with two or more, nothing is activated and step stays None,
    // which tells the caller that the choice is still open.
    if (checked([&] { return access.enabledCount() == 1; })) {
        const QString home = access.firstEnabledHome();
        if (tryActivate([&] { access.activateByHome(home); }, result))
            result.step = TInstallationChoiceStep::OnlyInstallation;
    }
    return result;
}
