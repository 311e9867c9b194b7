#pragma once

#include <QString>

namespace script {

enum class TokenKind { End, Identifier, Integer, Float, String, Symbol, Directive };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text; // identifiers lower-cased in `key`, strings unquoted, symbols as written
    QString key;
    qint64 intValue = 0;
    double floatValue = 0;
    int line = 1;
    int column = 1;
    int offset = 0; // of the first character in the source text
    int source = 0; // set by the compiler: which source text

    bool is(const char *symbol) const { return kind == TokenKind::Symbol && text == QLatin1String(symbol); }
    bool isWord(const char *word) const { return kind == TokenKind::Identifier && key == QLatin1String(word); }
};

// Splits one source text into tokens. Errors (an unterminated string or
// comment, a stray character) are reported through `error` with the position
// and the lexer goes on after the offending character.
class Lexer
{
public:
    explicit Lexer(QString text);

    Token next();
    bool hasError() const { return !m_error.isEmpty(); }
    QString takeError(int *line, int *column);
    const QString &text() const { return m_text; }

private:
    QChar peek(int ahead = 0) const;
    void advance();
    bool skipBlanksAndComments(Token *directive);
    void fail(const QString &message, int line, int column);

    QString m_text;
    int m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    QString m_error;
    int m_errorLine = 0;
    int m_errorColumn = 0;
};

} // namespace script
