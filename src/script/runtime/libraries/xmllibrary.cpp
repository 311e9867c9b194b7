/*
 * Publishes XML nodes and documents to scripts as two classes, with the document class derived
 * from the node class. Init registers properties and methods whose handlers share one path: self()
 * or document() unwraps the host object and tests that its node still lives, names and texts to be
 * written are checked, the native node does the work, and a node found is wrapped in a new
 * reference by returnNode. Trees own their nodes, while script references mostly just point at
 * them. AddNode, InsertNode and writes to ParentNode change that ownership through attach(), which
 * takes the node from its present holder with detach().
 */
#include "script/runtime/libraries/xmllibrary.h"

#include "core/xml/xmltext.h"
#include "script/runtime/libraries/libraryargs.h"

#include <variant>

namespace scriptxml {

using script::HostCall;
using script::HostFunction;
using script::ParamMode;
using script::Visibility;
using namespace ScriptTypeNames;

// These spellings match what hostClassName() returns for the two host objects. They also serve
// below as parameter, result and property types, so the class name and its uses as a type must
// change together.
const QString NodeClass = QStringLiteral("TXMLNode");
const QString ParserClass = QStringLiteral("TXMLParser");

// Being noreturn is what lets detach() end without a return statement, and lets callers use a
// pointer right after testing it for null.
[[noreturn]] void refuse(const QString &message)
{
    // The second argument travels with the message as the error's kind, so refusals made here
    // differ from the HostError that node() throws with a message alone.
    throw script::HostError(message, QStringLiteral("EXMLError"));
}

// A name an element or attribute is given; one that is no XML name would
// make a document that no longer loads.
const QString &checkedName(const QString &name)
{
    if (!xmltext::isName(name))
        refuse(QStringLiteral("\"%1\" is not a valid XML name").arg(name));
    // Hands back the caller's own reference so the check can sit inside an argument list. When the
    // argument is a temporary, as in checkedName(value(call)), the result is valid until the end
    // of that full expression and must not be kept in a reference variable.
    return name;
}

// A text or attribute value; a character XML cannot hold would make a
// document that no longer loads.
const QString &checkedText(const QString &text)
{
    const qsizetype bad = xmltext::firstNonXmlChar(text);
    // The result is an index from 0, with a negative value meaning that nothing was found. The
    // message counts from 1: a character with code 1 at index 4 is reported as character #1 at
    // position 5.
    if (bad >= 0)
        refuse(QStringLiteral("The text holds the character #%1 at position %2, which XML cannot hold")
                   .arg(int(text.at(bad).unicode()))
                   .arg(bad + 1));
    return text;
}

// A path of element names separated by "/", each of them checked.
const QString &checkedPath(const QString &path)
{
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        // Empty segments are passed over because an empty string is no name: "a//b" splits into
        // "a", "" and "b", and just the first and last are checked.
        if (!segment.isEmpty())
            checkedName(segment);
    }
    return path;
}

// The node a handler works on. Going through node() gives the handlers their liveness test, so
// they should fetch the node here rather than keep a pointer between calls.
TXMLNode &self(const HostCall &call)
{
    return call.self<TScriptXMLNode>().node();
}

// For handlers registered on the parser class, whose host object is a TScriptXMLDocument. The
// downcast inside document() holds because that class's one constructor creates a TXMLParser as
// its node.
TXMLParser &document(const HostCall &call)
{
    return call.self<TScriptXMLDocument>().document();
}

// A node argument; nil and objects of other classes are refused.
TScriptXMLNode &nodeArgument(const HostCall &call, const QString &param)
{
    // A dynamic_cast of a null pointer yields null, so nil and an object of another class end in
    // the same refusal. A document passes, as it derives from TScriptXMLNode. Whether the node
    // still lives is tested later, when the caller asks for node() or detach().
    auto *node = dynamic_cast<TScriptXMLNode *>(call.asHostObject(param));
    if (!node)
        refuse(QStringLiteral("Parameter '%1' must be a node, not nil").arg(param));
    return *node;
}

