#pragma once

#include "modules/batch/oraclebatchadmin.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframe.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TBatchAdminApplicationModule;
class TFrameFileSelection;
class TframeDBConnection;
class TVistaButton;
struct TBatchSelectionSettings;

// What tells the parameter pages of the batch modes apart besides their options.
struct TBatchParamPageKind
{
    int mode = baCompile;
    QString title;
    QString subtitle;
    // Empty on the page without a file selection.
    QString defaultFileMask;
    int helpContext = 0;
    // The settings that keep the file selection and the connection; nullptr
    // on the page without them.
    const TBatchSelectionSettings *selection = nullptr;
};

// A parameter page of one batch mode: the mode's options and, on every page but
// the colour page, the database connection and the file selection below them;
// "Start Batch" stores everything in the settings and the module and runs the
// batch in this page's place.
class TFrameBatchAdminParamBase : public TApplicationFrame
{
    Q_OBJECT

public:
    TFrameBatchAdminParamBase(TApplicationModule *owner, const TBatchParamPageKind &kind);
    ~TFrameBatchAdminParamBase() override;

    int Mode() const { return m_kind.mode; }
    TBatchAdminApplicationModule *BatchModule() const { return m_module; }
    // nullptr on the colour page.
    TFrameFileSelection *FileSelection() const { return m_fileSelection; }
    TframeDBConnection *DBConnection() const { return m_dbConnection; }
    TVistaButton *StartButton() const { return m_start; }
    QWidget *OptionsPanel() const { return m_options; }

    // "Start Batch".
    virtual void ButtonStartClick();

protected:
    void DoInit() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The page's options into the grid of the options panel, from the row given;
    // the connection row follows them.
    virtual void createOptions(QGridLayout *grid, int &row) = 0;
    virtual void loadOptions() = 0;
    virtual void storeOptions() = 0;
    virtual void fillParameters(QMap<QString, QString> &params) = 0;
    // Where "Start Batch" goes in the options panel: by default at 600, level
    // with the connection entry.
    virtual QPoint startButtonPosition() const;
    // The position of a widget of the options panel in that panel.
    QRect geometryInOptions(const QWidget *widget) const;

    // A folder edit with its browse button in a grid row under its label.
    QLineEdit *addFolderRow(QGridLayout *grid, int &row, const QString &label, const QString &hint);
    // A file edit with its browse button; the dialog offers the file kinds.
    QLineEdit *addFileRow(QGridLayout *grid, int &row, const QString &label, const QString &hint,
                          const TFileTypes &kinds, QWidget **rowWidget = nullptr);
    // A list of entries under its label.
    QComboBox *addListRow(QGridLayout *grid, int &row, const QString &label, const QStringList &entries, int width);
    // The selection and the connection into their settings.
    void storeSelection();

private:
    // An edit with a browse button that runs browse on it, under its label (none when empty).
    QLineEdit *addPathRow(QGridLayout *grid, int &row, const QString &label, const QString &hint,
                          const std::function<void(QLineEdit *)> &browse, QWidget **rowWidget = nullptr);
    void placeStartButton();

    TBatchParamPageKind m_kind;
    TBatchAdminApplicationModule *m_module = nullptr;
    QWidget *m_options = nullptr;
    QWidget *m_fields = nullptr;
    TFrameFileSelection *m_fileSelection = nullptr;
    TframeDBConnection *m_dbConnection = nullptr;
    TVistaButton *m_start = nullptr;
};

class TFrameBatchAdminParamCompiler : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamCompiler(TApplicationModule *owner);

    QLineEdit *edTargetDir = nullptr;
    QCheckBox *cbCompileAll = nullptr;

protected:
    void createOptions(QGridLayout *grid, int &row) override;
    void loadOptions() override;
    void storeOptions() override;
    void fillParameters(QMap<QString, QString> &params) override;
};

