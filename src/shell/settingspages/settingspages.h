#pragma once

#include "shell/settingspages/settingsmodule.h"

#include <QList>
#include <QString>

#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TColorPickerButton;
class TZEMUSynEdit;

// The entries of the language list after "*Autodetect": the text shown and the
// Oracle language code, for the languages of Forms or Reports labels.
QList<std::pair<QString, QString>> LanguageChoices(const QList<tLanguageElement> &languages);

// General settings: the Forms installation, the metadata language, passwords,
// the installation path warning and the online update check.
class TFrameSettings : public TSettingsFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSettings(TApplicationModule *owner);

    void ApplySettingsTo(TQvarSettings &settings) const override;

    QComboBox *cbAPIVersion = nullptr;
    QComboBox *cbLanguage = nullptr;
    QCheckBox *cbSavePasswords = nullptr;
    QCheckBox *cbIgnoreInstallPath = nullptr;
    QCheckBox *cbOnlineCheck = nullptr;

protected:
    void LoadSettings(const TQvarSettings &settings) override;
};

// Script settings: the text of a new script, the unit search path, autosave.
class TFrameSettingsScript : public TSettingsFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSettingsScript(TApplicationModule *owner);

    void ApplySettingsTo(TQvarSettings &settings) const override;

    TZEMUSynEdit *edDefaultSource = nullptr;
    QLineEdit *edUnitPath = nullptr;
    QCheckBox *cbAutosave = nullptr;
    QCheckBox *cbAutosaveLog = nullptr;

protected:
    void LoadSettings(const TQvarSettings &settings) override;
};

// Editor settings: the option switches, font, sizes and colours.
class TFrameSettingsEditor : public TSettingsFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSettingsEditor(TApplicationModule *owner);

    void ApplySettingsTo(TQvarSettings &settings) const override;

    // The check box of an editor switch by its name ("AutoIndent",
    // "HighlighterKeywordsBold"); nullptr for another name.
    QCheckBox *flagBox(const QString &name) const;
    QComboBox *cbFont = nullptr;
    QSpinBox *edFontSize = nullptr;
    QSpinBox *edTabSize = nullptr;
    QSpinBox *edEdgeColumn = nullptr;
    TColorPickerButton *clFont = nullptr;
    TColorPickerButton *clEdge = nullptr;
    // Datatypes, strings, identifiers, keywords and comments.
    QList<TColorPickerButton *> clHighlighter;

protected:
    void LoadSettings(const TQvarSettings &settings) override;

private:
    QList<std::pair<QString, QCheckBox *>> m_flags;
};

// Compare settings: the colours of deleted, changed and inserted lines.
class TFrameSettingsDevCompare : public TSettingsFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSettingsDevCompare(TApplicationModule *owner);

    void ApplySettingsTo(TQvarSettings &settings) const override;

    TColorPickerButton *clDeleted = nullptr;
    TColorPickerButton *clChanged = nullptr;
    TColorPickerButton *clInserted = nullptr;

protected:
    void LoadSettings(const TQvarSettings &settings) override;
};

// Export settings: where HTML reports take their pictures from.
class TFrameSettingsExports : public TSettingsFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSettingsExports(TApplicationModule *owner);

    void ApplySettingsTo(TQvarSettings &settings) const override;

    QLineEdit *edHTMLImageLocation = nullptr;

protected:
    void LoadSettings(const TQvarSettings &settings) override;
};
