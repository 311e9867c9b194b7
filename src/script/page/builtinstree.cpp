/*
 * Turns the elements registered in a global script unit into a tree of nodes, serves that tree
 * through a Qt item model, and gives the view its search and tooltips. build() adds groups and
 * elements, then sorts and numbers them; the model hands out indexes that carry node addresses,
 * and data() asks the Builtin functions for texts, pictures and fonts. Element nodes point into
 * the unit instead of copying from it, so the unit's elements must stay in place until the next
 * Build or Clear. The tree class keeps one hidden flag per top-level row, in step with the model.
 */
#include "script/page/builtinstree.h"

#include "core/system/systemexception.h"
#include "script/runtime/scriptfunctionsunit.h"
#include "script/workbench/codeproposal.h"
#include "script/workbench/statictextdelegate.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/imagelist.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace builtinstree {

using script::HostClass;
using script::HostConstant;
using script::HostEnumElement;
using script::HostEnumeration;
using script::HostFunction;
using script::HostMethod;
using script::HostParam;
using script::HostProperty;

// Separates the lines of a multi-line hint. The tooltip code searches for this same constant to
// turn it into a plain line feed, so both sides must keep using it.
const QString LineBreak = QStringLiteral("\r\n");

struct ConstantGroup
{
    const char *name;
    const char *staticText;
};

// The groups under "Constants", in the order they are added.
constexpr std::array<ConstantGroup, 11> ConstantGroups{{
    {"Oracle FormsAPI", ""},
    {"D2FC", "(Forms Enumerated Properties)"},
    {"D2FP", "(Forms Properties)"},
    {"D2FFO", "(Forms Objects)"},
    {"D2FS", "(Forms Errors)"},
    {"D2RC", "(Reports Enumerated Properties)"},
    {"D2RP", "(Report Properties)"},
    {"D2RRO", "(Report Objects)"},
    {"File Handling", ""},
    {"File Selection", ""},
    {"Variants", ""},
}};

// A constant's four-character key to its group, tried in this order before
// the prefixes below.
constexpr std::array<std::pair<const char *, const char *>, 14> ExactKeys{{
    {"D2FC", "D2FC"},
    {"D2FP", "D2FP"},
    {"D2FF", "D2FFO"},
    {"D2FS", "D2FS"},
    {"D2RC", "D2RC"},
    {"D2RP", "D2RP"},
    {"D2RR", "D2RRO"},
    {"C_FD", "File Selection"},
    {"C_AP", "Oracle FormsAPI"},
    {"BINT", "Oracle FormsAPI"},
    {"TEXT", "Oracle FormsAPI"},
    {"C_PL", "Oracle FormsAPI"},
    {"NULL", "Variants"},
    {"UNAS", "Variants"},
}};

// Compared with the same key of at most four characters, so a longer prefix could never match.
// Group names here and in ExactKeys must be spelled as in ConstantGroups: build() finds the
// group's node by that name and would otherwise get a null parent.
constexpr std::array<std::pair<const char *, const char *>, 3> PrefixKeys{{
    {"FA", "File Handling"},
    {"FM", "File Handling"},
    {"VAR", "Variants"},
}};

// The spaces at both ends belong to the result, because callers put it directly between name and
// type. Var gives " in out ", Const gives " in nocopy ", and other modes give " in ".
QString modifiersOf(const HostParam &param)
{
    QString text = QStringLiteral(" in ");
    if (param.mode == script::ParamMode::Var)
        text += QStringLiteral("out ");
    if (param.mode == script::ParamMode::Const)
        text += QStringLiteral("nocopy ");
    return text;
}

// Covers methods and constructors as well as functions, since both kinds of method node hold a
// HostMethod, which converts to HostFunction. Callers use the nullptr result to tell that a node
// has no parameters or result type to show.
const HostFunction *routineOf(const TBuiltinNode &node)
{
    if (const auto *function = std::get_if<const HostFunction *>(&node.element))
        return *function;
    if (const auto *method = std::get_if<const HostMethod *>(&node.element))
        return *method;
    return nullptr;
}

