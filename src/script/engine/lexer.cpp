/*
 * Turns script text into tokens, one for each call of next(). It first lets skipBlanksAndComments
 * pass over what carries no meaning, then picks the form of the token by its first character. peek
 * looks ahead without moving; m_pos moves only through advance, which keeps line and column in
 * step with it. Errors do not stop the reading: fail records the first and next() still returns a
 * token, so a caller learns of a failure only through takeError.
 */
#include "script/engine/lexer.h"

namespace script {

Lexer::Lexer(QString text) : m_text(std::move(text))
{
    // A CR without LF after it ends a line as LF does (files with the old Mac
    // line ends); the text keeps its length, so positions stay as they were.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        // The CR of a CR LF pair stays as it is and passes as a blank, so the pair counts as one
        // line end.
        if (m_text.at(i) == QLatin1Char('\r') && (i + 1 == m_text.size() || m_text.at(i + 1) != QLatin1Char('\n')))
            m_text[i] = QLatin1Char('\n');
    }
}

QChar Lexer::peek(int ahead) const
{
    // Past the end this gives a null QChar, which is no letter, digit or symbol, so callers can
    // look ahead without checking the length.
    const int at = m_pos + ahead;
    return at < m_text.size() ? m_text.at(at) : QChar();
}

void Lexer::advance()
{
    if (m_pos >= m_text.size())
        return;
    if (m_text.at(m_pos) == QLatin1Char('\n')) {
        ++m_line;
        m_column = 1;
    } else {
        ++m_column;
    }
    ++m_pos;
}

void Lexer::fail(const QString &message, int line, int column)
{
    // Later errors are dropped until takeError clears this one, so the position reported belongs
    // to the earliest.
    if (m_error.isEmpty()) {
        m_error = message;
        m_errorLine = line;
        m_errorColumn = column;
    }
}

QString Lexer::takeError(int *line, int *column)
{
    *line = m_errorLine;
    *column = m_errorColumn;
    QString error = m_error;
    // Lets fail record again. The position is not reset, so line and column mean something only
    // when the returned text is not empty.
    m_error.clear();
    return error;
}

// Skips white space and comments; a `{$...}` comment is a directive and is
// returned through `directive` (true when one was found).
bool Lexer::skipBlanksAndComments(Token *directive)
{
    for (;;) {
        const QChar c = peek();
        if (c.isNull())
            return false;
        if (c.isSpace()) {
            advance();
            continue;
        }
        const int line = m_line;
        const int column = m_column;
        // Two minus signs start a comment too, so "a--b" reads as "a" alone, while "a - -b" keeps
        // both signs.
        if ((c == QLatin1Char('/') && peek(1) == QLatin1Char('/'))
            || (c == QLatin1Char('-') && peek(1) == QLatin1Char('-'))) {
            while (!peek().isNull() && peek() != QLatin1Char('\n'))
                advance();
            continue;
        }
        if (c == QLatin1Char('{')) {
            const int start = m_pos;
            while (!peek().isNull() && peek() != QLatin1Char('}'))
                advance();
            if (peek().isNull()) {
                fail(QStringLiteral("Unterminated comment"), line, column);
                return false;
            }
            advance();
            // A closing brace was found after start, so start + 1 lies inside the text even for
            // "{}".
            if (m_text.at(start + 1) == QLatin1Char('$')) {
                directive->kind = TokenKind::Directive;
                directive->text = m_text.mid(start + 2, m_pos - start - 3).trimmed();
                directive->line = line;
                directive->column = column;
                directive->offset = start;
                return true;
            }
            continue;
        }
        if ((c == QLatin1Char('(') && peek(1) == QLatin1Char('*'))
            || (c == QLatin1Char('/') && peek(1) == QLatin1Char('*'))) {
            const QChar open = c;
            advance();
            advance();
            for (;;) {
                if (peek().isNull()) {
                    fail(QStringLiteral("Unterminated comment"), line, column);
                    return false;
                }
                if (peek() == QLatin1Char('*')
                    && peek(1) == (open == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char('/'))) {
                    advance();
                    advance();
                    break;
                }
                advance();
            }
            continue;
        }
        return false;
    }
}

