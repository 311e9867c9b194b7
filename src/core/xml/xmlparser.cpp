/*
 * Reads XML source into a tree of TXMLNode and writes such a tree back as text. The document
 * object is itself the root element, while the declaration's attributes live in a separate node.
 * Setxml and setNodeXML store the source and reset the scan position, then a short-lived Reader
 * advances that position and fills the nodes. Its failures are thrown internally and end as text
 * in m_parseError, whereas LoadXML and SaveXML let file and encoding errors pass to the caller.
 * Compiled patterns are cached per document until the next Setxml.
 */
#include "core/xml/xmlparser.h"

#include "core/xml/xmlfile.h"
#include "core/xml/xmltext.h"
#include "core/xml/xpathexpression.h"

#include <QStringList>
#include <QStringView>

namespace xmlwriter {

const QLatin1String kLineBreak("\r\n");

// Writes version and encoding only. The defaults stand in for an absent attribute, not for one
// that is present but empty.
QString declarationLine(const TXMLNode &declaration)
{
    const QString version = declaration.hasAttribute(QStringLiteral("version"))
                                ? declaration.getAttribute(QStringLiteral("version"))
                                : QStringLiteral("1.0");
    const QString encoding = declaration.hasAttribute(QStringLiteral("encoding"))
                                 ? declaration.getAttribute(QStringLiteral("encoding"))
                                 : QStringLiteral("UTF-8");
    return QLatin1String("<?xml version=\"") + xmltext::escape(version) + QLatin1String("\" encoding=\"")
           + xmltext::escape(encoding)
           + QLatin1String("\" ?>") + kLineBreak;
}

// A node's text as written. A CDATA section cannot hold a line break as a
// character reference, so a text with one is written escaped even when it is
// marked CDATA: read back, it is the same text.
QString textPart(const TXMLNode *node)
{
    const QString &text = node->text();
    const bool lineBreak = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (node->CDATA() && !lineBreak)
        return QLatin1String("<![CDATA[") + text + QLatin1String("]]>");
    return xmltext::escapeText(text);
}

// Writes the start of a node; true when it has children and is left open.
bool openNode(QString &out, const TXMLNode *node, int level)
{
    xmltext::appendIndent(out, level);
    out += QLatin1Char('<') + node->name();
    for (const TXMLAttribute *attribute : node->attributes())
        out += QLatin1Char(' ') + attribute->name + QLatin1String("=\"") + xmltext::escapeAttribute(attribute->value)
               + QLatin1Char('"');
    // A node without children is finished here on one line, as <a/> or <a>text</a>. For the others
    // the caller owes the closing tag.
    if (node->nodes().isEmpty()) {
        if (node->text().isEmpty())
            out += QLatin1String("/>");
        else
            out += QLatin1Char('>') + textPart(node) + QLatin1String("</") + node->name() + QLatin1Char('>');
        return false;
    }
    out += QLatin1Char('>');
    // The line break and indentation that follow before the first child do not become part of the
    // text, because the reader trims blanks at both ends.
    if (!node->text().isEmpty())
        out += textPart(node);
    return true;
}

// Two blanks per level (up to xmltext::kIndentedLevels), CR LF between lines, no line break after the last.
// Written with an explicit stack so that deep documents cannot exhaust it.
void writeNode(QString &out, const TXMLNode *root)
{
    // An element whose start tag is written and whose end tag is still due. `next` is the index of
    // the child to write when the frame is on top again.
    struct Frame
    {
        const TXMLNode *node;
        int next;
        int level;
    };
    std::vector<Frame> stack;
    if (openNode(out, root, 0))
        stack.push_back({root, 0, 0});
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.node->nodes().count()) {
            // `next` is advanced and the level copied before the push below, which may reallocate
            // the stack and leave `frame` dangling.
            const TXMLNode *child = frame.node->nodes().at(frame.next++);
            const int level = frame.level + 1;
            out += kLineBreak;
            if (openNode(out, child, level))
                stack.push_back({child, 0, level});
        } else {
            // Reached when no child is left. An "a" holding an empty "b" comes out as <a>, then
            // <b/> indented by one level, then </a> on a line of its own.
            out += kLineBreak;
            xmltext::appendIndent(out, frame.level);
            out += QLatin1String("</") + frame.node->name() + QLatin1Char('>');
            stack.pop_back();
        }
    }
}

} // namespace xmlwriter

// The reader works on the document's source and scan position.
class TXMLParser::Reader
{
public:
    // Thrown by the Reader and caught in Setxml and setNodeXML. Without a position the message
    // stands alone, with no source excerpt or partial document.
    struct Failure
    {
        QString message;
        bool withPosition = true;
    };

