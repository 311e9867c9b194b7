#pragma once

#include "shared_resources/synfindengine.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QPainter;
class TZEMUSynEdit;

// The SQL highlighter in the Oracle dialect: SQL keywords, data types and PL/SQL
// keywords, each a style of its own.
class TOracleSqlLexer : public QsciLexerSQL
{
    Q_OBJECT

public:
    // Styles of the word sets.
    static constexpr int DatatypeStyle = KeywordSet5;
    static constexpr int PLSQLKeywordStyle = KeywordSet6;

    explicit TOracleSqlLexer(QObject *parent = nullptr);
    const char *keywords(int set) const override;

private:
    QByteArray m_keywords;
    QByteArray m_datatypes;
    QByteArray m_plsqlKeywords;
};

// The base of the script language's highlighter: the styles that the editor
// settings colour.
class TScriptHighlighterBase : public QsciLexerCustom
{
    Q_OBJECT

public:
    using QsciLexerCustom::QsciLexerCustom;
    virtual QList<int> CommentStyles() const = 0;
    virtual QList<int> DatatypeStyles() const = 0;
    virtual QList<int> StringStyles() const = 0;
    virtual QList<int> IdentifierStyles() const = 0;
    virtual QList<int> KeywordStyles() const = 0;
};

// Makes the script language's highlighter for an editor; none until one is set.
using TScriptHighlighterFactory = std::function<TScriptHighlighterBase *(QObject *owner)>;
void SetScriptHighlighterFactory(TScriptHighlighterFactory factory);

// One mark of the gutter ruler: a line's number, or a tick from x tickFrom to the
// gutter's right edge.
struct TGutterMark
{
    int line;  // 1-based
    bool number;
    int y;
    int tickFrom;  // for ticks
    int tickY;

    bool operator==(const TGutterMark &) const = default;
};

// The line-break style of a text: that of its first line break, otherwise.
QsciScintilla::EolMode LineBreakStyleOf(const QString &text, QsciScintilla::EolMode otherwise);

// The ruler marks of the lines firstLine to lastLine (1-based) for a top line, caret
// line, text height and gutter width: numbers on line 1, the caret's line and every
// tenth line, ticks on the others (longer on every fifth).
QList<TGutterMark> GutterRulerMarks(int firstLine, int lastLine, int topLine, int caretLine, int textHeight,
                                    int gutterWidth);

// The gutter plug-in: draws the compact line-number ruler over the editor's first
// margin after each paint of the editor.
class TZEMUSynEditGutterPlugin : public QWidget
{
    Q_OBJECT

public:
    explicit TZEMUSynEditGutterPlugin(TZEMUSynEdit *owner);

    // Draws the ruler into canvas; when the gutter's width does not fit the last
    // line in view, sets the width instead, draws nothing and returns false.
    bool DrawRuler(QPainter &canvas);
    // The marks of the last ruler drawn.
    const QList<TGutterMark> &LastMarks() const { return m_lastMarks; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TZEMUSynEdit *m_editor;
    QList<TGutterMark> m_lastMarks;
};

// The text editor control of the program: QScintilla with the program's one search
// engine and a compact ruler of line numbers in its gutter.
class TZEMUSynEdit : public QsciScintilla
{
    Q_OBJECT

public:
    explicit TZEMUSynEdit(QWidget *parent = nullptr);

    // The shared search engine of the editors.
    TSynFindEngine &SearchEngine() const { return *m_searchEngine; }
    // Finds the next match of the search engine's pattern from the caret (or before it
    // when searching backwards) and selects it; false when there is none. The match
    // stays marked while the focus is elsewhere (in a find bar), until the selection
    // changes.
    bool SearchNext();
    // Replaces every match of the engine's pattern as one undo step; returns how
    // many. The caret keeps its place in the text around it (after a match it
    // stood in).
    int ReplaceAll(const QString &replace);

    // Sets the text and makes its line-break style the one the editor writes
    // from now on (Return, paste, inserted templates): the first line break of
    // the text decides; a text without one keeps the current style.
    void setTextWithItsLineBreaks(const QString &text);

    // The editor options, as the editor settings name them ("AutoIndent", ...); the
    // ones QScintilla knows are applied to it.
    QSet<QString> Options() const { return m_options; }
    void setOptions(const QSet<QString> &options);

    // Keeps the selection hidden while the editor has no focus.
    void setHideSelection(bool value);
    bool HideSelection() const { return m_hideSelection; }

    // The background of the caret's line.
    QColor ActiveLineColor() const;

    bool GutterVisible() const { return m_gutterVisible; }
    void setGutterVisible(bool value);

    // First visible line (1-based), the number of lines the window shows, the caret's
    // line (1-based), the pixel height of a line.
    int TopLine() const;
    int LinesInWindow() const;
    int CaretLine() const;
    int LineHeight() const;

    TZEMUSynEditGutterPlugin *GutterPlugin() const { return m_gutter; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void invalidateGutter();
    // After a line break is typed: the line left behind loses its blanks when it
    // holds nothing else, so an empty line keeps no indent.
    void emptyBlankLineLeftBehind(int character);
    void applySelectionVisibility(bool focused);

    TSynFindEngine *m_searchEngine;
    TZEMUSynEditGutterPlugin *m_gutter;
    QSet<QString> m_options;
    bool m_hideSelection = false;
    // The anchor and caret of the last match SearchNext selected.
    std::optional<std::pair<long, long>> m_foundSelection;
    bool m_gutterVisible = true;
};

// A scroll box that scrolls 120 pixels a wheel notch when no Shift, Alt or Ctrl is
// held, and sideways with the horizontal wheel; with a modifier it leaves the wheel to
// its parent.
class TZEMUScrollBox : public QScrollArea
{
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override;
};
