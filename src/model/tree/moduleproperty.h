#pragma once

#include "model/tree/fixedblockpool.h"
#include "model/tree/modulebase.h"
#include "model/tree/propertytypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

class TOracleModuleLine;
class TOracleModuleLinkProperty;
class TOracleModuleObject;

// One entry of a list of valid values: the text shown and, for named numbers and
// objects, the value it stands for (a number or an object handle).
struct TOraclePropertyValueEntry
{
    QString text;
    QVariant value;
    bool operator==(const TOraclePropertyValueEntry &) const = default;
};
using TOraclePropertyValueList = QList<TOraclePropertyValueEntry>;

// A piece of a text that many items share: the text, held and not copied, and the
// piece's place in it. A result showing hundreds of thousands of lines keeps their
// texts in two strings, not in two strings a line.
class TTextSlice
{
public:
    TTextSlice() = default;
    // The whole of text.
    explicit TTextSlice(const QString &text) : m_text(text), m_length(int(text.size())) {}
    // from and length lie within text.
    TTextSlice(const QString &text, int from, int length) : m_text(text), m_from(from), m_length(length) {}

    // The piece as a string of its own (the shared string itself when the piece is all of it).
    QString toString() const { return m_text.mid(m_from, m_length); }

private:
    QString m_text;
    int m_from = 0;
    int m_length = 0;
};

// One property of an object: its number, its value, its display text, its state
// against the inherited or default value and, for long texts, its lines.
class TOracleModuleProperty : public TOracleModuleBase
{
public:
    // d2xp is 0 for the single content property of an SQL, text or code file.
    TOracleModuleProperty(TOracleModuleObject *parent, qint32 d2xp, const QVariant &value);
    // The same with a status its reader knows already, so the module is not asked again.
    TOracleModuleProperty(TOracleModuleObject *parent, qint32 d2xp, const QVariant &value,
                          TOraclePropertyChangeType changeType);
    // Frees the lines from last to first.
    ~TOracleModuleProperty() override;
    // A module holds thousands of properties, a directory compare millions in turn: they
    // come from a pool.
    static void *operator new(std::size_t size)
    {
        return FixedBlockPool<sizeof(TOracleModuleProperty)>::allocate(size);
    }
    static void operator delete(void *pointer, std::size_t size)
    {
        FixedBlockPool<sizeof(TOracleModuleProperty)>::deallocate(pointer, size);
    }

    int GetImageIndexValue() const override;
    QString GetDisplayName() const override;
    QString GetDisplayValue() const override { return m_displayValue; }
    QString GetDisplayValueHL() const override;
    int GetSortOrder() const override { return 200000; }
    bool GetSortByName() const override { return true; }
    QString GetImageValueText() const override;
    void AddChildObjects(QList<TOracleModuleBase *> &list) const override;
    bool GetHasChildObjects() const override { return HasLines(); }

    qint32 d2xp() const { return m_d2xp; }
    const QVariant &Value() const { return m_value; }
    TOraclePropertyChangeType ChangeType() const { return m_changeType; }
    void SetChangeType(TOraclePropertyChangeType type) { m_changeType = type; }
    TOracleModuleObject *ParentObject() const;

    TOracleModulePropertyDataType DataType() const;
    QString DataTypeConstName() const;
    // The property's constant name from the Forms or Reports table.
    QString D2XPConstName() const;
    // The constant name of the current value of a property with named values.
    QString D2XCConstName() const;
    // The link this property is part of; nullptr for other properties.
    const TOracleModuleLinkProperty *LinkProperty() const;

    // Replaces the highlighted display value (search hits are shown this way).
    void SetDisplayValueHL(const QString &val);
    // Lets go of the whole text of a file's content, keeping the highlighted value, the
    // lines and the change state: a search keeps of a text file only what its result
    // shows. RestoreText puts the text back the same way, once it was read again.
    void ReleaseText();
    void RestoreText(const QString &text);
    // The whole text of a text property, also when it was split into lines.
    QString EditValue() const;
    bool IsMultiline() const { return m_displayValue.contains(QLatin1Char('\n')); }
    // Program text: split, highlighted and compared without blanks or comments.
    bool IsSourceCode() const;
    bool HasLines() const { return m_text && !m_text->lines.empty(); }
    const std::vector<std::unique_ptr<TOracleModuleLine>> &Lines() const;
    TOracleModuleLine *AddLine(const QString &txt, int linenr);
    TOracleModuleLine *AddLine(const QString &txt, const QString &txthl, int linenr);
    TOracleModuleLine *AddLine(TTextSlice txt, TTextSlice txthl, int linenr);

    TOraclePropertyCanEdit CanEdit() const;
    // The module's library refuses a write of this property (Reports keeps some
    // properties to itself); false when that is not known without a reload.
    bool IsReadOnlyInModule() const;
    bool CanInherit() const;
    // Fills sl with the values the property may take; answers whether such a list
    // applies.
    bool GetValidValues(TOraclePropertyValueList &sl) const;