Token Lexer::next()
{
    Token token;
    for (;;) {
        if (skipBlanksAndComments(&token))
            return token;
        token.line = m_line;
        token.column = m_column;
        token.offset = m_pos;
        const QChar c = peek();
        if (c.isNull()) {
            token.kind = TokenKind::End;
            return token;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = m_pos;
            while (peek().isLetterOrNumber() || peek() == QLatin1Char('_'))
                advance();
            token.kind = TokenKind::Identifier;
            token.text = m_text.mid(start, m_pos - start);
            // Set for identifiers only, for comparing names without regard to case; text keeps the
            // spelling of the script.
            token.key = token.text.toLower();
            return token;
        }
        // A dollar sign without a hex digit after it is no number and ends up as an invalid
        // character below.
        if (c.isDigit() || (c == QLatin1Char('$') && QString(QStringLiteral("0123456789abcdefABCDEF")).contains(peek(1)))) {
            const int start = m_pos;
            if (c == QLatin1Char('$')) {
                advance();
                while (peek().isDigit() || QString(QStringLiteral("abcdefABCDEF")).contains(peek()))
                    advance();
                bool ok = false;
                // Read as unsigned so that all 64 bits can be written: $FFFFFFFFFFFFFFFF becomes
                // -1.
                token.intValue = static_cast<qint64>(m_text.mid(start + 1, m_pos - start - 1).toULongLong(&ok, 16));
                token.kind = TokenKind::Integer;
                if (!ok)
                    fail(QStringLiteral("Integer constant too large"), token.line, token.column);
                token.text = m_text.mid(start, m_pos - start);
                return token;
            }
            bool isFloat = false;
            while (peek().isDigit())
                advance();
            // The point needs a digit after it, so "1..5" gives 1, ".." and 5.
            if (peek() == QLatin1Char('.') && peek(1).isDigit()) {
                isFloat = true;
                advance();
                while (peek().isDigit())
                    advance();
            }
            // Without digits the letter is not an exponent: "1e" gives the integer 1 and the
            // identifier "e".
            if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))
                && (peek(1).isDigit()
                    || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
                isFloat = true;
                advance();
                // Takes the sign or the first digit, whichever follows the letter.
                advance();
                while (peek().isDigit())
                    advance();
            }
            token.text = m_text.mid(start, m_pos - start);
            if (isFloat) {
                token.kind = TokenKind::Float;
                token.floatValue = token.text.toDouble();
            } else {
                bool ok = false;
                token.kind = TokenKind::Integer;
                token.intValue = token.text.toLongLong(&ok);
                if (!ok) {
                    // A decimal number beyond qint64, such as 9223372036854775808, becomes a float
                    // instead of an error.
                    token.kind = TokenKind::Float;
                    token.floatValue = token.text.toDouble();
                }
            }
            return token;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            QString value;
            // Quoted parts and character codes that touch form one token: 'a'#13#10'b' is a single
            // text of four characters.
            while (peek() == QLatin1Char('\'') || peek() == QLatin1Char('#')) {
                if (peek() == QLatin1Char('#')) {
                    advance();
                    const int start = m_pos;
                    bool hex = false;
                    if (peek() == QLatin1Char('$')) {
                        hex = true;
                        advance();
                    }
                    const int digits = m_pos;
                    // Takes letters even in a decimal code, so "#12ab" is one invalid code and not
                    // 12 followed by a name.
                    while (peek().isLetterOrNumber())
                        advance();
                    bool ok = false;
                    const uint code = m_text.mid(digits, m_pos - digits).toUInt(&ok, hex ? 16 : 10);
                    // One code makes one UTF-16 unit, hence the limit. A refused code adds nothing
                    // and the literal is read on.
                    if (!ok || code > 0xFFFF) {
                        fail(QStringLiteral("Invalid character code"), token.line, token.column);
                        Q_UNUSED(start);
                    } else {
                        value += QChar(static_cast<char16_t>(code));
                    }
                    continue;
                }
                advance();
                for (;;) {
                    if (peek().isNull() || peek() == QLatin1Char('\n')) {
                        // Reported where the literal starts. The line feed is not consumed, so the
                        // next call resumes at the line end.
                        fail(QStringLiteral("Unterminated string"), token.line, token.column);
                        token.kind = TokenKind::String;
                        token.text = value;
                        return token;
                    }
                    if (peek() == QLatin1Char('\'')) {
                        // A doubled quote stands for one: 'it''s' gives it's.
                        if (peek(1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            advance();
                            advance();
                            continue;
                        }
                        advance();
                        break;
                    }
                    value += peek();
                    advance();
                }
            }
            token.kind = TokenKind::String;
            token.text = value;
            return token;
        }
        static const char *const twoChar[] = {":=", "+=", "-=", "*=", "/=", "<=", ">=", "<>", "..", "||"};
        token.kind = TokenKind::Symbol;
        // Pairs are tried before single characters, or ":=" would come out as ":" and "=".
        for (const char *symbol : twoChar) {
            if (c == QLatin1Char(symbol[0]) && peek(1) == QLatin1Char(symbol[1])) {
                token.text = QString::fromLatin1(symbol);
                advance();
                advance();
                return token;
            }
        }
        if (QStringLiteral("()[],;:.+-*/=<>@^").contains(c)) {
            token.text = c;
            advance();
            return token;
        }
        fail(QStringLiteral("Invalid character \"%1\"").arg(c), token.line, token.column);
        // Steps over the character so that the loop can find the next token; without this it would
        // never end.
        advance();
    }
}

} // namespace script
