// Keeping a compare tree right while the user edits a compared module: added items
// join or make nodes, changed ones are compared again (renamed objects are paired
// anew), deleted ones leave their nodes, and nodes without any side go.

#include "model/compare/comparehandler.h"

#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace compareedits {

// The node and all its descendants: the node first, then depth-first in child order.
void collectSubtree(TOracleModuleComparerBase *node, QList<TOracleModuleComparerBase *> &list)
{
    list.append(node);
    for (TOracleModuleComparerBase *child : node->GetAllChildObjects())
        collectSubtree(child, list);
}

} // namespace compareedits

void TOracleModuleComparerBaseHandler::OnLoaderModuleChanged(TOracleModuleBase *item,
                                                             TOracleModuleChangeType changetype)
{
    // The pictures of the edited module may show the edit: they are drawn again once
    // the edits of this event are done.
    if (!m_canvases.empty())
        if (TOracleModuleCompareLoader *loader = LoaderOfItem(item)) {
            if (std::find(m_editedLoaders.begin(), m_editedLoaders.end(), loader) == m_editedLoaders.end())
                m_editedLoaders.push_back(loader);
            if (!std::exchange(m_redrawAsked, true))
                QTimer::singleShot(0, this, &TOracleModuleComparerBaseHandler::RedrawEditedCanvases);
        }
    switch (changetype) {
    case omctAdded:
        handleAdded(item);
        return;
    case omctChanged:
        handleChanged(item);
        return;
    case omctDeleted:
        handleDeleted(item);
        return;
    }
    throw OracleModuleComparerException(QStringLiteral("Internal Error: Unhandled changetype in underlying moduleloader?!"));
}

void TOracleModuleComparerBaseHandler::handleAdded(TOracleModuleBase *item)
{
    if (TOracleModuleCompareLoader *loader = LoaderOfItem(item))
        loader->RemovePointlessProperties();
    TOracleModuleBase *top = item;
    while (top->Parent() && !itemIndex().contains(top->Parent()))
        top = top->Parent();
    if (!top->Parent())
        throw OracleModuleComparerException(
            QStringLiteral("Internal Error: No common compare-parent found for this moduleobject"));
    TOracleModuleComparerBase *parentNode = itemIndex().value(top->Parent());
    int side = -1;
    if (!parentNode->GetModulePosByObject(top->Parent(), side)) {
        for (int p = omotOld; p <= omotBase; ++p) {
            const TOracleModuleBase *sideItem = parentNode->GetModuleObjectByPos(p);
            if (sideItem && sideItem->ModuleLoader() == top->ModuleLoader()) {
                side = p;
                break;
            }
        }
    }
    if (side < 0)
        throw OracleModuleComparerException(
            QStringLiteral("internal error, object-by-moduleloader not found in compare-record"));
    mergeAddedItem(parentNode, side, top);
}

void TOracleModuleComparerBaseHandler::mergeAddedItem(TOracleModuleComparerBase *parent, int side,
                                                      TOracleModuleBase *item)
{
    TOracleModuleComparerBase *node = nullptr;
    auto *parentObject = dynamic_cast<TOracleModuleComparerObject *>(parent);
    auto *parentList = dynamic_cast<TOracleModuleComparerNode *>(parent);
    if (auto *list = dynamic_cast<TOracleModuleNode *>(item); list && parentObject)
        node = parentObject->AddOrUpdateNode(list, side);
    else if (auto *object = dynamic_cast<TOracleModuleObject *>(item); object && parentList)
        node = parentList->AddOrUpdateObject(object, side);
    else if (auto *property = dynamic_cast<TOracleModuleProperty *>(item); property && parentObject)
        node = parentObject->AddOrUpdateProperty(property, side);
    else if (dynamic_cast<TOracleModuleLine *>(item) && dynamic_cast<TOracleModuleComparerProperty *>(parent))
        return; // the property's lines were rebuilt with it
    else
        throw OracleModuleComparerException(
            QStringLiteral("Internal Error: unhandled compare-parent found for this moduleobject"));
    IndexItem(item, node);
    node->ReCompare();
    NotifySubscribers(node, item, omccObjectAdded);
    for (TOracleModuleBase *child : item->GetAllChildObjects())
        mergeAddedItem(node, side, child);
}