// Letters a to z fold to upper case; nothing else does.
int compareFolded(const QString &a, const QString &b)
{
    // Folding to upper case decides where the underscore goes: it comes after Z, so "GetA" sorts
    // before "Get_A". Folding to lower case would reverse that order.
    const auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a.at(i));
        const char16_t y = fold(b.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal here, so the shorter name goes first: "Open" before "OpenFile".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Below the top level: nodes with children first, then by name.
void sortBelowTopLevel(TBuiltinNode &node, bool topLevel)
{
    // The top level keeps its insertion order because the tree expands row 0 and expects
    // "Functions/Procedures" there. Sorting it would also mix the flat entries with the groups.
    if (!topLevel) {
        // The sort is stable, so members with equal names, such as overloads, keep the order in
        // which build() added them.
        std::stable_sort(node.children.begin(), node.children.end(), [](const auto &a, const auto &b) {
            const bool aParent = !a->children.empty();
            const bool bParent = !b->children.empty();
            if (aParent != bParent)
                return aParent;
            return compareFolded(BuiltinMainText(*a), BuiltinMainText(*b)) < 0;
        });
    }
    // Rows are numbered only after the children are sorted, because indexOf() builds an index from
    // the stored row without searching. A stale number would make parent() return an index for the
    // wrong row.
    for (size_t i = 0; i < node.children.size(); ++i) {
        node.children[i]->row = int(i);
        sortBelowTopLevel(*node.children[i], false);
    }
}

// Builds the nodes under a root of their own.
class Builder
{
public:
    explicit Builder(TBuiltinNode &root) : m_root(root) {}

    TBuiltinNode *group(TBuiltinNode *parent, const QString &text, const QString &staticText, int image)
    {
        auto node = std::make_unique<TBuiltinNode>();
        node->kind = TBuiltinKind::Group;
        node->element = std::make_unique<TScriptFunctionsData>(text, staticText, image);
        return append(parent, std::move(node));
    }

    // The element at its place and once more as a hidden top-level entry.
    template <class T>
    TBuiltinNode *element(TBuiltinNode *parent, TBuiltinKind kind, const T *item)
    {
        // Two nodes are needed because a node has just one parent and one row. The flat one goes
        // under the root whatever the parent is, and it stays childless: the nested node is the
        // one returned, so a class's members or an enumeration's elements attach there.
        auto flat = std::make_unique<TBuiltinNode>();
        flat->kind = kind;
        flat->element = item;
        flat->flat = true;
        append(&m_root, std::move(flat));
        auto node = std::make_unique<TBuiltinNode>();
        node->kind = kind;
        node->element = item;
        return append(parent, std::move(node));
    }

private:
    // Takes ownership and returns a plain pointer. That pointer stays good while the parent's
    // vector grows, because the vector moves the unique_ptr and not the node. The row set here is
    // provisional until sortBelowTopLevel() runs.
    TBuiltinNode *append(TBuiltinNode *parent, std::unique_ptr<TBuiltinNode> node)
    {
        node->parent = parent;
        node->row = int(parent->children.size());
        parent->children.push_back(std::move(node));
        return parent->children.back().get();
    }

    TBuiltinNode &m_root;
};

void build(TBuiltinNode &root, const TScriptGlobalUnit &unit)
{
    Builder add(root);
    // Must be the first node added, since TScriptBuiltinsTree::Build expands the top-level row 0.
    TBuiltinNode *functions = add.group(&root, QStringLiteral("Functions/Procedures"), QString(), 0);
    QHash<const TScriptFunctionsUnit *, TBuiltinNode *> libraries;
    for (const HostFunction &function : unit.functions()) {
        // The lookup goes by the address of the function, so it depends on the unit returning the
        // very objects that were recorded in FunctionMap. A copy of a function would not be found
        // and would end in the exception below.
        const TScriptFunctionsUnit *library = unit.FunctionMap.value(&function, nullptr);
        if (!library)
            throw SystemException(QStringLiteral("function category not found!"));
        // A new key starts with a null pointer, so each library gets its group at its first
        // function, and a library without functions gets none. The reference stays valid because
        // add.group() does not touch the hash.
        TBuiltinNode *&group = libraries[library];
        if (!group)
            group = add.group(functions, library->ScriptUnitName(), QString(), 0);
        add.element(group, TBuiltinKind::Function, &function);
    }

    TBuiltinNode *classes = add.group(&root, QStringLiteral("Classes"), QString(), 5);
    for (const HostClass &cls : unit.classes()) {
        TBuiltinNode *classNode = add.element(classes, TBuiltinKind::Class, &cls);
        // Visibility is tested for ordinary methods only; constructors and properties are added
        // whatever theirs is. Methods, constructors and properties come in separate passes, but
        // sorting by name mixes them later, and this order remains only between equal names.
        for (const HostMethod &method : cls.methods) {
            const bool shown = method.visibility == script::Visibility::Public
                               || method.visibility == script::Visibility::Published;
            if (method.kind == script::MethodKind::Method && shown)
                add.element(classNode, TBuiltinKind::Method, &method);
        }
        for (const HostMethod &method : cls.methods)
            if (method.kind == script::MethodKind::Constructor)
                add.element(classNode, TBuiltinKind::Constructor, &method);
        for (const HostProperty &property : cls.properties)
            add.element(classNode, TBuiltinKind::Property, &property);
    }

    TBuiltinNode *enumerations = add.group(&root, QStringLiteral("Enumerations"), QString(), 3);
    for (const HostEnumeration &enumeration : unit.enumerations()) {
        TBuiltinNode *enumNode = add.element(enumerations, TBuiltinKind::Enumeration, &enumeration);
        for (const HostEnumElement &element : enumeration.elements)
            add.element(enumNode, TBuiltinKind::Element, &element);
    }

    TBuiltinNode *constants = add.group(&root, QStringLiteral("Constants"), QString(), 7);
    QHash<QString, TBuiltinNode *> constantGroups;
    // All groups are created up front, even if no constant falls into them. An empty group has no
    // children, so the sort puts it by name among the ungrouped constants, below the groups that
    // are filled.
    for (const ConstantGroup &g : ConstantGroups) {
        const QString name = QLatin1String(g.name);
        constantGroups.insert(name, add.group(constants, name, QLatin1String(g.staticText), 7));
    }
    for (const HostConstant &constant : unit.constants()) {
        const QString group = BuiltinConstantGroup(constant.name);
        // A constant that matches no key hangs directly under "Constants", beside the groups.
        add.element(group.isEmpty() ? constants : constantGroups.value(group), TBuiltinKind::Constant, &constant);
    }
    // Runs last because the order depends on which nodes have children, which is known only once
    // everything has been added.
    sortBelowTopLevel(root, true);
}

} // namespace builtinstree

