#pragma once

#include "core/xml/xmlnode.h"

#include <QString>

#include <map>
#include <memory>

// An XML document. The document node is itself the root element: after a
// parse it carries the root's name, attributes, text and children.
//
// The reader accepts a small dialect: one leading declaration, elements with
// attributes in single or double quotes, self-closing tags, text or a CDATA
// section before an element's first child (later text is dropped), comments,
// and the five predefined entities. It never raises: a failure leaves the tree
// built so far and a description in parseError().
class TXMLParser : public TXMLNode
{
public:
    TXMLParser();
    ~TXMLParser() override;

    // Writing parses the text; reading serialises the document.
    QString Getxml() const;
    void Setxml(const QString &source);

    // Reads a file (a byte-order mark or the declaration decides the encoding)
    // and parses it. File errors raise TextFileError.
    void LoadXML(const QString &filename);
    // Writes the serialised document in the encoding its declaration names
    // (UTF-8 when it names none), replacing the file atomically. Raises
    // TextError when the text does not fit that encoding, TextFileError when
    // the file cannot be written.
    void SaveXML(const QString &filename) const;

    // One node and its subtree, led by the declaration line when the node has
    // no parent; empty for no node.
    QString getNodeXML(const TXMLNode *pNode) const;
    // Replaces the node's content (name, attributes merged, text, children)
    // with the first element of the text.
    void setNodeXML(TXMLNode *pNode, const QString &Value);

    // The compiled pattern for a text, compiled on first use and cached until
    // the next full parse.
    TXPathParser *getXPathParser(const QString &pattern);

    const QString &parseError() const { return m_parseError; }
    int parsePosition() const { return m_position + 1; }
    TXMLNode &declaration() { return m_declaration; }
    const TXMLNode &declaration() const { return m_declaration; }
    const QString &source() const { return m_source; }

private:
    class Reader;
    friend class Reader;

    QString m_source;
    int m_position = 0; // 0-based scan index into m_source
    QString m_parseError;
    TXMLNode m_declaration;
    std::map<QString, std::unique_ptr<TXPathParser>> m_patternCache;
};