// Null becomes nil. Otherwise each call makes a new reference object, so reading the same property
// twice gives two script objects for one node. The wrapper is owned by the script side, but the
// node stays with its tree.
void returnNode(HostCall &call, TXMLNode *node)
{
    if (!node)
        call.setResultObject(nullptr);
    else
        call.setResultObject(call.wrapOwned(std::make_unique<TScriptXMLNode>(*node)));
}

// Puts the node of the argument into parent's children at index (-1:
// appended). A node already in a tree moves; a document, a node that is an
// ancestor of parent (or parent itself) and a node held elsewhere are refused.
void attach(TScriptXMLNode &argument, TXMLNode &parent, int index)
{
    // A document's reference holds its parser in m_detached, so without this test detach() would
    // give away the whole document as if it were an unattached copy.
    if (argument.isDocument())
        refuse(QStringLiteral("A document cannot become a child node"));
    const TXMLNode &node = argument.node();
    // Climbs from parent to the root comparing addresses, starting with parent itself. For a tree
    // a/b/c, adding a into c meets c, b, then a and is refused; letting it through would make a
    // node own its own ancestor.
    for (const TXMLNode *up = &parent; up; up = up->parentNode()) {
        if (up == &node)
            refuse(QStringLiteral("A node cannot be added into its own subtree"));
    }
    if (index > parent.nodes().count() || index < -1)
        throw EXMLListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // From here until the add or insert the local pointer is the node's owner. The checks come
    // first, so a call they refuse leaves the node where it was.
    std::unique_ptr<TXMLNode> taken = argument.detach();
    if (index < 0)
        parent.addNode(std::move(taken));
    else
        parent.insertNode(index, std::move(taken));
}

} // namespace scriptxml

// The weak pointer comes from the node's liveness() and expires with the node, so m_node is
// dereferenced only after that test. hostClassName() is virtual, which makes the message name the
// script class of the object used.
TXMLNode &TScriptXMLNode::node() const
{
    if (m_alive.expired())
        throw script::HostError(QStringLiteral("Object of class \"%1\" was already freed").arg(hostClassName()));
    return *m_node;
}

// Gives up ownership from one of two places: this reference's own m_detached, or the children of
// the node's parent. m_node and m_alive are left as they are, so the script's variable goes on
// working as a plain reference once the node sits in its new tree.
std::unique_ptr<TXMLNode> TScriptXMLNode::detach()
{
    // Called first for its liveness test; a freed node raises here before its parent is read.
    TXMLNode &current = node();
    if (m_detached)
        return std::move(m_detached);
    if (TXMLNode *parent = current.parentNode()) {
        if (std::unique_ptr<TXMLNode> taken = parent->takeNode(&current))
            return taken;
    }
    // Reached when the node has no parent and this reference does not hold it. An example is the
    // top of an unattached clone reached through a child's ParentNode: the clone is owned by the
    // first reference, not by this second one.
    scriptxml::refuse(QStringLiteral("The node belongs to no tree it could be taken from"));
}