void TOracleModuleComparerBaseHandler::handleChanged(TOracleModuleBase *item)
{
    TOracleModuleComparerBase *node = itemIndex().value(item, nullptr);
    if (!node)
        return;
    auto *object = dynamic_cast<TOracleModuleObject *>(item);
    auto *objectNode = dynamic_cast<TOracleModuleComparerObject *>(node);
    // A renamed object is paired anew by its current name. A root has no list to
    // be paired in: it is compared again like any other item.
    if (object && objectNode && objectNode->ParentNode()) {
        bool repair = node->ModuleObjectCount() > 1;
        if (!repair) {
            for (const auto &sibling : objectNode->ParentNode()->Objects()) {
                const auto *rep = dynamic_cast<const TOracleModuleObject *>(sibling->RepresentativeObject());
                int pos = 0;
                if (rep && sibling->DisplayName() == object->DisplayName() && rep->UniqueName() == object->UniqueName()
                    && !sibling->GetModulePosByObject(object, pos)) {
                    repair = true;
                    break;
                }
            }
        }
        if (repair) {
            handleDeleted(item);
            handleAdded(item);
        } else {
            // A rename that pairs the object with nothing new still changes its row.
            NotifySubscribers(node, item, omccObjectChanged);
        }
        return;
    }
    NotifySubscribers(node, item, omccObjectChanged);
    if (auto *property = dynamic_cast<TOracleModuleComparerProperty *>(node))
        property->ReCreateLines();
    node->ReCompare();
}

void TOracleModuleComparerBaseHandler::handleDeleted(TOracleModuleBase *item)
{
    TOracleModuleComparerBase *node = itemIndex().value(item, nullptr);
    if (!node)
        return;
    int side = 0;
    if (!node->GetModulePosByObject(item, side))
        throw OracleModuleComparerException(QStringLiteral("internal error, object not found in compare-record"));
    TOracleModuleComparerNode *parentList = nullptr;
    if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(node))
        parentList = object->ParentNode();
    TOracleModuleComparerBase *survivingParent = node->Parent();

    node->SetIsChanged(true);
    QList<TOracleModuleComparerBase *> visited;
    compareedits::collectSubtree(node, visited);
    QList<TOracleModuleComparerBase *> orphans;
    for (qsizetype i = visited.size(); i-- > 0;) {
        TOracleModuleComparerBase *n = visited[i];
        // Line nodes go with their property: it rebuilds them or is freed.
        if (dynamic_cast<TOracleModuleComparerLine *>(n))
            continue;
        TOracleModuleBase *sideItem = n->GetModuleObjectByPos(side);
        if (!sideItem)
            continue;
        n->SetModuleObjectByPos(nullptr, side);
        UnindexItem(sideItem, n);
        n->ReCompare();
        if (n->ModuleObjectCount() > 0) {
            NotifySubscribers(n, sideItem, omccObjectDeleted);
            if (auto *property = dynamic_cast<TOracleModuleComparerProperty *>(n))
                property->ReCreateLines();
        } else {
            NotifySubscribers(n, nullptr, omccDeleted);
            orphans.append(n);
        }
    }
    // Children come after their parents in the visit, so they go first.
    const bool nodeFreed = orphans.contains(node);
    for (TOracleModuleComparerBase *orphan : std::as_const(orphans)) {
        if (orphan == m_root) {
            FreeResultTree();
            return;
        }
        orphan->Free();
    }
    TOracleModuleComparerBase *anchor = nodeFreed ? survivingParent : nullptr;
    if (parentList && parentList->Objects().empty()) {
        anchor = parentList->Parent();
        NotifySubscribers(parentList, nullptr, omccDeleted);
        parentList->Free();
    }
    // The bits of the freed nodes leave the ancestors.
    if (anchor) {
        anchor->RecalcChildBits();
        anchor->UpdateParentChanges(true);
    }
}
