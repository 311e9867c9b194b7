#pragma once

#include "shell/controls/ownerdrawpanel.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;
class TOracleModuleLoader;
class TVistaButton;

// Asks for a file name ("Save file as .. ", the module's own file types and all
// files) and saves the module under it. True when it was saved, false when the
// person cancelled; a failed save raises the loader's error.
bool AskSaveModuleAs(QWidget *parent, TOracleModuleLoader &loader);

// One listed module of the save dialog: its file name in a rounded frame, with a
// button that saves it and one that skips it.
class TMyDrawPanel : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    TMyDrawPanel(QWidget *parent, TOracleModuleLoader *loader);

    TOracleModuleLoader *fTOracleModuleLoader() const;
    TVistaButton *saveButton() const { return m_save; }
    TVistaButton *skipButton() const { return m_skip; }

    // Where the file name is drawn.
    QRect textRect() const;

protected:
    void DrawPanel(QPainter &canvas) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();

    QPointer<TOracleModuleLoader> m_loader;
    TVistaButton *m_save = nullptr;
    TVistaButton *m_skip = nullptr;
};

// Lists changed modules, each with a save and a skip button, and answers whether
// the caller may go on. Used when more than one module has unsaved changes.
class TFormDevCompareSaveDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's own results besides QDialog's Accepted (OK) and Rejected
    // (Cancel, also the close box).
    enum { ResultIgnore = 5 };

    explicit TFormDevCompareSaveDialog(QWidget *owner);

    // Shows the modules modally. With ShowCancelIgnoreButton the bar offers
    // "&Abort" (the caller must stop) and "&Ignore all ..." (go on without saving);
    // without it only "&Cancel", which lets the caller go on. True unless the
    // dialog closed with Cancel ("&Abort" or the close box).
    bool ShowModulesToSave(const QList<TOracleModuleLoader *> &mods, bool ShowCancelIgnoreButton);

    const QList<TMyDrawPanel *> &rows() const { return m_rows; }
    QWidget *pnButtonBar() const { return m_buttonBar; }
    // nullptr when the bar does not hold that button.
    TVistaButton *abortButton() const { return m_abort; }
    TVistaButton *ignoreButton() const { return m_ignore; }
    TVistaButton *cancelButton() const { return m_cancel; }

    // Fills the rows and the bar as ShowModulesToSave does, without showing.
    void prepare(const QList<TOracleModuleLoader *> &mods, bool ShowCancelIgnoreButton);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addRow(TOracleModuleLoader *loader);
    void saveRow(TMyDrawPanel *row);
    void hideRow(TMyDrawPanel *row);
    TVistaButton *addBarButton(const QString &caption, int glyph, int width, int result);
    void placeBarButtons();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_buttonBar = nullptr;
    QList<TMyDrawPanel *> m_rows;
    TVistaButton *m_abort = nullptr;
    TVistaButton *m_ignore = nullptr;
    TVistaButton *m_cancel = nullptr;
};
