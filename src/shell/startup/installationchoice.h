#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the choice of the Forms installation asks of the installation detector
// and the activation; the process's own by default, stand-ins in tests.
struct TInstallationAccess
{
    std::function<bool(int version)> contains;
    std::function<bool(const QString &home)> validLocation;
    std::function<int()> enabledCount;
    std::function<QString()> firstEnabledHome;
    std::function<void(int version)> activateByVersion;
    std::function<void(const QString &home)> activateByHome;
    // The short name of the active installation; empty while none is active.
    std::function<QString()> currentShortName;
    // One line per detected installation, for the message of a failed choice.
    std::function<QStringList()> describeInstallations;

    static TInstallationAccess process();
};

// What decides the choice: the command line and the saved settings.
struct TInstallationChoiceInput
{
    int apiVersion = -1;         // the "API" option's code, -1 when absent
    QString apiText;             // the "API" option as given
    QString apiLocation;         // the "APILOCATION" option
    int savedVersion = -1;       // "FormsAPI_Version"
    QString savedLocation;       // "FormsAPI_Location"
    bool dontAsk = false;        // "FormsAPI_VersionDontAsk"
    // An unattended run stops at an "API" or "APILOCATION" that names no usable
    // installation instead of falling through to the next way.
    bool stopAtUnusableOption = false;
};

enum class TInstallationChoiceStep {
    None,
    CommandLineVersion,
    CommandLineLocation,
    SavedLocation,
    SavedVersion,
    OnlyInstallation,
};

struct TInstallationChoiceResult
{
    TInstallationChoiceStep step = TInstallationChoiceStep::None;
    // The option that named no usable installation ("/API=11G"), when the choice
    // stopped at it.
    QString unusableOption;
    // The errors raised while choosing; each was logged and the choice went on.
    QStringList errors;
};

// Chooses and activates the installation, first match wins: the command line's
// version, the command line's location, the saved location and then the saved
// version (both only with "FormsAPI_VersionDontAsk"), the only enabled
// installation. A step whose activation fails is logged and the next is tried.
TInstallationChoiceResult ChooseFormsInstallation(const TInstallationChoiceInput &input, const TInstallationAccess &access);
