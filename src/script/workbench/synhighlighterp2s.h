#pragma once

// The highlighter of the script language "P2S" for the QScintilla editor: it
// styles each line from the state the line before left (open "(*", "{" and
// "/*" comments), and stores each line's end state as the line's state, so an
// edit that opens or closes a comment restyles the lines after it.

#include "script/workbench/p2sscanner.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

enum TCommentStyle : std::uint8_t { csAnsiStyle, csPasStyle, csCStyle, csAsmStyle, csBasStyle, csCPPStyle };
// A set of comment styles, one bit per TCommentStyle.
using TCommentStyles = std::uint8_t;
constexpr TCommentStyles commentStyleBit(TCommentStyle style)
{
    return TCommentStyles(1u << unsigned(style));
}

class TSynP2SSyn : public QsciLexerCustom
{
    Q_OBJECT

public:
    // The styles, one per attribute, in the order the attributes are registered.
    enum Style {
        CommentStyle = 0,
        IdentifierStyle,
        KeyStyle,
        NumberStyle,
        SpaceStyle,
        StringStyle,
        SymbolStyle,
        DataTypeStyle,
        StyleCount
    };

    explicit TSynP2SSyn(QObject *parent = nullptr);

    static QString GetLanguageName() { return QStringLiteral("P2S"); }
    static QString GetFriendlyLanguageName() { return QStringLiteral("P2S"); }
    const char *language() const override { return "P2S"; }

    // The attribute's storage name ("ReservedWord") and display name ("Reserved Word").
    static QString attributeStorageName(int style);
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    int defaultStyle() const override { return IdentifierStyle; }
    bool caseSensitive() const override { return false; }
    const char *wordCharacters() const override;

    // The attribute of a token kind; -1 for tkNull.
    static int GetTokenAttribute(TtkTokenKind kind);
    // The editor control's standard attribute indices: 0 comment, 1 identifier,
    // 2 keyword, 3 string, 4 space, 5 symbol; -1 for any other.
    static int GetDefaultAttribute(int index);

    static bool IsKeyword(const QString &word) { return P2SKeywords().contains(word); }
    static bool IsDataType(const QString &word) { return P2SDataTypes().contains(word); }
    bool IsIdentChar(QChar c) const { return m_scanner.isIdentChar(c); }
    bool IsWordBreakChar(QChar c) const;
    static const QStringList &KeyWords() { return P2SKeywords().words(); }
    static const QStringList &DataTypes() { return P2SDataTypes().words(); }

    QString IdentifierChars() const { return m_scanner.identChars(); }
    void SetIdentifierChars(const QString &chars);
    // Stored for the settings; the scan always knows every comment form.
    TCommentStyles Comments() const { return m_comments; }
    void SetComments(TCommentStyles comments);

    // The state a line of the editor ends in (rsUnKnown before any styling).
    TRangeState lineEndRange(int line) const;

    void styleText(int start, int end) override;

private:
    P2SScanner m_scanner;
    TCommentStyles m_comments = 0;
    QByteArray m_styles;
};
