#pragma once

// Parameter screens: the input form a running script builds from boards of
// fields, shows (as a dialog, or embedded in a page through the module's
// window manager) and reads back by field name. Values are remembered per
// script between runs.

#include "script/engine/hostbinding.h"

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class QWidget;
class TScriptApplicationModule;
class TParamScreen;
class TParamBoard;
class TParamScreenFRM;
class TAskPathEdit;

namespace ParamScreenEnums {
Q_NAMESPACE

enum TParamTypeX {
    parCheckBox = 0,
    parFilename = 1,
    parSaveFilename = 2,
    parFiles = 3,
    parPathname = 4,
    parString = 5,
    parInteger = 6,
    parRadioGroup = 7,
    parCombobox = 8,
    parComboListbox = 9,
    parDatabaseLogon = 10,
    parMemo = 11,
    parPLSQL = 12,
    parLabel = 13
};
Q_ENUM_NS(TParamTypeX)

enum TPictureType { picNone = 0, picModules = 1, picOptions = 2, picRegistry = 3, picDisplay = 4, picProperties = 5 };
Q_ENUM_NS(TPictureType)

} // namespace ParamScreenEnums

using ParamScreenEnums::TParamTypeX;
using ParamScreenEnums::TPictureType;
using enum ParamScreenEnums::TParamTypeX;
using enum ParamScreenEnums::TPictureType;

// The 40 x 40 picture of a band's title strip; none for picNone.
QPixmap ParamScreenBandPicture(TPictureType picture);

// A logon text split into its parts. The alias starts at the last "@", so a
// password holding "@" stays the password.
struct TLogonParts
{
    QString user;
    QString password;
    QString database;

    static TLogonParts parse(const QString &value);
    // The user, "/" and the password when there is one, "@" and the database when there is one.
    QString text() const;
};

// The controls of one field while a form shows it.
struct TParamFieldControls
{
    QPointer<QWidget> row;
    QPointer<QWidget> separator;
    QPointer<QWidget> area;
    QPointer<QLabel> prompt;
    QPointer<QLineEdit> stringEdit;
    QPointer<TAskPathEdit> fileEdit;
    QPointer<TAskPathEdit> directoryEdit;
    QPointer<QSpinBox> spinEdit;
    QPointer<QPlainTextEdit> memo;
    QPointer<QLabel> html;
    QPointer<QComboBox> comboBox;
    QPointer<QCheckBox> checkBox;
    QPointer<QGroupBox> radioGroup;
    QList<QPointer<QRadioButton>> radioButtons;
    QPointer<QLineEdit> logonUser;
    QPointer<QLineEdit> logonPassword;
    QPointer<QComboBox> logonDatabase;
    QPointer<QListWidget> fileList;
    QPointer<QPushButton> addButton;
    QPointer<QPushButton> deleteButton;
};

class TParamField : public script::HostObject
{
public:
    TParamField(TParamBoard &board, TParamTypeX type, const QString &name);
    ~TParamField() override;

    QString hostClassName() const override { return QStringLiteral("TParamField"); }

    TParamTypeX paramtype;
    int displayheight = 0;
    TParamBoard *ParamBoard;
    QString hint;
    QString name;
    QString prompt;
    QString value;
    QString values;
    QString defaultvalue;
    bool enabled = true;
    bool isNewGroup = false;
    bool mandantory = false;
    TParamFieldControls controls;

    // The field's value as its controls hold it now.
    QString readBack() const;
};

class TParamBoard : public script::HostObject
{
public:
    TParamBoard(TParamScreen &screen, const QString &title, TPictureType picturetype);
    ~TParamBoard() override;

    QString hostClassName() const override { return QStringLiteral("TParamBoard"); }

    // Raises "Field with Name X already exists!".
    TParamField *addparam(TParamTypeX paramtype, const QString &paramname, const QString &Caption,
                          const QString &defaultvalue, const QString &values);
    int ParamCount() const { return int(Param.size()); }
    // Raises "List index out of bounds (N)" for an index outside the list.
    TParamField *GetParam(qint64 index) const;

    QPointer<QWidget> fBandPanel;
    std::vector<TParamField *> Param;
    QString title;
    QPointer<QWidget> fTopPanel;
    TPictureType picturetype;
    QPointer<QLabel> fBandImage;
    QPointer<QLabel> fLabel;
    bool visible = true;
    TParamScreen *ParamScreen;
    QPointer<QScrollArea> ParentScroller;
};

class TParamScreen : public script::HostObject
{
public:
    TParamScreen(TScriptApplicationModule *sam, bool usereg);
    ~TParamScreen() override;

    QString hostClassName() const override { return QStringLiteral("TParamScreen"); }

    TParamBoard *AddBoard(const QString &title, TPictureType picturetype);
    // The search ignores case; raises "Parameter X not found!".
    TParamField *ParamByName(const QString &paramname) const;
    QString ParamValue(const QString &paramname) const;
    bool ParamExists(const QString &paramname) const;
    // Raise "List index out of bounds (N)" for an index outside the list.
    TParamField *GetParam(qint64 index) const;
    TParamBoard *GetBoard(qint64 index) const;
    int ParamCount() const { return int(m_params.size()); }
    int BoardCount() const { return int(m_boards.size()); }
    const std::vector<TParamField *> &Params() const { return m_params; }

    // Main thread: the modal dialog; true when confirmed (values saved).
    bool ShowParamScreen(const QString &caption);
    // Main thread: the form built for embedding, its content moved into par.
    TParamScreenFRM *ShowParamScreen(QWidget *par, const QString &caption);
    // Main thread: builds the form (embedded or not).
    std::unique_ptr<TParamScreenFRM> BuildParamForm(bool embedded);
    // Main thread: reads every control into its field and stores the values.
    void SaveParamsToRegistry();
    void ClearRegistry();

    // The script's showing, on the runner thread: command-line values, then
    // embedded, modal or not at all.
    bool ScriptShowParamScreen(const QString &caption);
    // One run-log text per field: the name padded to 20 characters (a longer
    // name whole and a blank), then the value; logons without their password.
    QStringList LogLines() const;

    QString scriptname;
    bool CanCancel = false;
    bool CanDefault = false;
    int leftstart = 100;
    QString Caption;
    bool UseRegistry = true;
    int DefaultWidth = 600;
    TScriptApplicationModule *fModule;

private:
    friend class TParamBoard;
    friend class TParamField;

    std::vector<std::unique_ptr<TParamField>> m_fields;
    std::vector<TParamField *> m_params;
    std::vector<std::unique_ptr<TParamBoard>> m_boards;
};

// The form of a screen. pnMain holds everything shown, so that the whole
// screen can move into another container.
class TParamScreenFRM : public QDialog
{
    Q_OBJECT

public:
    explicit TParamScreenFRM(QWidget *parent = nullptr);

    QWidget *pnMain;
    QScrollArea *RAScrollMax1;
    QWidget *bands;
    QVBoxLayout *bandLayout;
    QFrame *Bevel1;
    QWidget *Panel1;
    QWidget *Panel2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // 0 while unanswered, 1 OK, 2 cancel; set by the buttons on the main thread.
    int answerResult() const { return m_result.load(); }
    void resetResult() { m_result.store(0); }
    // Called after a button stored its result (the embedded wait wakes on it).
    void setOnAnswered(std::function<void()> handler) { m_onAnswered = std::move(handler); }

    void BitBtn1Click();
    void BitBtn2Click();

private:
    void answer(int result);

    std::atomic<int> m_result{0};
    std::function<void()> m_onAnswered;
};