using namespace builtinstree;

// The visitor returns the stored pointer itself, so a nested node and its flat twin give the same
// address.
const void *TBuiltinNode::elementAddress() const
{
    return std::visit(
        [](const auto &value) -> const void * {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::unique_ptr<TScriptFunctionsData>>)
                return nullptr;
            else
                return value;
        },
        element);
}

// Also nullptr for a root node, whose element is still the empty pointer it was
// default-constructed with, so kind Group alone does not prove that there is group data.
const TScriptFunctionsData *TBuiltinNode::group() const
{
    const auto *data = std::get_if<std::unique_ptr<TScriptFunctionsData>>(&element);
    return data ? data->get() : nullptr;
}

// Multi-line example: parameters "a" (in) and "total" (in out) give a name width of 5 and a
// modifier width of 8, so "a" gets four spaces of padding and " in " another four, and both types
// start in the same column.
QString BuiltinParameterList(const QList<HostParam> &params, bool routine, bool multiLine)
{
    if (params.isEmpty())
        return QString();
    qsizetype nameWidth = 0;
    qsizetype modifierWidth = 0;
    if (multiLine) {
        for (const HostParam &param : params) {
            nameWidth = std::max(nameWidth, param.name.size());
            modifierWidth = std::max(modifierWidth, modifiersOf(param).size());
        }
    }
    // The bracket follows four spaces and later lines start with five, so every name begins in the
    // same column.
    QString text = multiLine ? LineBreak + QStringLiteral("    (") : QStringLiteral("(");
    for (qsizetype i = 0; i < params.size(); ++i) {
        const HostParam &param = params.at(i);
        if (i > 0) {
            text += QStringLiteral(", ");
            if (multiLine)
                text += LineBreak + QStringLiteral("     ");
        }
        text += multiLine ? param.name.leftJustified(nameWidth) : param.name;
        if (routine)
            text += multiLine ? modifiersOf(param).leftJustified(modifierWidth) : modifiersOf(param);
        else
            text += QStringLiteral(" : ");
        text += ScriptTypeToPLSQLType(param.type);
        // A default that is flagged but holds an invalid value is left out, so the text never ends
        // in an empty "default".
        if (param.hasDefault && param.defaultValue.isValid())
            text += QStringLiteral(" default ") + DefaultValueToText(param.type, param.defaultValue);
    }
    return text + QLatin1Char(')');
}