    // Writes a typed value through the API layer and reads it back.
    void SetValueNoChangeNotification(TOracleChangeSender Sender, const QVariant &Value);
    void SetValue(TOracleChangeSender Sender, const QVariant &Value);
    // Takes over another property's value.
    void SetValue(TOracleChangeSender Sender, const TOracleModuleProperty *src);
    // Parses an edited text and writes it.
    void SetEditValue(TOracleChangeSender Sender, const QString &val);
    // Reads the value again from the module.
    void RevertNoChangeNotification();
    void Revert(TOracleChangeSender Sender);
    // Resets the property to its inherited or default value.
    void InheritPropertyNoChangeNotification();
    void InheritProperty(TOracleChangeSender Sender);

    // Compares the full values: a multi-line value split into lines has an empty
    // display value, but its text still counts.
    bool isValueDifferent(const TOracleModuleProperty *ob, bool ignCase, bool ignWhitespace,
                          bool ignComments) const;
    bool isDifferent(const TOracleModuleProperty *ob, bool ignCase, bool ignWhitespace, bool ignComments,
                     bool ignPropInh) const;

protected:
    std::unique_ptr<TOracleModuleBase> TakeChild(TOracleModuleBase *child) override;
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;

private:
    // Converts a value to the variant type of the data type.
    QVariant typedValue(const QVariant &value) const;
    // Display value, highlighted value, lines and change state from the value.
    void updateDisplay();
    // The same without the change state.
    void updateDisplayText();
    void updateChangeType();
    void removeLines();
    void splitLines(const QString &text);
    // Refuses a read-only property and reloads a freed module.
    void ensureWritable();
    // Writes the value, or lets the property inherit, and reads again what that
    // changed of the properties that inherit it (see rereadInheritingProperties).
    std::vector<TOracleModuleProperty *> setValueAndInheritors(TOracleChangeSender Sender, const QVariant &Value);
    std::vector<TOracleModuleProperty *> inheritAndReadInheritors();
    // After an edit of this property: the properties of the same number of the
    // module's subclassed objects whose value or inheritance mark the module now
    // gives differently are read again, so that an edit of a property class or of
    // any object others inherit from shows on them as a load would show it. Answers
    // those that were read again.
    std::vector<TOracleModuleProperty *> rereadInheritingProperties();
    static void notifyInheritors(TOracleChangeSender Sender, const std::vector<TOracleModuleProperty *> &inheritors);
    // Writes through the API layer; a new name also renames the object.
    void writeValue(TOracleChangeSender Sender, const QVariant &value);
    void setLinkEntry(TOracleChangeSender Sender, const TOracleModuleLinkProperty &link,
                      const TOraclePropertyValueEntry &entry);
    // The full value text that comparing and copying use.
    QString compareText() const;
    qint64 ownerHandle() const;

    // What only source code and multi-line values have. A module holds some 80
    // properties per object, nearly all of them one-line values, so it is kept
    // apart and made when first needed.
    struct TextParts
    {
        QString displayValueHL;
        // Program text is highlighted when its highlighted value is first asked for: a
        // search loads every trigger of a module and shows a few.
        bool highlightPending = false;
        std::vector<std::unique_ptr<TOracleModuleLine>> lines;
    };
    TextParts &textParts();

    qint32 m_d2xp;
    TOraclePropertyChangeType m_changeType = opctDefault;
    QVariant m_value;
    QString m_displayValue;
    std::unique_ptr<TextParts> m_text;
};

// One line of a multi-line property value, or one hit line of a search.
class TOracleModuleLine : public TOracleModuleBase
{
public:
    TOracleModuleLine(TOracleModuleProperty *ParentProp, const QString &text, const QString &texthl, int line);
    TOracleModuleLine(TOracleModuleProperty *ParentProp, TTextSlice text, TTextSlice texthl, int line);

    int GetImageIndexValue() const override;
    QString GetDisplayName() const override;
    QString GetDisplayValue() const override { return m_text.toString(); }
    QString GetDisplayValueHL() const override { return m_textHL.toString(); }
    int GetSortOrder() const override { return 100000; }
    bool GetHasChildObjects() const override { return false; }

    TOracleModuleProperty *ParentProperty() const;
    QString Text() const { return m_text.toString(); }
    QString TextHL() const { return m_textHL.toString(); }
    // 0-based.
    int Line() const { return m_line; }

protected:
    void AppendPathElement(QString &path, bool, bool) const override { path += GetDisplayName(); }
    void AppendFlatPathElement(QString &path) const override;
    int FlatLineNumber() const override { return m_line; }

private:
    TTextSlice m_text;
    TTextSlice m_textHL;
    int m_line;
};
