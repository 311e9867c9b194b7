// Reading and writing property values in the REX text of an open report. Blocks
// run from a "DEFINE  <kind>" line to an "END" line; a property line is three
// blanks, the name, " = " and the value. Every write changes the text in place
// and moves the stored positions of the objects behind the change.
#include "oracleapi/reports/reportsapi.h"

#include "core/system/conversions.h"
#include "core/text/ansicodepage.h"
#include "oracleapi/api/formsapi.h"

#include <cmath>

namespace rextext {

const QString OpenQuote = QStringLiteral("<<\"");
const QString CloseQuote = QStringLiteral("\">>");
const QString CrLf = QStringLiteral("\r\n");

bool isNumberText(QStringView s)
{
    s = s.trimmed();
    if (s.startsWith(u'-') || s.startsWith(u'+'))
        s = s.mid(1);
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

bool isNullForm(QStringView value)
{
    return value.startsWith(u"(VARCHAR) NULLP") || value.startsWith(u"(TLONG) NULLP") || value.startsWith(u"NULLP")
           || value.startsWith(u"(BINARY) NULLP") || value.startsWith(u"(BLONG) NULLP");
}

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString withoutBlanks(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c != u' ' && c != u'\r' && c != u'\n')
            out += c.toUpper();
    return out;
}

} // namespace rextext

const QString &TReportsAPI::RexsourceUC()
{
    if (!m_ucValid) {
        // Character by character, so that positions in both texts agree.
        frexuc = frexsource;
        for (QChar &c : frexuc)
            c = c.toUpper();
        m_ucValid = true;
    }
    return frexuc;
}

QByteArray TReportsAPI::toBytes(const QString &text) const
{
    if (m_api)
        return m_api->W2A(text);
    if (!m_codePageName.isEmpty()) {
        CodePageConverter converter(m_codePageName);
        if (converter.isValid())
            return converter.encode(text);
    }
    return ModuleCodePage().encode(text);
}

QString TReportsAPI::fromBytes(const QByteArray &bytes) const
{
    if (m_api)
        return m_api->A2W(bytes);
    if (!m_codePageName.isEmpty()) {
        CodePageConverter converter(m_codePageName);
        if (converter.isValid())
            return converter.decode(bytes);
    }
    return ModuleCodePage().decode(bytes);
}

int TReportsAPI::FindDefine(const QString &rosName, int from)
{
    const QString key = QStringLiteral("DEFINE  ") + rosName;
    int i = qMax(0, from - 1);
    while ((i = frexsource.indexOf(key, i)) >= 0) {
        const int after = i + int(key.size());
        const bool lineStart = i == 0 || frexsource[i - 1] == u'\n';
        const bool wholeName = after >= frexsource.size() || frexsource[after] == u'\r' || frexsource[after] == u'\n';
        if (lineStart && wholeName)
            return i + 1;
        ++i;
    }
    return 0;
}

int TReportsAPI::BlockEnd(int pos)
{
    const int i = frexsource.indexOf(QStringLiteral("\nEND\r"), qMax(0, pos - 1));
    return i < 0 ? int(frexsource.size()) + 1 : i + 1;
}

int TReportsAPI::FindPropertyLine(const QString &name, int pos)
{
    // An object without a block of its own has no lines.
    if (pos < 1)
        return 0;
    const QString &uc = RexsourceUC();
    const QString key = QStringLiteral("   ") + name.toUpper() + QStringLiteral(" = ");
    const int end = BlockEnd(pos);
    int i = qMax(0, pos - 1);
    while ((i = uc.indexOf(key, i)) >= 0 && i + 1 < end) {
        // Only a line of the block, not the same characters inside a text value.
        if (i > 0 && uc[i - 1] == u'\n')
            return i + 1;
        ++i;
    }
    return 0;
}

int TReportsAPI::LocatePropertyLine(const QString &name, int pos)
{
    const int line = FindPropertyLine(name, pos);
    if (line == 0)
        throw ReportsAPIException(QStringLiteral("REP-0025:Property with name <'%1'> not found at [pos:%2]!").arg(name).arg(pos));
    return line;
}

int TReportsAPI::valueStart(int line) const
{
    return frexsource.indexOf(QStringLiteral(" = "), line - 1) + 3;
}

int TReportsAPI::lineEnd(int from) const
{
    for (int i = from; i < frexsource.size(); ++i)
        if (frexsource[i] == u'\r' || frexsource[i] == u'\n')
            return i;
    return int(frexsource.size());
}

QString TReportsAPI::valueText(int line)
{
    const int start = valueStart(line);
    return frexsource.mid(start, lineEnd(start) - start);
}