namespace scriptxml {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TXMLNode", "An element of an XML document: its name, text, attributes and child elements."},
    {"TXMLNode.Text", "The element's text; a text with a character XML cannot hold (a control character other than tab and line breaks) is refused."},
    {"TXMLNode.Name", "The element's name."},
    {"TXMLNode.ID", "The value of the element's attribute id."},
    {"TXMLNode.Namespace", "The namespace prefix of the element's name."},
    {"TXMLNode.Attribute", "The value of an attribute, given by its position or its name."},
    {"TXMLNode.AttributeName", "The name of the attribute at Index."},
    {"TXMLNode.ParentNode", "The element this one belongs to."},
    {"TXMLNode.Node", "The child element at Index."},
    {"TXMLNode.AttributeCount", "The number of the element's attributes."},
    {"TXMLNode.NodeCount", "The number of the element's child elements."},
    {"TXMLNode.CData", "Whether the element's text is a CDATA section."},
    {"TXMLNode.TransformNode", "The output of the XSL style sheet document stylesheet applied to this element."},
    {"TXMLNode.HasAttribute", "Whether the element has the attribute aname."},
    {"TXMLNode.AddNode", "Appends node to the child elements."},
    {"TXMLNode.DeleteNode", "Removes the child element node and frees it with everything in it."},
    {"TXMLNode.InsertNode", "Inserts node into the child elements at index."},
    {"TXMLNode.IndexOfAttribute", "The position of the attribute aname; -1 when there is none."},
    {"TXMLNode.DeleteAttribute", "Removes the attribute at index."},
    {"TXMLNode.RenameAttribute", "Renames the attribute oldname to newname; False when there is no attribute oldname."},
    {"TXMLNode.MoveTo", "Moves this element from its parent to the end of the child elements of node; False when nothing was moved."},
    {"TXMLNode.CloneNode", "A deep copy of the element, without parent."},
    {"TXMLNode.GetParentByName", "The nearest enclosing element named aname."},
    {"TXMLNode.AddChildByName", "Appends a new child element named aname and returns it."},
    {"TXMLNode.ForceChildByName", "The first child element named aname, made and appended when there is none."},
    {"TXMLNode.GetChildByName", "The first child element named aname; with descent, searched at every depth."},
    {"TXMLNode.GetChildByPath", "The element reached by following the /-separated child names of apath."},
    {"TXMLNode.ForceChildByPath", "The element reached by following the /-separated child names of apath, making every missing level."},
    {"TXMLNode.GetChildByID", "The first child element whose attribute id is aid; with descent, searched at every depth."},
    {"TXMLNode.GetChildByAttribute", "The first child element whose attribute AttributeName has the value AttributeValue."},
    {"TXMLNode.GetChildText", "The text of the first child element named pName; empty when there is none."},
    {"TXMLNode.NamespaceURI", "The URI of the element's namespace prefix, declared on it or on an enclosing element."},
    {"TXMLParser", "An XML document: loads, parses and saves XML text; its root element is the parser itself."},
    {"TXMLParser.Create", "Makes an empty XML document."},
    {"TXMLParser.LoadXML", "Loads and parses the XML file filename; a parse error is left in ParseError."},
    {"TXMLParser.SaveXML", "Saves the document to the file filename."},
    {"TXMLParser.ParseError", "The message of the last parse error; empty after a parse that succeeded."},
    {"TXMLParser.ParsePosition", "Where the last parse stopped in the XML text."},
    {"TXMLParser.XML", "The document as XML text; writing it parses the text."},
    {"TXMLParser.Declaration", "The XML declaration, whose attributes are its version and encoding."},
    {"TXMLParser.NodeXML", "The XML text of the element Index; writing it replaces the element's content by the parsed text."},
};

} // namespace scriptxml

