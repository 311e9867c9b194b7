#include "core/xml/xmlparser.h"

#include <gtest/gtest.h>

namespace xmlnodetest {

std::unique_ptr<TXMLParser> parse(const char *source)
{
    auto doc = std::make_unique<TXMLParser>();
    doc->Setxml(QString::fromUtf8(source));
    EXPECT_EQ(doc->parseError(), QString());
    return doc;
}

QStringList names(const TXMLNodeRefList &nodes)
{
    QStringList result;
    for (const TXMLNode *node : nodes)
        result << node->name() + node->Getid();
    return result;
}

TEST(XmlNode, NameKeepsItsPrefixAndTextDecidesCdata)
{
    TXMLNode node(QStringLiteral("xsl:template"));
    EXPECT_EQ(node.nameSpace(), QStringLiteral("xsl"));
    node.Setname(QStringLiteral("plain"));
    EXPECT_EQ(node.nameSpace(), QStringLiteral("xsl"));
    node.Setname(QStringLiteral("a:b:c"));
    EXPECT_EQ(node.nameSpace(), QStringLiteral("a"));

    const struct
    {
        const char *text;
        bool cdata;
    } cases[] = {{"plain", false}, {"a < b", true}, {"a > b", true}, {"x ]]> <y>", false}, {"", false}};
    for (const auto &c : cases) {
        node.Settext(QString::fromUtf8(c.text));
        EXPECT_EQ(node.CDATA(), c.cdata) << c.text;
    }
}

TEST(XmlNode, AttributesByPositionAndName)
{
    TXMLNode node(QStringLiteral("n"));
    node.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    node.setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    node.setAttribute(5, QStringLiteral("x"));
    node.setAttribute(1, QStringLiteral("two"));
    node.setAttribute(QStringLiteral("a"), QStringLiteral("one"));
    EXPECT_EQ(node.Getattributecount(), 2);
    EXPECT_EQ(node.getAttribute(0), QStringLiteral("one"));
    EXPECT_EQ(node.getAttribute(QStringLiteral("b")), QStringLiteral("two"));
    EXPECT_EQ(node.getAttribute(2), QString());
    EXPECT_EQ(node.getAttribute(QStringLiteral("B")), QString());
    EXPECT_EQ(node.Getattributename(1), QStringLiteral("b"));
    EXPECT_EQ(node.Getattributename(2), QString());
    EXPECT_EQ(node.indexOfAttribute(QStringLiteral("b")), 1);
    EXPECT_EQ(node.indexOfAttribute(QStringLiteral("c")), -1);

    EXPECT_TRUE(node.renameAttribute(QStringLiteral("a"), QStringLiteral("c")));
    EXPECT_FALSE(node.renameAttribute(QStringLiteral("a"), QStringLiteral("d")));
    EXPECT_TRUE(node.hasAttribute(QStringLiteral("c")));

    node.Setid(QStringLiteral("7"));
    EXPECT_EQ(node.Getid(), QStringLiteral("7"));

    TXMLAttribute *first = node.attributes().at(0);
    std::unique_ptr<TXMLAttribute> taken = node.deleteAttribute(first);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->name, QStringLiteral("c"));
    EXPECT_FALSE(node.deleteAttribute(taken.get()));
    EXPECT_EQ(node.Getattributecount(), 2);
}

TEST(XmlNode, ChildListEditing)
{
    auto doc = parse("<r><a/><b/><c/></r>");
    TXMLNode *a = doc->GetNode(0);
    TXMLNode *c = doc->GetNode(2);
    EXPECT_EQ(doc->FirstChild(), a);
    EXPECT_EQ(doc->LastChild(), c);
    EXPECT_EQ(a->NextSibling()->name(), QStringLiteral("b"));
    EXPECT_EQ(a->PreviousSibling(), nullptr);
    EXPECT_EQ(c->NextSibling(), nullptr);
    EXPECT_EQ(doc->NextSibling(), nullptr);
    EXPECT_THROW(doc->GetNode(3), EXMLListError);

    TXMLNode *inserted = doc->insertNode(1, std::make_unique<TXMLNode>(QStringLiteral("i")));
    EXPECT_EQ(inserted->parentNode(), doc.get());
    EXPECT_TRUE(c->moveto(a));
    EXPECT_EQ(c->parentNode(), a);
    EXPECT_FALSE(doc->moveto(a));
    EXPECT_FALSE(a->moveto(c));
    EXPECT_FALSE(a->moveto(a));

    TXMLNode stranger(QStringLiteral("s"));
    EXPECT_THROW(doc->deleteNode(&stranger), EXMLListError);
    doc->deleteNode(inserted);
    EXPECT_EQ(doc->getNodeXML(doc.get()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<r>\r\n  <a>\r\n    <c/>\r\n  </a>\r\n"
                             "  <b/>\r\n</r>"));
}