namespace rextext {

// Where the quoted part of a value stands (0-based: the opening quote and the
// closing quote). A value is quoted when it begins with the opening quote, or when
// its line holds only a length or a form word and the next line begins with it.
bool quotedRange(const QString &text, int valueStart, int valueEnd, int &open, int &close)
{
    const QStringView value = QStringView(text).mid(valueStart, valueEnd - valueStart);
    if (value.startsWith(OpenQuote)) {
        open = valueStart;
    } else {
        if (isNullForm(value))
            return false;
        if (!isNumberText(value) && value != u"(TLONG)" && value != u"(BINARY)" && value != u"(BLONG)")
            return false;
        int next = valueEnd;
        if (text.mid(next, 2) == CrLf)
            next += 2;
        else if (next < text.size() && text[next] == u'\n')
            next += 1;
        else
            return false;
        while (next < text.size() && text[next] == u' ')
            ++next;
        if (text.mid(next, 3) != OpenQuote)
            return false;
        open = next;
    }
    close = text.indexOf(CloseQuote, open + 3);
    return close >= 0;
}

} // namespace rextext

qint32 TReportsAPI::ReadNumber(const QString &name, int pos)
{
    return StrToInt(valueText(LocatePropertyLine(name, pos)).trimmed());
}

qint32 TReportsAPI::ReadOptionalNumber(const QString &name, int pos)
{
    const int line = FindPropertyLine(name, pos);
    return line == 0 ? 0 : StrToInt(valueText(line).trimmed());
}

QString TReportsAPI::ReadText(const QString &name, int pos)
{
    using namespace rextext;
    const int line = LocatePropertyLine(name, pos);
    const int start = valueStart(line);
    const int end = lineEnd(start);
    const QString value = frexsource.mid(start, end - start);
    if (isNullForm(value))
        return QString();
    int open = 0, close = 0;
    if (!quotedRange(frexsource, start, end, open, close))
        return value;  // a bare value (a number) reads as it stands
    const QString inner = frexsource.mid(open + 3, close - open - 3);
    if (!value.startsWith(QStringLiteral("(BINARY)")))
        return inner;
    const QString digits = withoutBlanks(QStringView(inner).chopped(inner.isEmpty() ? 0 : 1));
    QByteArray bytes;
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        bool ok = false;
        const int byte = digits.mid(i, 2).toInt(&ok, 16);
        if (!ok || byte == 0)
            break;
        bytes += char(byte);
    }
    return fromBytes(bytes);
}

QDateTime TReportsAPI::ReadDate(const QString &name, int pos)
{
    const QString value = ReadText(name, pos);
    QString text = value;
    const int dot = text.indexOf(u'.');
    QString yearPart = dot < 0 ? text : text.left(dot);
    if (yearPart.size() < 6)
        yearPart.prepend(u'1');
    // The converter stores the year as "1" + century offset + two digits.
    text = yearPart.mid(1, 2) + yearPart.mid(4, 2) + (dot < 0 ? QString() : text.mid(dot));
    const int blank = text.indexOf(u' ');
    bool ok = true;
    if (blank >= 0) {
        // Hours, minutes and seconds are stored one higher than they are.
        for (int offset : {1, 4, 7}) {
            const int at = blank + offset;
            bool digitsOk = false;
            const int n = text.mid(at, 2).toInt(&digitsOk);
            if (!digitsOk || text.mid(at, 2).size() != 2 || n < 1) {
                ok = false;
                break;
            }
            text.replace(at, 2, QStringLiteral("%1").arg(n - 1, 2, 10, QLatin1Char('0')));
        }
    }
    QDateTime result;
    if (ok)
        result = blank >= 0 ? QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd HH:mm:ss"))
                            : QDateTime(QDate::fromString(text, QStringLiteral("yyyy.MM.dd")), QTime(0, 0));
    // An unreadable date is an error, not "now": a caller must not mistake it.
    if (!result.isValid())
        throw ReportsAPIException(QStringLiteral("REP-0010:Error getting date value <'%1'> of property %2!").arg(value, name));
    return result;
}

std::vector<quint32> TReportsAPI::ReadCoords(const QString &name, int pos)
{
    using namespace rextext;
    const int line = LocatePropertyLine(name, pos);
    const int start = valueStart(line);
    const int end = lineEnd(start);
    const QString value = frexsource.mid(start, end - start);
    std::vector<quint32> values;
    int open = 0, close = 0;
    if (value.startsWith(QStringLiteral("(BINARY) NULLP")) || value.startsWith(QStringLiteral("(BLONG) NULLP"))
        || !quotedRange(frexsource, start, end, open, close))
        return values;
    const QString digits = withoutBlanks(QStringView(frexsource).mid(open + 3, close - open - 3));
    for (int i = 0; i + 8 <= digits.size(); i += 8)
        values.push_back(quint32(HexToInt(digits.mid(i, 8))));
    return values;
}

