#pragma once

#include "model/tree/modulebase.h"
#include "model/tree/moduleerror.h"
#include "model/tree/objecttypes.h"
#include "model/tree/propertytypes.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <vector>

class TPLSQLParser;
class TOracleModuleObject;
class TOracleModuleLinkProperty;

// Names with the handles of the objects they belong to, as the API layer lists them.
using TOracleObjectList = QList<QPair<QString, qint64>>;

// What the items of a module tree ask of the loader they belong to: the module's
// facts, the change relay, and the reads and writes of the API layer. The module
// loader implements it over the Forms and Reports API; tests use a fake.
//
// The API calls take object handles and property numbers; the implementation routes
// them to the Forms or the Reports API by its module type and raises the API layer's
// exceptions when a call is refused.
class TOracleModuleHost
{
public:
    virtual ~TOracleModuleHost() = default;

    // --- the module
    virtual TOracleModuleType ModuleType() const = 0;
    virtual QString Filename() const = 0;
    // Loaded read-only: nothing may be edited.
    virtual bool IsReadOnly() const = 0;
    // The module was freed in the API layer and must be reloaded before an edit.
    virtual bool IsFreed() const = 0;
    // Values left in the module are read before it is freed or written to, so a
    // property's value may be left there (TOracleModuleObject::DeferProperty) now.
    virtual bool KeepsDeferredValues() const { return false; }
    // Reads the module again and re-binds the tree to it.
    virtual void ReLoad() = 0;
    // Writes the module to its own file; false for a host without a file to write.
    virtual bool SaveToOwnFile() { return false; }
    virtual bool HasAPI() const = 0;
    // Split multi-line text values into line items.
    virtual bool ExtractMultiLineProperties() const = 0;
    // A load or reload is running: line items appear without announcements.
    virtual bool IsRunning() const = 0;
    // Version code of the active Forms installation (-1 when none).
    virtual int FormsVersionCode() const = 0;
    // The tokenizer that splits and highlights program text; one per loader.
    virtual TPLSQLParser &Tokenizer() = 0;
    // The loader's link-property table (see CreateOracleModuleLinkProperties).
    virtual const std::vector<TOracleModuleLinkProperty> &LinkProperties() const = 0;

    // --- change relay
    // Marks the module changed or saved.
    virtual void SetIsChanged(bool changed) = 0;
    // An item was edited: mark the module changed and relay to the loader's event
    // and listeners.
    virtual void DoModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                                 TOracleModuleChangeType changetype) = 0;
    // The same relay without marking the module changed.
    virtual void NotifyModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                                     TOracleModuleChangeType changetype) = 0;

    // --- reads through the API layer
    virtual QString GetObjectName(qint64 obj) = 0;
    // The stored value, untranslated: a number, a Boolean, a text, a handle or a date.
    virtual QVariant GetValue(qint64 obj, qint32 pnum) = 0;
    virtual qint32 GetNumProp(qint64 obj, qint32 pnum) = 0;
    // Forms: the library's property status; Reports: opctDefault or opctChanged.
    virtual TOraclePropertyChangeType GetPropertyStatus(qint64 obj, qint32 pnum) = 0;
    // Forms: the label of a property value, from its value group or the library;
    // false and no label when there is none.
    virtual bool GetFormsValueName(qint32 pnum, qint32 value, QString &label) = 0;
    // The objects under an object property (0: every owned object), with their names.
    virtual TOracleObjectList GetSubObjects(qint64 obj, qint32 pnum) = 0;
    // Forms: the object of a name and type under a parent; 0 when there is none.
    virtual qint64 FindObj(qint64 parent, const QString &name, qint32 d2fotyp) = 0;

    // --- writes through the API layer
    // The library keeps the property of that object to itself: a write would be refused.
    virtual bool PropertyIsReadOnly(qint64 /*obj*/, qint32 /*pnum*/) { return false; }
    virtual void SetObjProp(qint64 obj, qint32 pnum, qint64 value) = 0;
    virtual void SetBoolProp(qint64 obj, qint32 pnum, bool value) = 0;
    virtual void SetNumProp(qint64 obj, qint32 pnum, qint32 value) = 0;
    virtual void SetTextProp(qint64 obj, qint32 pnum, const QString &value) = 0;
    // Reports only.
    virtual void SetDateProp(qint64 obj, qint32 pnum, const QDateTime &value) = 0;
    // Forms: a record group's query, stored without parsing it.
    virtual void SetRecordGroupQueryNoParse(qint64 obj, const QString &query) = 0;
    // Forms: resets a property to its inherited or default value.
    virtual void InheritProp(qint64 obj, qint32 pnum) = 0;

    // --- object reads and edits through the API layer; a host without an API
    // layer reads nothing and refuses the edits.
    // Reads the object's type, properties and child lists into the item.
    virtual void ExtractObject(TOracleModuleObject &) {}
    // A copy of src under parent with the name; its handle.
    virtual qint64 ReplicateObject(qint64, qint64, const QString &) { throw OracleModuleException(unsupportedEdit()); }
    virtual void DestroyObject(qint64) { throw OracleModuleException(unsupportedEdit()); }
    // Moves obj in front of next (0: to the end of its list).
    virtual void MoveObject(qint64, qint64) {}

protected:
    static QString unsupportedEdit() { return QStringLiteral("Internal Error : creating this object is not supported"); }
};