QString BuiltinResultText(const QString &resultType)
{
    return resultType.isEmpty() ? QString() : QStringLiteral(" return ") + ScriptTypeToPLSQLType(resultType);
}

QString BuiltinMainName(const QString &name)
{
    return name.startsWith(InternalElementPrefix) ? name.mid(InternalElementPrefix.size()) : name;
}

// The key is the first four characters after the internal prefix, in upper case. "fa_read" gives
// "FA_R", which has no exact entry but starts with "FA", so it goes to "File Handling". "D2FF_X"
// gives "D2FF" and goes to "D2FFO".
QString BuiltinConstantGroup(const QString &constantName)
{
    const QString key = BuiltinMainName(constantName).left(4).toUpper();
    for (const auto &[exact, group] : ExactKeys)
        if (key == QLatin1String(exact))
            return QLatin1String(group);
    for (const auto &[prefix, group] : PrefixKeys)
        if (key.startsWith(QLatin1String(prefix)))
            return QLatin1String(group);
    return QString();
}

// Reads through the stored pointer, so it must not be called with the root, whose element is null.
// Sorting and searching use this text too, and so both ignore the internal prefix.
QString BuiltinMainText(const TBuiltinNode &node)
{
    return std::visit(
        [](const auto &value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::unique_ptr<TScriptFunctionsData>>)
                return BuiltinMainName(value->Text());
            else
                return BuiltinMainName(value->name);
        },
        node.element);
}

QString BuiltinStaticText(const TBuiltinNode &node)
{
    if (const TScriptFunctionsData *group = node.group())
        return group->StaticText();
    if (const HostFunction *routine = routineOf(node))
        return BuiltinParameterList(routine->params, true, false) + BuiltinResultText(routine->resultType);
    if (const auto *property = std::get_if<const HostProperty *>(&node.element)) {
        // Reuses the parameter list and swaps its round brackets for square ones. Without indexes
        // the list is empty and just the type remains.
        QString indexes = BuiltinParameterList((*property)->indexes, false, false);
        indexes.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        return indexes.trimmed().remove(QLatin1Char(':')) + ScriptTypeToPLSQLType((*property)->type);
    }
    if (const auto *constant = std::get_if<const HostConstant *>(&node.element))
        return QStringLiteral("(=") + DefaultValueToText((*constant)->type, (*constant)->value) + QLatin1Char(')');
    return QString();
}

QString BuiltinHint(const TBuiltinNode &node)
{
    const HostFunction *routine = routineOf(node);
    if (!routine)
        return QString();
    QString hint;
    if (node.kind == TBuiltinKind::Constructor)
        hint = QStringLiteral("constructor ");
    else
        hint = routine->resultType.isEmpty() ? QStringLiteral("procedure ") : QStringLiteral("function ");
    // The internal prefix is removed for functions only; a method or constructor is shown under
    // its full registered name.
    hint += node.kind == TBuiltinKind::Function ? BuiltinMainName(routine->name) : routine->name;
    hint += BuiltinParameterList(routine->params, true, true);
    if (node.kind != TBuiltinKind::Constructor)
        hint += BuiltinResultText(routine->resultType);
    return hint;
}

