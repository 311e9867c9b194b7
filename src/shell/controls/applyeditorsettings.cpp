/*
 * Carries the stored editor settings over to an editor control, from the font down to the colours
 * of single text styles. ApplyEditorSettings reads the shared settings and works from top to
 * bottom. The font comes first because the highlighter takes it as its default, and the style
 * colours come last because they need a highlighter in place and derive their fonts from that
 * default. EditorFont and EditorFontFamily turn the configured name into a family to draw with and
 * leave the setting itself untouched.
 */
#include "shell/controls/applyeditorsettings.h"

#include "core/system/quelvarexception.h"
#include "model/canvas/canvasfonts.h"
#include "oracleapi/install/homesettings.h"
#include "shared_resources/tcolor.h"
#include "shell/controls/zemusynedit.h"

#include <QFontDatabase>
#include <QSet>
#include <QStringList>

namespace {

// The option set before the flags: the flags then add or remove their options.
const char *const BaseOptions[] = {"AltSetsColumnMode", "AutoIndent",     "AutoSizeMaxScrollWidth", "EnhanceEndKey",
                                   "GroupUndo",         "HideShowScrollbars", "ScrollHintFollows", "ShowScrollHint",
                                   "SmartTabDelete",    "SmartTabs",      "SpecialLineDefaultFg",   "TabIndent",
                                   "TabsToSpaces",      "TrimTrailingSpaces"};

// Each name serves both as the key of a stored setting and as the name of an editor option, so the
// spelling must match on both sides. Options found only in BaseOptions, such as GroupUndo, have no
// setting here and stay on.
const char *const OptionFlags[] = {"AutoIndent",      "TrimTrailingSpaces", "ScrollPastEOL",  "ScrollPastEOF",
                                   "ScrollByOneLess", "KeepCaretX",         "EnhanceHomeKey", "EnhanceEndKey",
                                   "DragAndDropEditing", "AltSetsColumnMode", "TabsToSpaces", "SmartTabs",
                                   "SmartTabDelete"};

QFont styledFont(const QFont &base, bool bold, bool italic)
{
    QFont font = base;
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Starts from the lexer's default font rather than the style's current one, so applying the
// settings again replaces bold and italic instead of piling them up. The default font must be set
// before this runs.
void colourStyles(QsciLexer &lexer, const QList<int> &styles, TColor colour, bool bold, bool italic)
{
    for (int style : styles) {
        lexer.setColor(TColorToQColor(colour), style);
        lexer.setFont(styledFont(lexer.defaultFont(), bold, italic), style);
    }
}

} // namespace

// Gives the family to draw with for a configured name. Fonts are loaded before the list of
// families is read, so that newly registered ones can be found in it.
QString EditorFontFamily(const QString &name)
{
    LoadCanvasFonts();
    // The program's substitute first, so that editors look alike on every machine;
    // then the family itself; else the system's fixed-pitch face. The setting keeps
    // its name in every case.
    const QStringList families = QFontDatabase::families();
    const QString substitute = CanvasFontFamily(name);
    // The substitute has to be fixed-pitch, since columns would not line up otherwise. The
    // configured family below is accepted without that test.
    if (families.contains(substitute) && QFontDatabase::isFixedPitch(substitute))
        return substitute;
    // Compares without regard to case and returns the system's own spelling, so "courier new"
    // finds "Courier New".
    for (const QString &family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return SystemFixedFontFamily();
}

QFont EditorFont(const QString &name, int points)
{
    QFont font(EditorFontFamily(name));
    // The editor sizes its text styles in points: a font sized in pixels would
    // reach them as size -1 and draw the text far too small.
    font.setPointSize(points);
    font.setFixedPitch(true);
    return font;
}

// Can be run again on an editor that is already set up: it then refreshes the font, options and
// colours but keeps the highlighter, so hlmode matters only while the editor has none.
void ApplyEditorSettings(TZEMUSynEdit &se, THighlightMode hlmode)
{
    const TQvarSettings &s = QvarSettings();

    // 1. Font.
    const QFont font = EditorFont(s.EditorDefaultFont(), s.EditorDefaultFontSize());
    const QColor fontColour = TColorToQColor(s.EditorDefaultFontColor());
    se.setFont(font);
    se.setColor(fontColour);
    // Covers an editor that already has a highlighter, because step 7 is skipped for it. The
    // lexer's own fonts are what its styles are drawn with, so setting the font on the editor
    // alone would not reach them.
    if (QsciLexer *lexer = se.lexer()) {
        lexer->setDefaultFont(font);
        lexer->setFont(font);
    }
    // 2. Return and Tab are text input in QScintilla already.

    // 3. Gutter.
    se.setGutterVisible(s.GetEditorSetting(QStringLiteral("GutterVisible")));

    // 4. Right edge.
    se.setEdgeMode(QsciScintilla::EdgeLine);
    se.setEdgeColumn(s.EditorEdgeColumn());
    se.setEdgeColor(TColorToQColor(s.EditorEdgeColor()));

    // 5. Tab width.
    se.setTabWidth(s.GetEditorSetting(QStringLiteral("UseOracleTabbing")) ? GetEditorTabSize() : s.EditorTabSize());

    // 6. Options.
    QSet<QString> options;
    for (const char *o : BaseOptions)
        options.insert(QLatin1String(o));
    // A stored flag overrides the base set in both directions. AutoIndent is in the base set and
    // is removed when its setting is off; ScrollPastEOL is not in it and is added when its setting
    // is on.
    for (const char *flag : OptionFlags) {
        const QString name = QLatin1String(flag);
        if (s.GetEditorSetting(name))
            options.insert(name);
        else
            options.remove(name);
    }
    se.setOptions(options);

    // 7. Highlighter, only when the editor has none.
    if (!se.lexer()) {
        // Stays null for hlmNone, which leaves the editor as plain text; step 9 then matches
        // neither lexer type and does nothing. An unknown mode throws when the earlier steps have
        // already been applied.
        QsciLexer *lexer = nullptr;
        switch (hlmode) {
        case hlmP2S: lexer = CreateScriptHighlighter(&se); break;
        case hlmSQL: lexer = new TOracleSqlLexer(&se); break;
        case hlmNone: break;
        default: throw QuelvarException(QStringLiteral("Unhandled highlighter mode!"));
        }
        // The fonts and the default colour are set before the lexer is attached, and the editor
        // passed to the constructors is meant as its owner, so nothing is deleted here.
        if (lexer) {
            lexer->setDefaultFont(font);
            lexer->setFont(font);
            lexer->setDefaultColor(fontColour);
            se.setLexer(lexer);
        }
    }

    // 8. Selection and active line.
    se.setHideSelection(true);
    se.setCaretLineVisible(true);
    se.setCaretLineBackgroundColor(TColorToQColor(0x00DEFAFA));

    // 9. Colours and styles of the highlighter.
    const auto flag = [&s](const char *name) { return s.GetEditorSetting(QLatin1String(name)); };
    // Picks the style numbers by the actual type of the lexer, not by hlmode, since the editor may
    // have kept an earlier one. Script highlighters supply their own style lists, whereas the SQL
    // lexer's are spelled out below.
    if (auto *script = qobject_cast<TScriptHighlighterBase *>(se.lexer())) {
        colourStyles(*script, script->CommentStyles(), s.EditorHighlighterCommentsColor(),
                     flag("HighlighterCommentsBold"), flag("HighlighterCommentsItalic"));
        colourStyles(*script, script->DatatypeStyles(), s.EditorHighlighterDatatypesColor(),
                     flag("HighlighterDatatypesBold"), flag("HighlighterDatatypesItalic"));
        colourStyles(*script, script->StringStyles(), s.EditorHighlighterStringsColor(),
                     flag("HighlighterStringsBold"), flag("HighlighterStringsItalic"));
        colourStyles(*script, script->IdentifierStyles(), s.EditorHighlighterIdentifiersColor(),
                     flag("HighlighterIdentifiersBold"), flag("HighlighterIdentifiersItalic"));
        colourStyles(*script, script->KeywordStyles(), s.EditorHighlighterKeywordsColor(),
                     flag("HighlighterKeywordsBold"), flag("HighlighterKeywordsItalic"));
    } else if (auto *sql = qobject_cast<TOracleSqlLexer *>(se.lexer())) {
        // Three comment styles share one setting, so line, block and documentation comments look
        // alike.
        colourStyles(*sql, {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc},
                     s.EditorHighlighterCommentsColor(), flag("HighlighterCommentsBold"),
                     flag("HighlighterCommentsItalic"));
        colourStyles(*sql, {TOracleSqlLexer::DatatypeStyle}, s.EditorHighlighterDatatypesColor(),
                     flag("HighlighterDatatypesBold"), flag("HighlighterDatatypesItalic"));
        colourStyles(*sql, {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString},
                     s.EditorHighlighterStringsColor(), flag("HighlighterStringsBold"),
                     flag("HighlighterStringsItalic"));
        colourStyles(*sql, {QsciLexerSQL::Identifier}, s.EditorHighlighterIdentifiersColor(),
                     flag("HighlighterIdentifiersBold"), flag("HighlighterIdentifiersItalic"));
        colourStyles(*sql, {QsciLexerSQL::Keyword}, s.EditorHighlighterKeywordsColor(), flag("HighlighterKeywordsBold"),
                     flag("HighlighterKeywordsItalic"));
        // PL/SQL keywords take the keyword colour and keep their style.
        sql->setColor(TColorToQColor(s.EditorHighlighterKeywordsColor()), TOracleSqlLexer::PLSQLKeywordStyle);
    }
}
