#pragma once

#include "model/compare/comparetypes.h"
#include "shell/framework/applicationframe.h"
#include "shell/recentfiles/rcufilelist.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWidget;
class TDevCompareApplicationModule;
class TVistaButton;
class TframeDBConnection;

// What the three parameter pages share: sides with an edit, a browse button and
// a recent list each, the options, the database connection and the start
// button. The concrete pages name their sides, settings and mode.
class TFrameDevCompareParamBase : public TApplicationFrame
{
    Q_OBJECT

public:
    struct Side
    {
        QString label;
        QString recentHeader;
        // The settings value of the name and of the recent list.
        std::function<QString()> readName;
        std::function<void(const QString &)> writeName;
        std::function<QString()> readRecent;
        std::function<void(const QString &)> writeRecent;
        QLineEdit *edit = nullptr;
        QToolButton *browse = nullptr;
        std::unique_ptr<TRCUFileList> recent;
        // The scroll box that shows the recent list's rows.
        QScrollArea *box = nullptr;
    };

    explicit TFrameDevCompareParamBase(TApplicationModule *owner);
    ~TFrameDevCompareParamBase() override;

    TDevCompareApplicationModule *module() const { return m_module; }
    // The sides in their order on the page.
    std::vector<Side> &sides() { return m_sides; }
    TVistaButton *startButton() const { return m_start; }
    TframeDBConnection *edDBConnection() const { return m_db; }
    QCheckBox *cbIgnoreWhitespace = nullptr;
    QCheckBox *cbCaseInsensitive = nullptr;
    QCheckBox *cbShowUnchangedItems = nullptr;
    QCheckBox *cbIgnorePropertyInheritance = nullptr;
    QCheckBox *cbIgnoreComments = nullptr;
    QSpinBox *edLines = nullptr;

    // Stores everything and starts the compare (the start button).
    void ButtonStartClick();

    // The connection entry as wide as the second side's edit, or up to the right
    // edge of "Ignore Property Inheritance" when that is wider; the start
    // button beside the side edits.
    void Panel5Resize();

protected:
    void DoInit() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The page's sides, subtitle, start caption and mode.
    virtual void describe() = 0;
    // The names reach the module and the mode is set.
    virtual void applyNames() = 0;
    virtual bool folders() const { return false; }

    void addSide(const QString &label, const QString &recentHeader, std::function<QString()> readName,
                 std::function<void(const QString &)> writeName, std::function<QString()> readRecent,
                 std::function<void(const QString &)> writeRecent);
    // The two folder sides of the directory pages.
    void addDirectorySides(const QString &firstHeader);
    QString nameOf(int side) const;

    QString m_subtitle;
    QString m_startCaption;

private:
    void buildLayout();
    void browse(Side &side);
    // Builds the rows of every recent list again, once the current event is handled.
    void postShowRecentLists();

    TDevCompareApplicationModule *m_module = nullptr;
    std::vector<Side> m_sides;
    TVistaButton *m_start = nullptr;
    TframeDBConnection *m_db = nullptr;
};

class TFrameDevCompareParamFile : public TFrameDevCompareParamBase
{
    Q_OBJECT
public:
    explicit TFrameDevCompareParamFile(TApplicationModule *owner);

protected:
    void describe() override;
    void applyNames() override;
};

class TFrameDevCompareParam3WayFile : public TFrameDevCompareParamBase
{
    Q_OBJECT
public:
    explicit TFrameDevCompareParam3WayFile(TApplicationModule *owner);

protected:
    void describe() override;
    void applyNames() override;
};

class TFrameDevCompareParamDirectory : public TFrameDevCompareParamBase
{
    Q_OBJECT
public:
    explicit TFrameDevCompareParamDirectory(TApplicationModule *owner);

protected:
    void describe() override;
    void applyNames() override;
    bool folders() const override { return true; }
};

// The 3-way directory compare: the directory page with a base folder.
class TFrameDevCompareParamDirectory3Way : public TFrameDevCompareParamBase
{
    Q_OBJECT
public:
    explicit TFrameDevCompareParamDirectory3Way(TApplicationModule *owner);

protected:
    void describe() override;
    void applyNames() override;
    bool folders() const override { return true; }
};

// The parameter page of a mode: the module's existing one, else a new one.
TApplicationFrame *FindOrCreateDevCompareParameterPage(TDevCompareApplicationModule *module,
                                                       TOracleModuleComparerMode mode);
// A new parameter page of a mode.
TApplicationFrame *CreateDevCompareParameterPage(TDevCompareApplicationModule *module, TOracleModuleComparerMode mode);