// The check is made at compile time, so the types in the first branch need no description member
// at all.
QString BuiltinDescription(const TBuiltinNode &node)
{
    return std::visit(
        [](const auto &value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::unique_ptr<TScriptFunctionsData>>
                          || std::is_same_v<T, const HostEnumElement *>)
                return QString();
            else
                return value->description;
        },
        node.element);
}

int BuiltinImageIndex(const TBuiltinNode &node)
{
    switch (node.kind) {
    case TBuiltinKind::Group:
        return node.group()->ImageIndex();
    case TBuiltinKind::Function:
        return routineOf(node)->resultType.isEmpty() ? 1 : 2;
    case TBuiltinKind::Method: {
        const auto *method = std::get<const HostMethod *>(node.element);
        if (method->kind == script::MethodKind::Destructor)
            return 10;
        return method->resultType.isEmpty() ? 1 : 2;
    }
    case TBuiltinKind::Enumeration:
    case TBuiltinKind::Element:
        return 4;
    case TBuiltinKind::Constant:
        return 8;
    case TBuiltinKind::Property:
        return 11;
    case TBuiltinKind::Constructor:
        return 9;
    case TBuiltinKind::Class:
        return 6;
    }
    return -1;
}

bool BuiltinIsBold(const TBuiltinNode &node)
{
    return node.kind == TBuiltinKind::Group || node.kind == TBuiltinKind::Class;
}

// In milliseconds. Up to 100 characters give 4 * 10000 = 40000; 150 characters give 10000 + 40 *
// 50 = 12000, and so 48000.
int BuiltinHintDisplayTime(const QString &hint)
{
    // What a tooltip stays by default for a text of this length, four times.
    const int usual = 10000 + 40 * std::max(0, int(hint.size()) - 100);
    return 4 * usual;
}

// --- Model -----------------------------------------------------------------------

TScriptBuiltinsModel::TScriptBuiltinsModel(QObject *parent)
    : QAbstractItemModel(parent), m_images(FormSharedComponents().ilScriptFunctions().Icons())
{
}

TScriptBuiltinsModel::~TScriptBuiltinsModel() = default;

// The new tree is built aside first, so an exception from build() comes before the reset starts
// and leaves the current nodes and the view's indexes untouched.
void TScriptBuiltinsModel::Build(const TScriptGlobalUnit &unit)
{
    TBuiltinNode built;
    build(built, unit);
    beginResetModel();
    m_root.children = std::move(built.children);
    // The top-level nodes still point to the local root, which is gone after this call. parent()
    // compares with the address of m_root to recognise the top level, so each must be redirected.
    for (const auto &child : m_root.children)
        child->parent = &m_root;
    endResetModel();
}

void TScriptBuiltinsModel::Clear()
{
    beginResetModel();
    m_root.children.clear();
    endResetModel();
}