void TReportsAPI::replaceText(int from, int to, const QString &text, int after)
{
    const int delta = int(text.size()) - (to - from);
    frexsource.replace(from, to - from, text);
    m_ucValid = false;
    if (delta == 0)
        return;
    for (auto &object : m_objects)
        if (object.position > after)
            object.position += delta;
}

void TReportsAPI::WriteNumber(const QString &name, int pos, const QString &rosDataType, qint32 value)
{
    static const QStringList numberTypes = {QStringLiteral("UB4"), QStringLiteral("UB2"), QStringLiteral("SB4"),
                                            QStringLiteral("SB2"), QStringLiteral("UB1"), QStringLiteral("SB1"),
                                            QStringLiteral("BOOL")};
    if (!numberTypes.contains(rosDataType))
        throw ReportsAPIException(QStringLiteral("REP-0013:The ROS datatype of this property is unknown!"));
    const int line = LocatePropertyLine(name, pos);
    const int start = valueStart(line);
    replaceText(start, lineEnd(start), QString::number(value), line);
}

void TReportsAPI::WriteText(const QString &name, int pos, const QString &rosDataType, const QString &text)
{
    using namespace rextext;
    const QByteArray bytes = toBytes(text);
    const int line = LocatePropertyLine(name, pos);
    const int start = valueStart(line);
    const int end = lineEnd(start);
    const QString prefix = frexsource.mid(line - 1, start - (line - 1));
    // The old value ends past its closing quote when it has one (also when the
    // quoted text is empty), else at the end of its line.
    int open = 0, close = 0;
    const int oldEnd = quotedRange(frexsource, start, end, open, close) ? close + 3 : end;

    QString value;
    if (rosDataType == u"VARCHAR") {
        value = text.isEmpty() ? prefix + QStringLiteral("(VARCHAR) NULLP")
                               : prefix + QString::number(bytes.size()) + CrLf + QStringLiteral("     ") + OpenQuote
                                     + text + CloseQuote;
    } else if (rosDataType == u"TEXT") {
        value = text.isEmpty() ? prefix + QStringLiteral("NULLP") : prefix + OpenQuote + text + CloseQuote;
    } else if (rosDataType == u"TLONG") {
        value = text.isEmpty() ? prefix + QStringLiteral("(TLONG) NULLP")
                               : prefix + QStringLiteral("(TLONG)") + CrLf + OpenQuote + text + CloseQuote;
    } else if (rosDataType == u"BINARY") {
        if (text.isEmpty()) {
            value = prefix + QStringLiteral("NULLP");
        } else {
            QString digits;
            for (int i = 0; i < bytes.size(); ++i) {
                digits += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
                if ((i + 1) % 32 == 0)
                    digits += CrLf;
                else if ((i + 1) % 4 == 0)
                    digits += u' ';
            }
            const int rest = int(bytes.size() % 4);
            digits += rest != 0 ? QString(8 - 2 * rest, u'0') : QStringLiteral(" 00000000");
            value = prefix + QStringLiteral("(BINARY)") + CrLf + OpenQuote + CrLf + digits + CrLf + CloseQuote;
        }
    } else {
        throw ReportsAPIException(QStringLiteral("REP-0013:The ROS datatype of this property is unknown!"));
    }
    replaceText(line - 1, oldEnd, value, line);
    if (rosDataType == u"BINARY" && FindPropertyLine(QStringLiteral("len"), pos) != 0)
        WriteNumber(QStringLiteral("len"), pos, QStringLiteral("UB4"), qint32(text.size()) + 1);
}

void TReportsAPI::WriteCoords(const QString &name, int pos, const std::vector<quint32> &values, const QString &kind)
{
    using namespace rextext;
    const int line = LocatePropertyLine(name, pos);
    const int start = valueStart(line);
    const int end = lineEnd(start);
    const QString prefix = frexsource.mid(line - 1, start - (line - 1));
    int open = 0, close = 0;
    const int oldEnd = quotedRange(frexsource, start, end, open, close) ? close + 3 : end;

    QString value;
    if (values.empty()) {
        value = prefix + kind + QStringLiteral(" NULLP");
    } else {
        QString groups;
        for (size_t i = 0; i < values.size(); ++i) {
            groups += hex8(values[i]) + u' ';
            if ((i + 1) % 8 == 0) {
                if (kind == u"(BINARY)")
                    groups.chop(1);
                groups += CrLf;
            }
        }
        value = prefix + kind + CrLf + OpenQuote + CrLf + groups + CrLf + CloseQuote;
    }
    replaceText(line - 1, oldEnd, value, line);
    if (kind == u"(BINARY)")
        WriteNumber(QStringLiteral("NUM_") + name, pos, QStringLiteral("UB4"), qint32(values.size() * 4));
}