    explicit Reader(TXMLParser &document)
        : m_document(document), m_source(document.m_source), m_pos(document.m_position) {}

    void readDeclaration()
    {
        const qsizetype lt = m_source.indexOf(QLatin1Char('<'), m_pos);
        // Only the first "<" from the start is considered. Without a declaration there the
        // position does not move, so readElements begins at the same place.
        if (lt < 0 || m_source.mid(lt, 5) != QLatin1String("<?xml"))
            return;
        const qsizetype end = m_source.indexOf(QLatin1String("?>"), lt);
        if (end < 0)
            throw Failure{QStringLiteral("Missing ?> in xml declaration."), false};
        // Moved before the attributes are parsed, so an error in them is reported at the end of
        // the declaration.
        m_pos = static_cast<int>(end + 2);
        // Skips "<?xml" and one blank. For <?xml version="1.0"?> at 0, `end` is 19, the attribute
        // text is the 13 characters from 6, and the scan goes on at 21. In <?xml?> `start` lies
        // behind `end`, hence the empty view.
        const qsizetype start = lt + 6;
        parseAttributes(trimmed(start < end ? QStringView(m_source).mid(start, end - start) : QStringView()),
                        &m_document.m_declaration);
    }

    // Reads tag after tag. The first element fills `root`; the others become
    // children of the current parent. Ends when the element that was opened
    // under `stop` is closed.
    void readElements(TXMLNode *root, TXMLNode *stop, TXMLNode *parent)
    {
        // `current` is the innermost open element. Setxml passes null for both `stop` and
        // `parent`; setNodeXML passes the node's parent for both, so reading ends there without
        // touching its siblings.
        TXMLNode *current = parent;
        for (;;) {
            // Passes over text that follows a child element; only what readText collects right
            // after a start tag is kept.
            const qsizetype lt = m_source.indexOf(QLatin1Char('<'), m_pos);
            if (lt < 0)
                fail(QStringLiteral("Missing <"));
            if (skipComment(lt))
                continue;
            const qsizetype gt = findTagEnd(lt);
            if (gt < 0)
                fail(QStringLiteral("Missing >"));
            QStringView tag = QStringView(m_source).mid(lt + 1, gt - lt - 1);
            m_pos = static_cast<int>(gt + 1);

            if (tag.startsWith(QLatin1Char('/'))) {
                // The closing tag's name is not checked.
                if (!current)
                    return;
                // In <a><b></b></a>, </b> leads back to "a" and </a> to null or `stop`, which ends
                // the reading. What follows in the source is not looked at.
                current = current->parentNode();
                if (!current || current == stop)
                    return;
                continue;
            }

            // The slash is dropped and the rest trimmed before the name is cut at the first blank,
            // so <b/> and <b /> both give "b".
            const bool selfClosing = tag.endsWith(QLatin1Char('/'));
            if (selfClosing)
                tag = trimmed(tag.chopped(1));
            qsizetype blank = 0;
            while (blank < tag.size() && !xmltext::isBlank(tag[blank]))
                ++blank;
            const QString name = tag.left(blank).toString();
            const QStringView attributeText = trimmed(tag.mid(blank));

            TXMLNode *node;
            // With `current` null or equal to `stop` no element is open yet, and the tag fills
            // `root`. Without the test for `stop`, setNodeXML would add a new sibling instead of
            // refilling its node.
            if (current && current != stop) {
                node = current->addChildByName(name);
            } else {
                node = root;
                node->Setname(name);
            }
            if (!attributeText.isEmpty())
                parseAttributes(attributeText, node);

            // A self-closing tag has no content to read and does not become `current`. If it is
            // the outermost element, the reading is complete.
            if (!selfClosing) {
                readText(node);
                current = node;
            } else if (!current || current == stop) {
                return;
            }
        }
    }

private:
    [[noreturn]] static void fail(const QString &message) { throw Failure{message}; }

    // The text without the blanks (control characters included) at both ends.
    static QStringView trimmed(QStringView text)
    {
        while (!text.isEmpty() && xmltext::isBlank(text.front()))
            text = text.mid(1);
        while (!text.isEmpty() && xmltext::isBlank(text.back()))
            text.chop(1);
        return text;
    }

