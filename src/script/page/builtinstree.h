#pragma once

// The side bar's tree of built-ins: every function, class, enumeration and
// constant the script libraries registered into the module's global unit,
// functions grouped by library, classes with their public members,
// enumerations with their elements and constants grouped by name prefix.
// Each element also stands once as a hidden top-level entry: the search shows
// these as a flat list and hides the groups, so that clearing the search
// brings the hierarchy back with the expansion it had.

#include "script/engine/hostbinding.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

class QTreeView;
class QWidget;
class TScriptGlobalUnit;

// A group of the tree: its name, the grey text behind it and its image.
class TScriptFunctionsData
{
public:
    TScriptFunctionsData(QString text, QString staticText, int imageIndex)
        : m_text(std::move(text)), m_staticText(std::move(staticText)), m_imageIndex(imageIndex)
    {
    }

    const QString &Text() const { return m_text; }
    const QString &StaticText() const { return m_staticText; }
    int ImageIndex() const { return m_imageIndex; }

private:
    QString m_text;
    QString m_staticText;
    int m_imageIndex;
};

enum class TBuiltinKind { Group, Function, Class, Method, Constructor, Property, Enumeration, Element, Constant };

// One node: a group it owns, or an engine element the global unit owns.
struct TBuiltinNode
{
    using Element = std::variant<std::unique_ptr<TScriptFunctionsData>, const script::HostFunction *,
                                 const script::HostClass *, const script::HostMethod *, const script::HostProperty *,
                                 const script::HostEnumeration *, const script::HostEnumElement *,
                                 const script::HostConstant *>;

    TBuiltinKind kind = TBuiltinKind::Group;
    Element element;
    // A hidden top-level entry of the search's flat list.
    bool flat = false;
    TBuiltinNode *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<TBuiltinNode>> children;

    // The address of the engine element, nullptr for a group.
    const void *elementAddress() const;
    const TScriptFunctionsData *group() const;
};

// The parameter list of a routine (" in ", "out ", "nocopy " before the
// type) or of a property's indexes (" : " before the type), with defaults;
// multi-line pads names and modifiers to equal width. Empty without
// parameters.
QString BuiltinParameterList(const QList<script::HostParam> &params, bool routine, bool multiLine);
// " return " and the result type in PL/SQL style; empty for a procedure.
QString BuiltinResultText(const QString &resultType);
// A name without the prefix of engine built-ins listed for the editor.
QString BuiltinMainName(const QString &name);
// The group under "Constants" a constant belongs to; empty for none.
QString BuiltinConstantGroup(const QString &constantName);

// The kinds' texts and pictures, as the tree shows them.
QString BuiltinMainText(const TBuiltinNode &node);
QString BuiltinStaticText(const TBuiltinNode &node);
QString BuiltinHint(const TBuiltinNode &node);
// What the element does, in one line, as its library describes it; empty
// for a group or an enumeration's element.
QString BuiltinDescription(const TBuiltinNode &node);
int BuiltinImageIndex(const TBuiltinNode &node);
bool BuiltinIsBold(const TBuiltinNode &node);

class TScriptBuiltinsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The grey text painted after the name.
    static constexpr int StaticTextRole = Qt::UserRole + 1;
    // The description the hint shows below the declaration.
    static constexpr int DescriptionRole = Qt::UserRole + 2;

    explicit TScriptBuiltinsModel(QObject *parent = nullptr);
    ~TScriptBuiltinsModel() override;

    // Fills the model from the unit: raises "function category not found!"
    // for a function no library recorded, leaving the model empty.
    void Build(const TScriptGlobalUnit &unit);
    void Clear();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const TBuiltinNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TBuiltinNode *node) const;
    const TBuiltinNode &root() const { return m_root; }

private:
    TBuiltinNode m_root;
    QList<QIcon> m_images;
};

// Binds the model to the page's tree view: painting with grey static texts,
// hints kept four times as long as usual, and the search.
class TScriptBuiltinsTree : public QObject
{
    Q_OBJECT

public:
    explicit TScriptBuiltinsTree(QTreeView *view);

    TScriptBuiltinsModel &model() const { return *m_model; }
    // Builds the tree, hides the flat entries and expands "Functions/Procedures".
    void Build(const TScriptGlobalUnit &unit);
    void Clear();
    // Empty: the hierarchy as it was; else the flat entries whose name holds
    // the text, case ignored.
    void Filter(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *m_view;
    QWidget *m_viewport;
    TScriptBuiltinsModel *m_model;
    // The hidden state of each top-level row, so a pass touches only changes.
    std::vector<bool> m_hidden;
};

// How long a hint of this tree stays: four times the usual time for its text.
int BuiltinHintDisplayTime(const QString &hint);