// The node's address travels inside the index, so an index must not be used after Build or Clear
// has destroyed its node.
QModelIndex TScriptBuiltinsModel::index(int row, int column, const QModelIndex &parent) const
{
    const TBuiltinNode *p = parent.isValid() ? nodeOf(parent) : &m_root;
    if (!p || column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex TScriptBuiltinsModel::parent(const QModelIndex &child) const
{
    const TBuiltinNode *node = nodeOf(child);
    if (!node || !node->parent || node->parent == &m_root)
        return {};
    return indexOf(node->parent);
}

int TScriptBuiltinsModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TBuiltinNode *p = parent.isValid() ? nodeOf(parent) : &m_root;
    return p ? int(p->children.size()) : 0;
}

int TScriptBuiltinsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TScriptBuiltinsModel::data(const QModelIndex &index, int role) const
{
    const TBuiltinNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return BuiltinMainText(*node);
    case StaticTextRole:
        return BuiltinStaticText(*node);
    case Qt::ToolTipRole: {
        const QString hint = BuiltinHint(*node);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case DescriptionRole: {
        const QString description = BuiltinDescription(*node);
        return description.isEmpty() ? QVariant() : QVariant(description);
    }
    case Qt::FontRole:
        if (BuiltinIsBold(*node)) {
            // Only the weight is set: the rest comes from the view's font.
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::DecorationRole: {
        const int image = BuiltinImageIndex(*node);
        // The range check covers both the -1 of an unknown kind and an image list shorter than the
        // numbers used here; the row then simply has no picture.
        return image >= 0 && image < m_images.size() ? QVariant(m_images.at(image)) : QVariant();
    }
    default:
        return {};
    }
}

Qt::ItemFlags TScriptBuiltinsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Trusts the internal pointer, so the index must come from this model.
const TBuiltinNode *TScriptBuiltinsModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<const TBuiltinNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TScriptBuiltinsModel::indexOf(const TBuiltinNode *node) const
{
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row, 0, const_cast<TBuiltinNode *>(node));
}

// --- Tree ------------------------------------------------------------------------

TScriptBuiltinsTree::TScriptBuiltinsTree(QTreeView *view)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_model(new TScriptBuiltinsModel(this))
{
    m_view->setModel(m_model);
    // setItemDelegate() does not take ownership, so the view is given as the delegate's parent.
    m_view->setItemDelegate(new StaticTextDelegate(TScriptBuiltinsModel::StaticTextRole, m_view));
    m_view->setUniformRowHeights(true);
    m_viewport->installEventFilter(this);
}

void TScriptBuiltinsTree::Build(const TScriptGlobalUnit &unit)
{
    m_model->Build(unit);
    // A reset shows every row again.
    m_hidden.assign(m_model->root().children.size(), false);
    // Hides the flat entries, which the reset has just made visible. m_hidden must be all false
    // before this, or Filter() would take those rows as already hidden and skip them.
    Filter(QString());
    m_view->expand(m_model->index(0, 0));
}

void TScriptBuiltinsTree::Clear()
{
    m_model->Clear();
    m_hidden.clear();
}

// Rows are hidden but never collapsed or removed, which is why the expansion survives a search.
// For "open", all groups disappear and a flat "FORM_OPEN" stays; a matching method shows up
// through its own flat entry, not through its class.
void TScriptBuiltinsTree::Filter(const QString &text)
{
    const bool hierarchy = text.isEmpty();
    const auto &top = m_model->root().children;
    m_view->setUpdatesEnabled(false);
    // The second bound keeps the loop inside m_hidden if the model was filled directly through
    // model() and the flags have another length.
    for (size_t row = 0; row < top.size() && row < m_hidden.size(); ++row) {
        const TBuiltinNode &node = *top[row];
        const bool hide = hierarchy ? node.flat : !node.flat || !BuiltinMainText(node).contains(text, Qt::CaseInsensitive);
        if (m_hidden[row] != hide) {
            m_view->setRowHidden(int(row), QModelIndex(), hide);
            m_hidden[row] = hide;
        }
    }
    m_view->setUpdatesEnabled(true);
}

bool TScriptBuiltinsTree::eventFilter(QObject *watched, QEvent *event)
{
    // The stored viewport: the filter also sees the events of the view's end.
    if (watched != m_viewport || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    const QString hint = index.data(Qt::ToolTipRole).toString();
    const QString description = index.data(TScriptBuiltinsModel::DescriptionRole).toString();
    if (hint.isEmpty() && description.isEmpty()) {
        QToolTip::hideText();
        // Returning true ends the event here, so the view does not handle the tooltip itself and
        // replace this one.
        return true;
    }
    // The declaration monospaced, so that the padded parameter lines stand in
    // columns; the description below it as ordinary text.
    QString shown = hint;
    shown.replace(LineBreak, QStringLiteral("\n"));
    QString html = hint.isEmpty() ? QString() : QStringLiteral("<pre>") + shown.toHtmlEscaped() + QStringLiteral("</pre>");
    // Both texts are escaped because they are plain text set into HTML, where a "<" or "&" would
    // be read as markup.
    if (!description.isEmpty())
        html += QStringLiteral("<p>") + description.toHtmlEscaped() + QStringLiteral("</p>");
    // The rectangle ties the tooltip to its row: it disappears once the mouse leaves it. The time
    // is taken from the plain texts, so the tags do not count.
    QToolTip::showText(help->globalPos(), html, m_viewport, m_view->visualRect(index),
                       BuiltinHintDisplayTime(hint + description));
    return true;
}