    bool skipComment(qsizetype lt)
    {
        if (QStringView(m_source).mid(lt, 4) != QLatin1String("<!--"))
            return false;
        // The search starts behind the opening mark, so the dashes of <!--> do not count as its
        // end.
        const qsizetype end = m_source.indexOf(QLatin1String("-->"), lt + 4);
        if (end < 0)
            fail(QStringLiteral("Expected --> when parsing comment"));
        m_pos = static_cast<int>(end + 3);
        return true;
    }

    // The ">" that ends the tag at `lt`. Quoted attribute values are skipped
    // whole, so a ">" inside one does not end the tag; with an unterminated
    // quote the first ">" counts, and attribute parsing reports the error.
    qsizetype findTagEnd(qsizetype lt) const
    {
        QChar quote;
        for (qsizetype i = lt + 1; i < m_source.size(); ++i) {
            const QChar c = m_source[i];
            // A quote opens a value only directly after "=", and only the same kind closes it. In
            // <a t="x>y"> the first ">" is therefore passed over and the second one returned.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && m_source[i - 1] == QLatin1Char('=')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                return i;
            }
        }
        return m_source.indexOf(QLatin1Char('>'), lt + 1);
    }

    // Keeps the text (or CDATA section) before the node's first child or end
    // tag; comments within it are left out.
    void readText(TXMLNode *node)
    {
        QString text;
        for (;;) {
            const qsizetype lt = m_source.indexOf(QLatin1Char('<'), m_pos);
            if (lt < 0)
                fail(QStringLiteral("Expected < when parsing text"));
            if (QStringView(m_source).mid(lt, 4) == QLatin1String("<!--")) {
                // The piece before the comment has to be taken before skipComment moves the
                // position. Text on both sides is joined: one<!-- x -->two becomes "onetwo".
                text += QStringView(m_source).mid(m_pos, lt - m_pos);
                skipComment(lt);
                continue;
            }
            if (QStringView(m_source).mid(lt, 9) == QLatin1String("<![CDATA[")) {
                const qsizetype end = m_source.indexOf(QLatin1String("]]>"), lt + 9);
                if (end < 0)
                    fail(QStringLiteral("Expected ]]> when parsing CDATA section"));
                // Stored without decoding entities, because "&" is an ordinary character inside a
                // CDATA section.
                node->Settext(xmltext::trimBlanks(m_source.mid(lt + 9, end - lt - 9)));
                m_pos = static_cast<int>(end + 3);
                return;
            }
            text += QStringView(m_source).mid(m_pos, lt - m_pos);
            // Left on the "<", so that readElements finds the next tag there.
            m_pos = static_cast<int>(lt);
            // Trimmed before decoding: a blank or line break written as a character reference is
            // content and must survive.
            node->Settext(xmltext::decodeEntities(xmltext::trimBlanks(text)));
            return;
        }
    }

    // Takes name="value" pairs one by one. In x="1" y='2' the first "=" is at 1 and the closing
    // quote at 4, so the value is the one character at 3 and the next round starts at 5.
    void parseAttributes(QStringView text, TXMLNode *node)
    {
        qsizetype from = 0;
        for (;;) {
            while (from < text.size() && xmltext::isBlank(text[from]))
                ++from;
            if (from >= text.size())
                return;
            const qsizetype equals = text.indexOf(QLatin1Char('='), from);
            if (equals < 0)
                fail(QStringLiteral("missing = when parsing attributes"));
            // The quote must follow "=" at once, while blanks before "=" are trimmed off the name.
            // An "=" at the very end gives a null character, which fails the test below.
            const QChar delimiter = equals + 1 < text.size() ? text[equals + 1] : QChar();
            if (delimiter != QLatin1Char('"') && delimiter != QLatin1Char('\''))
                fail(QStringLiteral("missing value delimiter when parsing attributes"));
            const qsizetype close = text.indexOf(delimiter, equals + 2);
            if (close < 0)
                fail(QLatin1String("Expected closing ") + delimiter + QLatin1String(" when parsing attributes"));
            // A name that occurs twice in a tag keeps its first position and its last value.
            node->setAttribute(trimmed(text.mid(from, equals - from)).toString(),
                               xmltext::decodeEntities(text.mid(equals + 2, close - equals - 2).toString()));
            from = close + 1;
        }
    }

    TXMLParser &m_document;
    // References to the document's own fields: after a throw m_position still tells how far the
    // scan came. The document must outlive the Reader.
    const QString &m_source;
    int &m_pos;
};

TXMLParser::TXMLParser() = default;

TXMLParser::~TXMLParser() = default;

QString TXMLParser::Getxml() const
{
    QString out = xmlwriter::declarationLine(m_declaration);
    xmlwriter::writeNode(out, this);
    return out;
}