TEST(XmlNode, CloneIsDeepAndIndependent)
{
    auto doc = parse("<x:r k='&lt;v'>1 &lt; 2<a id='1'><b/></a><c/></x:r>");
    std::unique_ptr<TXMLNode> copy = doc->cloneNode();
    EXPECT_EQ(copy->parentNode(), nullptr);
    EXPECT_EQ(copy->nameSpace(), QStringLiteral("x"));
    EXPECT_TRUE(copy->CDATA());
    EXPECT_EQ(copy->getAttribute(QStringLiteral("k")), QStringLiteral("<v"));
    EXPECT_EQ(doc->getNodeXML(copy.get()), doc->Getxml());
    EXPECT_EQ(copy->GetNode(0)->GetNode(0)->parentNode(), copy->GetNode(0));
    doc->GetNode(0)->Setname(QStringLiteral("changed"));
    EXPECT_EQ(copy->GetNode(0)->name(), QStringLiteral("a"));
}

TEST(XmlNode, LookupsWalkInDocumentOrder)
{
    auto doc = parse("<r><a id='1'><t id='2'/></a><t id='3'><u id='4'/></t><v k=''/><w k='x'/></r>");
    TXMLNodeRefList all;
    doc->listChildren(all);
    EXPECT_EQ(names(all), QStringList({"a1", "t2", "t3", "u4", "v", "w"}));

    EXPECT_EQ(doc->getChildByName(QStringLiteral("t"))->Getid(), QStringLiteral("3"));
    EXPECT_EQ(doc->getChildByName(QStringLiteral("t"), true)->Getid(), QStringLiteral("2"));
    EXPECT_EQ(doc->getChildByName(QStringLiteral("u")), nullptr);
    EXPECT_EQ(doc->getChildByID(QStringLiteral("4")), nullptr);
    EXPECT_EQ(doc->getChildByID(QStringLiteral("4"), true)->name(), QStringLiteral("u"));
    // A child without the attribute reads as the empty text.
    EXPECT_EQ(doc->getChildByAttribute(QStringLiteral("k"), QString())->name(), QStringLiteral("a"));
    EXPECT_EQ(doc->getChildByAttribute(QStringLiteral("k"), QStringLiteral("x"))->name(), QStringLiteral("w"));
    EXPECT_EQ(doc->getChildText(QStringLiteral("missing")), QString());

    TXMLNode *u = doc->getChildByID(QStringLiteral("4"), true);
    EXPECT_EQ(u->getParentByName(QStringLiteral("r")), doc.get());
    EXPECT_EQ(u->getParentByName(QStringLiteral("u")), nullptr);
}

TEST(XmlNode, PathsFindAndCreateLevels)
{
    auto doc = parse("<r><x><y>t</y></x></r>");
    EXPECT_EQ(doc->getChildByPath(QStringLiteral("x/y"))->text(), QStringLiteral("t"));
    EXPECT_EQ(doc->getChildByPath(QStringLiteral("x/")), doc->getChildByName(QStringLiteral("x")));
    EXPECT_EQ(doc->getChildByPath(QStringLiteral("q/y")), nullptr);

    TXMLNode fresh(QStringLiteral("f"));
    EXPECT_EQ(fresh.getChildByPath(QStringLiteral("x/y")), nullptr);
    TXMLNode *y = fresh.forceChildByPath(QStringLiteral("x/y"));
    EXPECT_EQ(y->name(), QStringLiteral("y"));
    EXPECT_EQ(y->parentNode()->name(), QStringLiteral("x"));
    EXPECT_EQ(fresh.forceChildByPath(QStringLiteral("x/y")), y);
    EXPECT_NE(fresh.addChildByName(QStringLiteral("x")), fresh.forceChildByName(QStringLiteral("x")));
    EXPECT_EQ(fresh.nodes().count(), 2);
}

TEST(XmlNode, NamespaceUriComesFromTheNearestDeclaringAncestor)
{
    auto doc = parse("<r xmlns:p='urn:outer'><p:a><p:b xmlns:p=''/><q:c/></p:a><d/></r>");
    TXMLNode *a = doc->GetNode(0);
    EXPECT_EQ(a->namespaceURI(), QStringLiteral("urn:outer"));
    EXPECT_EQ(a->GetNode(0)->namespaceURI(), QStringLiteral("urn:outer"));
    EXPECT_EQ(a->GetNode(1)->namespaceURI(), QString());
    EXPECT_EQ(doc->GetNode(1)->namespaceURI(), QString());
}

} // namespace xmlnodetest
