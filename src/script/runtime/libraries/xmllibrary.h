#pragma once

#include "core/xml/xmlparser.h"
#include "script/engine/hostbinding.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <memory>

// The host object behind a script "TXMLNode": a reference to a node of some
// document. The node belongs to its tree; the reference checks the node's
// liveness before every use, so a node freed by DeleteNode or with its
// document raises instead of being touched. A copy made by CloneNode is held
// by its reference until a script attaches it to a tree.
class TScriptXMLNode : public script::HostObject
{
public:
    explicit TScriptXMLNode(TXMLNode &node) : m_node(&node), m_alive(node.liveness()) {}
    explicit TScriptXMLNode(std::unique_ptr<TXMLNode> detached)
        : m_node(detached.get()), m_alive(detached->liveness()), m_detached(std::move(detached))
    {
    }
    QString hostClassName() const override { return QStringLiteral("TXMLNode"); }

    TXMLNode &node() const;
    virtual bool isDocument() const { return false; }
    // The node for a new place in a tree: a detached copy this reference
    // holds, or the node taken out of its parent's children.
    std::unique_ptr<TXMLNode> detach();

protected:
    TXMLNode *m_node;
    std::weak_ptr<const void> m_alive;
    std::unique_ptr<TXMLNode> m_detached;
};

// The host object behind a script "TXMLParser": a document the script owns.
class TScriptXMLDocument : public TScriptXMLNode
{
public:
    TScriptXMLDocument() : TScriptXMLNode(std::make_unique<TXMLParser>()) {}
    QString hostClassName() const override { return QStringLiteral("TXMLParser"); }
    bool isDocument() const override { return true; }
    TXMLParser &document() const { return static_cast<TXMLParser &>(node()); }
};

// The 21st library, "XML": documents and nodes as the script classes
// "TXMLParser" and "TXMLNode".
class TScriptFunctions_XML : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