void TScriptFunctions_XML::Init()
{
    using namespace scriptxml;
    SetScriptUnitName(QStringLiteral("XML"));

    script::HostClass &nodeClass = ScriptUnit().hostClass(NodeClass);
    // The registration helpers capture by reference because they run just during Init. The
    // handlers passed to them run later, when a script calls, so they must capture by copy, as
    // [value] and [find, param] do. The function is returned so that a parameter with a default
    // can be added afterwards.
    const auto method = [&](script::HostClass &cls, const QString &name, const QString &resultType, script::HostHandler handler,
                            std::initializer_list<std::pair<QString, QString>> list) -> HostFunction & {
        return AddParams(ExposeMethod(cls, name, resultType, std::move(handler), Visibility::Public), list);
    };
    // Property accessors are private methods called "_Get" or "_Set" plus the property's name.
    // property() refers to them by that text alone, so the name and the index type must agree
    // across the calls for one property.
    const auto getter = [&](script::HostClass &cls, const QString &name, const QString &type, script::HostHandler handler,
                            const QString &indexType = QString()) {
        HostFunction &f = ExposeMethod(cls, QStringLiteral("_Get") + name, type, std::move(handler), Visibility::Private);
        if (!indexType.isEmpty())
            f.param(QStringLiteral("Index"), indexType, ParamMode::Const);
    };
    // Index is declared before Value, so an indexed property such as Attribute gets
    // _SetAttribute(Index, Value). The empty result type marks a procedure.
    const auto setter = [&](script::HostClass &cls, const QString &name, const QString &type, script::HostHandler handler,
                            const QString &indexType = QString()) {
        HostFunction &f = ExposeMethod(cls, QStringLiteral("_Set") + name, QString(), std::move(handler), Visibility::Private);
        if (!indexType.isEmpty())
            f.param(QStringLiteral("Index"), indexType, ParamMode::Const);
        ExposeParam(f, QStringLiteral("Value"), type);
    };
    const auto property = [&](script::HostClass &cls, const QString &name, const QString &type, bool writable,
                              const QString &indexType = QString()) {
        // A property that is not writable passes an empty setter name, as Namespace does.
        script::HostProperty &p = ExposeProperty(cls, name, type, QStringLiteral("_Get") + name,
                                                 writable ? QStringLiteral("_Set") + name : QString(), Visibility::Published);
        if (!indexType.isEmpty())
            ExposeParam(p, QStringLiteral("Index"), indexType);
    };
    // Reads the parameter that setter() declares; the two spellings of "Value" have to match.
    const auto value = [](const HostCall &call) { return call.asString(QStringLiteral("Value")); };

    getter(nodeClass, QStringLiteral("Text"), String, [](HostCall &call) { call.setResult(self(call).text()); });
    setter(nodeClass, QStringLiteral("Text"), String, [value](HostCall &call) { self(call).Settext(checkedText(value(call))); });
    property(nodeClass, QStringLiteral("Text"), String, true);
    getter(nodeClass, QStringLiteral("Name"), String, [](HostCall &call) { call.setResult(self(call).name()); });
    setter(nodeClass, QStringLiteral("Name"), String, [value](HostCall &call) { self(call).Setname(checkedName(value(call))); });
    property(nodeClass, QStringLiteral("Name"), String, true);
    getter(nodeClass, QStringLiteral("ID"), String, [](HostCall &call) { call.setResult(self(call).Getid()); });
    // An id is an attribute's value, so it gets the text check and not the stricter name check.
    setter(nodeClass, QStringLiteral("ID"), String, [value](HostCall &call) { self(call).Setid(checkedText(value(call))); });
    property(nodeClass, QStringLiteral("ID"), String, true);
    getter(nodeClass, QStringLiteral("Namespace"), String, [](HostCall &call) { call.setResult(self(call).nameSpace()); });
    property(nodeClass, QStringLiteral("Namespace"), String, false);
    // An integer index is a position (before 0 a list error), a text a name
    // compared exactly; any other kind reads empty and writes nothing.
    const auto attributeIndex = [](const HostCall &call) -> std::variant<std::monostate, qint64, QString> {
        const QVariant index = call.asVariant(QStringLiteral("Index"));
        // The variant's type decides, not its content: the text "2" is a name and not position 2.
        // Reading it looks for an attribute of that name, and writing it is refused by
        // checkedName, since no XML name starts with a digit.
        if (IsIntegerVariant(index)) {
            const qint64 position = index.toLongLong();
            if (position < 0)
                throw EXMLListError(QStringLiteral("List index out of bounds (%1)").arg(position));
            return position;
        }
        if (index.typeId() == QMetaType::QString)
            return index.toString();
        return std::monostate();
    };
    getter(nodeClass, QStringLiteral("Attribute"), String, [attributeIndex](HostCall &call) {
        const auto index = attributeIndex(call);
        // ClampToInt brings the 64-bit script integer to the int the node takes. A plain cast
        // would turn 4294967296 into 0, which is a valid position.
        if (const qint64 *position = std::get_if<qint64>(&index))
            call.setResult(self(call).getAttribute(ClampToInt(*position)));
        else if (const QString *name = std::get_if<QString>(&index))
            call.setResult(self(call).getAttribute(*name));
        else
            call.setResult(QString());
    }, Variant);
    setter(nodeClass, QStringLiteral("Attribute"), String, [attributeIndex, value](HostCall &call) {
        const auto index = attributeIndex(call);
        // A position picks an attribute that already has a name, so the value alone is checked.
        // With a name the write may have to create the attribute, so the name is checked as well.
        if (const qint64 *position = std::get_if<qint64>(&index))
            self(call).setAttribute(ClampToInt(*position), checkedText(value(call)));
        else if (const QString *name = std::get_if<QString>(&index))
            self(call).setAttribute(checkedName(*name), checkedText(value(call)));
    }, Variant);
    property(nodeClass, QStringLiteral("Attribute"), String, true, Variant);
    getter(nodeClass, QStringLiteral("AttributeName"), String, [](HostCall &call) {
        const qint64 index = call.asInteger(QStringLiteral("Index"));
        if (index < 0)
            throw EXMLListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        call.setResult(self(call).Getattributename(ClampToInt(index)));
    }, Integer);
    property(nodeClass, QStringLiteral("AttributeName"), String, false, Integer);
    getter(nodeClass, QStringLiteral("ParentNode"), NodeClass, [](HostCall &call) { returnNode(call, self(call).parentNode()); });
    setter(nodeClass, QStringLiteral("ParentNode"), NodeClass, [](HostCall &call) {
        // The reference and the child lists stay in step: the node moves.
        TScriptXMLNode &moved = call.self<TScriptXMLNode>();
        // Nil is refused by nodeArgument, so writing nil to ParentNode raises and does not detach
        // the node.
        TXMLNode &parent = nodeArgument(call, QStringLiteral("Value")).node();
        // Writing the present parent again changes nothing; without this test the node would be
        // taken out and appended, losing its place among its siblings.
        if (moved.node().parentNode() != &parent)
            attach(moved, parent, -1);
    });
    property(nodeClass, QStringLiteral("ParentNode"), NodeClass, true);
    getter(nodeClass, QStringLiteral("Node"), NodeClass, [](HostCall &call) {
        returnNode(call, self(call).GetNode(ClampToInt(call.asInteger(QStringLiteral("Index")))));
    }, Integer);
    property(nodeClass, QStringLiteral("Node"), NodeClass, false, Integer);
    getter(nodeClass, QStringLiteral("AttributeCount"), Integer, [](HostCall &call) { call.setResult(qint64(self(call).Getattributecount())); });
    property(nodeClass, QStringLiteral("AttributeCount"), Integer, false);
    getter(nodeClass, QStringLiteral("NodeCount"), Integer, [](HostCall &call) { call.setResult(qint64(self(call).nodes().count())); });
    property(nodeClass, QStringLiteral("NodeCount"), Integer, false);
    getter(nodeClass, QStringLiteral("CData"), Boolean, [](HostCall &call) { call.setResult(self(call).CDATA()); });
    property(nodeClass, QStringLiteral("CData"), Boolean, false);

    method(nodeClass, QStringLiteral("TransformNode"), String, [](HostCall &call) {
        // The cast looks at the host object, not at the node. A parser reached through ParentNode
        // is wrapped by returnNode as a plain node reference, so it is refused here too.
        auto *stylesheet = dynamic_cast<TScriptXMLDocument *>(call.asHostObject(QStringLiteral("stylesheet")));
        if (!stylesheet)
            refuse(QStringLiteral("Parameter 'stylesheet' must be a document, not nil"));
        call.setResult(self(call).transformNode(stylesheet->document()));
    }, {{QStringLiteral("stylesheet"), ParserClass}});
    method(nodeClass, QStringLiteral("HasAttribute"), Boolean, [](HostCall &call) {
        call.setResult(self(call).hasAttribute(call.asString(QStringLiteral("aname"))));
    }, {{QStringLiteral("aname"), String}});
    method(nodeClass, QStringLiteral("AddNode"), QString(), [](HostCall &call) {
        attach(nodeArgument(call, QStringLiteral("node")), self(call), -1);
    }, {{QStringLiteral("node"), NodeClass}});
    method(nodeClass, QStringLiteral("DeleteNode"), QString(), [](HostCall &call) {
        // The script's reference outlives the node it names; once the node is freed, m_alive has
        // expired and the next use raises in node().
        self(call).deleteNode(&nodeArgument(call, QStringLiteral("node")).node());
    }, {{QStringLiteral("node"), NodeClass}});
    method(nodeClass, QStringLiteral("InsertNode"), QString(), [](HostCall &call) {
        const qint64 index = call.asInteger(QStringLiteral("index"));
        TXMLNode &parent = self(call);
        // Tested here as well as in attach(), where -1 means append: a script passing -1 must get
        // a list error instead. The test is made on the 64-bit value, so the later cast to int
        // cannot change it.
        if (index < 0 || index > parent.nodes().count())
            throw EXMLListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        attach(nodeArgument(call, QStringLiteral("node")), parent, int(index));
    }, {{QStringLiteral("index"), Integer}, {QStringLiteral("node"), NodeClass}});
    method(nodeClass, QStringLiteral("IndexOfAttribute"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).indexOfAttribute(call.asString(QStringLiteral("aname")))));
    }, {{QStringLiteral("aname"), String}});
    method(nodeClass, QStringLiteral("DeleteAttribute"), QString(), [](HostCall &call) {
        TXMLNode &node = self(call);
        // The position is first resolved to the attribute itself, which is what deleteAttribute
        // takes.
        node.deleteAttribute(node.attributes().at(ClampToInt(call.asInteger(QStringLiteral("index")))));
    }, {{QStringLiteral("index"), Integer}});
    method(nodeClass, QStringLiteral("RenameAttribute"), Boolean, [](HostCall &call) {
        // The old name is just looked up, but the new one is written and so is checked. That check
        // runs before the call, so a bad newname raises even when there is no attribute oldname.
        call.setResult(self(call).renameAttribute(call.asString(QStringLiteral("oldname")), checkedName(call.asString(QStringLiteral("newname")))));
    }, {{QStringLiteral("oldname"), String}, {QStringLiteral("newname"), String}});
    method(nodeClass, QStringLiteral("MoveTo"), Boolean, [](HostCall &call) {
        // The node's own moveto does the work and its answer becomes the script's result, whereas
        // AddNode and InsertNode go through attach() and return nothing. A nil argument still
        // raises.
        call.setResult(self(call).moveto(&nodeArgument(call, QStringLiteral("node")).node()));
    }, {{QStringLiteral("node"), NodeClass}});
    method(nodeClass, QStringLiteral("CloneNode"), NodeClass, [](HostCall &call) {
        // The copy has no parent to own it, so the new reference holds it in m_detached. It is
        // freed with that reference unless attach() moves it into a tree first.
        call.setResultObject(call.wrapOwned(std::make_unique<TScriptXMLNode>(self(call).cloneNode())));
    }, {});
    // The finder is a plain function pointer, so the lambdas passed in cannot capture anything.
    // The parameter's name is used both to declare it and to read it.
    const auto byName = [&](const QString &name, const QString &param, TXMLNode *(*find)(TXMLNode &, const QString &)) {
        method(nodeClass, name, NodeClass, [find, param](HostCall &call) { returnNode(call, find(self(call), call.asString(param))); },
               {{param, String}});
    };
    byName(QStringLiteral("GetParentByName"), QStringLiteral("aname"),
           [](TXMLNode &n, const QString &s) { return n.getParentByName(s); });
    // Methods that may create an element check the name, while pure lookups such as
    // GetParentByName do not.
    byName(QStringLiteral("AddChildByName"), QStringLiteral("aname"), [](TXMLNode &n, const QString &s) { return n.addChildByName(checkedName(s)); });
    byName(QStringLiteral("ForceChildByName"), QStringLiteral("aname"),
           [](TXMLNode &n, const QString &s) { return n.forceChildByName(checkedName(s)); });
    HostFunction &childByName = method(nodeClass, QStringLiteral("GetChildByName"), NodeClass, [](HostCall &call) {
        returnNode(call, self(call).getChildByName(call.asString(QStringLiteral("aname")), call.asBoolean(QStringLiteral("descent"))));
    }, {{QStringLiteral("aname"), String}});
    // The default of False makes the search stay with the direct children when a script leaves
    // descent out. This second parameter is why the method is not registered through byName.
    ExposeParam(childByName, QStringLiteral("descent"), Boolean, false);
    byName(QStringLiteral("GetChildByPath"), QStringLiteral("apath"), [](TXMLNode &n, const QString &s) { return n.getChildByPath(s); });
    // The whole path is checked before the first level is made: "a/1b" is refused without leaving
    // a new "a" behind.
    byName(QStringLiteral("ForceChildByPath"), QStringLiteral("apath"),
           [](TXMLNode &n, const QString &s) { return n.forceChildByPath(checkedPath(s)); });
    HostFunction &childById = method(nodeClass, QStringLiteral("GetChildByID"), NodeClass, [](HostCall &call) {
        returnNode(call, self(call).getChildByID(call.asString(QStringLiteral("aid")), call.asBoolean(QStringLiteral("descent"))));
    }, {{QStringLiteral("aid"), String}});
    ExposeParam(childById, QStringLiteral("descent"), Boolean, false);
    method(nodeClass, QStringLiteral("GetChildByAttribute"), NodeClass, [](HostCall &call) {
        returnNode(call, self(call).getChildByAttribute(call.asString(QStringLiteral("AttributeName")),
                                                        call.asString(QStringLiteral("AttributeValue"))));
    }, {{QStringLiteral("AttributeName"), String}, {QStringLiteral("AttributeValue"), String}});
    method(nodeClass, QStringLiteral("GetChildText"), String, [](HostCall &call) {
        call.setResult(self(call).getChildText(call.asString(QStringLiteral("pName"))));
    }, {{QStringLiteral("pName"), String}});
    method(nodeClass, QStringLiteral("NamespaceURI"), String, [](HostCall &call) { call.setResult(self(call).namespaceURI()); }, {});

    // Naming NodeClass as the base gives a document the node members, which work on its root
    // because TScriptXMLDocument is itself a TScriptXMLNode.
    script::HostClass &parserClass = ScriptUnit().hostClass(ParserClass, NodeClass);
    ExposeConstructor(parserClass, QStringLiteral("Create"), [](HostCall &call) {
        call.setConstructed(std::make_unique<TScriptXMLDocument>());
    });
    // Nothing is left to do here: the host object holds the parser in m_detached, so destroying
    // that object frees the document, and references to its nodes raise from then on.
    ExposeDestructor(parserClass, QStringLiteral("Destroy"), [](HostCall &) {});
    method(parserClass, QStringLiteral("LoadXML"), QString(), [](HostCall &call) {
        document(call).LoadXML(call.asString(QStringLiteral("filename")));
    }, {{QStringLiteral("filename"), String}});
    method(parserClass, QStringLiteral("SaveXML"), QString(), [](HostCall &call) {
        document(call).SaveXML(call.asString(QStringLiteral("filename")));
    }, {{QStringLiteral("filename"), String}});
    getter(parserClass, QStringLiteral("ParseError"), String, [](HostCall &call) { call.setResult(document(call).parseError()); });
    property(parserClass, QStringLiteral("ParseError"), String, false);
    getter(parserClass, QStringLiteral("ParsePosition"), Integer, [](HostCall &call) {
        call.setResult(qint64(document(call).parsePosition()));
    });
    property(parserClass, QStringLiteral("ParsePosition"), Integer, false);
    getter(parserClass, QStringLiteral("XML"), String, [](HostCall &call) { call.setResult(document(call).Getxml()); });
    // The value is markup for the parser, not a text to store, so checkedText is not applied. A
    // script learns of a parse failure from ParseError.
    setter(parserClass, QStringLiteral("XML"), String, [value](HostCall &call) { document(call).Setxml(value(call)); });
    property(parserClass, QStringLiteral("XML"), String, true);
    // The address of a member of the document is passed, so the result is not nil; the reference
    // is valid as long as that declaration lives.
    getter(parserClass, QStringLiteral("Declaration"), NodeClass, [](HostCall &call) { returnNode(call, &document(call).declaration()); });
    property(parserClass, QStringLiteral("Declaration"), NodeClass, false);
    getter(parserClass, QStringLiteral("NodeXML"), String, [](HostCall &call) {
        call.setResult(document(call).getNodeXML(&nodeArgument(call, QStringLiteral("Index")).node()));
    }, NodeClass);
    setter(parserClass, QStringLiteral("NodeXML"), String, [value](HostCall &call) {
        // The index is a node, not a number; nil is refused and a freed node raises before the
        // parser is given the text.
        document(call).setNodeXML(&nodeArgument(call, QStringLiteral("Index")).node(), value(call));
    }, NodeClass);
    property(parserClass, QStringLiteral("NodeXML"), String, true, NodeClass);
    // The table's keys are spelled class, dot, member, as registered above, so renaming a method
    // or property here means renaming its row too.
    Describe(scriptxml::Descriptions);
}