// A node without a parent is written as a whole document with the declaration, one inside a tree
// as a bare fragment. Indentation starts at level 0 either way.
QString TXMLParser::getNodeXML(const TXMLNode *pNode) const
{
    if (!pNode)
        return {};
    QString out;
    if (!pNode->parentNode())
        out = xmlwriter::declarationLine(m_declaration);
    xmlwriter::writeNode(out, pNode);
    return out;
}

namespace xmlreading {

QString failureText(const QString &message, const QString &source, int position, const QString &documentSoFar)
{
    // The excerpt is 50 characters long and starts 21 before the position: position 100 shows 79
    // to 128. Positions up to 20 start at 0.
    const int start = position > 20 ? position - 21 : 0;
    return message + QLatin1String(" near ") + source.mid(start, 50) + QLatin1String("\r\nError position=")
           + QString::number(position) + QLatin1String("\r\n") + documentSoFar;
}

} // namespace xmlreading

void TXMLParser::Setxml(const QString &source)
{
    resetNode();
    // Frees the compiled patterns, so pointers obtained from getXPathParser before this call must
    // not be used afterwards.
    m_patternCache.clear();
    m_source = source;
    m_position = 0;
    Reader reader(*this);
    try {
        reader.readDeclaration();
        // The tree was emptied beforehand, so after a failure it holds what was read up to that
        // point, which Getxml adds to the error text.
        reader.readElements(this, nullptr, nullptr);
        m_parseError.clear();
    } catch (const Reader::Failure &failure) {
        m_parseError = failure.withPosition
                           ? xmlreading::failureText(failure.message, m_source, parsePosition(), Getxml())
                           : failure.message;
    }
}

// Replaces the node's name, text and children by the first element in `Value`. Attributes already
// present stay unless the new tag sets them. The document's stored source and position are
// overwritten as well.
void TXMLParser::setNodeXML(TXMLNode *pNode, const QString &Value)
{
    if (!pNode) {
        m_parseError = QStringLiteral("Invalid parameter pNode");
        return;
    }
    m_source = Value;
    m_position = 0;
    pNode->clearNodes();
    pNode->Settext(QString());
    Reader reader(*this);
    try {
        // The node's parent serves as both limit and starting point, so the first tag refills
        // pNode in place and its closing tag ends the reading.
        reader.readElements(pNode, pNode->parentNode(), pNode->parentNode());
        m_parseError.clear();
    } catch (const Reader::Failure &failure) {
        m_parseError = xmlreading::failureText(failure.message, m_source, parsePosition(), Getxml());
    }
}

void TXMLParser::LoadXML(const QString &filename)
{
    // Read before anything is changed: if this raises, the current document stays as it was.
    const QString text = xmlfile::readText(filename);
    // Lines are joined with CR LF, the last one included.
    QString joined;
    // One sixteenth extra for the added CR characters only saves reallocations; the string grows
    // if short lines need more.
    joined.reserve(text.size() + text.size() / 16);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        joined += QStringView(text).mid(lineStart, i - lineStart);
        joined += QLatin1String("\r\n");
        // A CR LF pair counts as one line end, as do a lone CR and a lone LF: "a", CR, "b", LF,
        // "c" becomes three lines, each ending in CR LF.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        lineStart = i + 1;
    }
    // Only for a last line without a line end. An empty file or one that ends with a line break
    // gets nothing added.
    if (lineStart < text.size()) {
        joined += QStringView(text).mid(lineStart);
        joined += QLatin1String("\r\n");
    }
    Setxml(joined);
}

void TXMLParser::SaveXML(const QString &filename) const
{
    // The same default as in declarationLine, so the bytes are in the encoding that the written
    // declaration names.
    const QString encoding = m_declaration.hasAttribute(QStringLiteral("encoding"))
                                 ? m_declaration.getAttribute(QStringLiteral("encoding"))
                                 : QStringLiteral("UTF-8");
    xmlfile::writeText(filename, Getxml(), encoding);
}

// Compiles a pattern on first use and keeps it under its text. The cache owns the result, and the
// pointer stays valid until the next Setxml or the end of the document.
TXPathParser *TXMLParser::getXPathParser(const QString &pattern)
{
    auto it = m_patternCache.find(pattern);
    if (it == m_patternCache.end()) {
        auto compiled = std::make_unique<TXPathParser>();
        // Comes before the insertion, so a pattern that raises here leaves no entry behind.
        compiled->Setpattern(pattern);
        it = m_patternCache.emplace(pattern, std::move(compiled)).first;
    }
    return it->second.get();
}