class TFrameBatchAdminParamConverter : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamConverter(TApplicationModule *owner);

    QLineEdit *edTargetDir = nullptr;
    QRadioButton *rbBinaryToText = nullptr;
    QRadioButton *rbTextToBinary = nullptr;
    QRadioButton *rbBinaryToXML = nullptr;
    QRadioButton *rbXMLToBinary = nullptr;

    // The first checked conversion; with none checked "Binary to Text" is
    // checked and chosen.
    TBatchAdminConverterMode ConversionMode();
    void setConversionMode(int mode);

protected:
    void createOptions(QGridLayout *grid, int &row) override;
    void loadOptions() override;
    void storeOptions() override;
    void fillParameters(QMap<QString, QString> &params) override;
};

class TFrameBatchAdminParamModuleVersion : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamModuleVersion(TApplicationModule *owner);

protected:
    void createOptions(QGridLayout *, int &) override {}
    void loadOptions() override {}
    void storeOptions() override {}
    void fillParameters(QMap<QString, QString> &) override {}
    QPoint startButtonPosition() const override;
};

class TFrameBatchAdminParamUpgrader : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamUpgrader(TApplicationModule *owner);

    QLineEdit *edTargetDir = nullptr;

protected:
    void createOptions(QGridLayout *grid, int &row) override;
    void loadOptions() override;
    void storeOptions() override;
    void fillParameters(QMap<QString, QString> &params) override;
};

class TFrameBatchAdminParamPropExtractor : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamPropExtractor(TApplicationModule *owner);

    QComboBox *cbFormat = nullptr;
    QComboBox *cbFilter = nullptr;
    QLineEdit *edTargetDir = nullptr;
    QLineEdit *edTemplate = nullptr;

    // The report format of the chosen entry ("HTM", "HTML", "TXT", "XML",
    // "XLSX"); raises "unhandled output format selected !!" for an entry of no
    // known format.
    QString Format() const;
    // Chooses the entry of a format: empty (and "XLS", which no entry offers
    // any more) the first; any other unknown value raises
    // "unhandled output format !!".
    void setFormat(const QString &value);
    int FilterMode() const;
    void setFilterMode(int value);

protected:
    void createOptions(QGridLayout *grid, int &row) override;
    void loadOptions() override;
    void storeOptions() override;
    void fillParameters(QMap<QString, QString> &params) override;
    QPoint startButtonPosition() const override;
};

class TFrameBatchAdminParamLibraryManager : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamLibraryManager(TApplicationModule *owner);

    QComboBox *cbOperation = nullptr;
    QLabel *lbExistingLibrary = nullptr;
    QLineEdit *edExistingLibrary = nullptr;
    // The library as a file (with its path) or as a plain name; one of the two
    // is visible.
    QWidget *pnLibraryFile = nullptr;
    QLineEdit *edLibraryFile = nullptr;
    QLineEdit *edLibraryName = nullptr;
    QCheckBox *cbWithPath = nullptr;
    QLineEdit *edTargetDir = nullptr;

    TBatchAdminLibraryManagerOperation OperationMode() const;
    void setOperationMode(int value);
    // The text of the library edit that is visible.
    QString LibraryName() const;
    void setLibraryName(const QString &value);
    // Shows and enables the edits the operation and "With Path" call for.
    void UpdateVisibility();

protected:
    void createOptions(QGridLayout *grid, int &row) override;
    void loadOptions() override;
    void storeOptions() override;
    void fillParameters(QMap<QString, QString> &params) override;
    QPoint startButtonPosition() const override;

private:
    bool libraryFileShown() const;
};

// Changes the colour palette of the modules the module already holds; it has no
// file selection of its own.
class TFrameBatchAdminParamColorUpdater : public TFrameBatchAdminParamBase
{
    Q_OBJECT

public:
    explicit TFrameBatchAdminParamColorUpdater(TApplicationModule *owner);

    void ButtonStartClick() override;

protected:
    void createOptions(QGridLayout *, int &) override {}
    void loadOptions() override {}
    void storeOptions() override {}
    void fillParameters(QMap<QString, QString> &) override {}
    QPoint startButtonPosition() const override;
};
