// The loader's reads and writes of module objects through the Forms API, and the
// extraction of one object with everything below it.

#include "model/loader/moduleloader.h"

#include "model/loader/loaderformscalls.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace loaderobjects {

const TFORMSAPI_PROPNAMEEntry *propertyRow(qint32 pnum)
{
    if (pnum < 0 || pnum >= FormsPropertyRows)
        return nullptr;
    return &FormsPropertyTable[size_t(pnum)];
}

bool isProp(qint32 pnum, qint32 constant)
{
    return constant >= 0 && pnum == constant;
}

// Answers the library gives from its metadata alone, asked once per Forms version
// and kept for the process: the numbers differ between versions, never within one.
template <class Key, class Value>
class PerVersionAnswers
{
public:
    template <class Ask>
    Value get(const Key &key, Ask ask)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_version != CurrentFormsAPIVersion) {
                m_answers.clear();
                m_version = CurrentFormsAPIVersion;
            }
            if (auto found = m_answers.find(key); found != m_answers.end())
                return found->second;
        }
        Value answer = ask();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_version == CurrentFormsAPIVersion)
            m_answers.emplace(key, answer);
        return answer;
    }

private:
    std::mutex m_mutex;
    int m_version = -1;
    std::unordered_map<Key, Value> m_answers;
};

using PropertyNumbers = std::vector<qint32>;

// Whether the library's answer to HasProp may differ between objects of a type: a
// property class has every property set in it besides those of its type.
bool answersPerObject(int d2xxo)
{
    return d2xxo < 0 || d2xxo == D2FFO_UNDEFINED || isProp(d2xxo, D2FFO_PROP_CLASS);
}

// The property numbers that objects of a type have. The library answers HasProp by
// an object's type for most types, so the first object of each such type asks every
// number and the later ones walk the list kept for their type. An object without a
// type of its own, or of a type answered object by object, asks every number each
// time.
std::shared_ptr<const PropertyNumbers> typeProperties(TFormsAPI &api, d2fob handle, int d2xxo)
{
    const auto ask = [&] {
        auto numbers = std::make_shared<PropertyNumbers>();
        const int last = std::min(D2FP_MAX, FormsPropertyRows - 1);
        for (qint32 pnum = 1; pnum <= last; ++pnum)
            if (api.Generic_HasProp(handle, pnum))
                numbers->push_back(pnum);
        return std::shared_ptr<const PropertyNumbers>(std::move(numbers));
    };
    if (answersPerObject(d2xxo))
        return ask();
    static PerVersionAnswers<int, std::shared_ptr<const PropertyNumbers>> lists;
    return lists.get(d2xxo, ask);
}

// Whether the library names the values of a property; every number property of a
// load asks it.
bool hasValueNames(TFormsAPI &api, qint32 pnum)
{
    static PerVersionAnswers<qint32, bool> answers;
    return answers.get(pnum, [&] { return api.Property_HasValueNames(pnum); });
}

// Reads one Forms object and its lists. The handles of the objects being read
// (the chain from the root down) guard against a damaged module whose lists lead
// back to an object above.
class FormsExtractor
{
public:
    FormsExtractor(TOracleModuleLoader &loader, TFormsAPI &api) : m_loader(loader), m_api(api) {}

    void extract(TOracleModuleObject &object);

private:
    void extractChain(TOracleModuleNode &node, d2fob first);
    void addObjectProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum);
    // A single reference that holds no object.
    void addEmptyReference(TOracleModuleObject &object, d2fob handle, qint32 pnum);
    void addProperty(TOracleModuleObject &object, qint32 pnum, const QVariant &value);
    // Adds a Boolean, number or text property, or defers it when it is default.
    void addOrDeferProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum, qint32 type);
    TOraclePropertyChangeType propertyStatus(const TOracleModuleObject &object, d2fob handle, qint32 pnum);
    bool isLinkProperty(qint32 pnum) const;
    static bool listedBelow(const TOracleModuleObject &object, d2fob ref);

    TOracleModuleLoader &m_loader;
    TFormsAPI &m_api;
    QSet<d2fob> m_path;
    // Whether default values may stay in the module until asked for: a whole load
    // only, and never for an object whose handle is destroyed once it is read.
    bool m_defers = m_loader.DefersDefaultProperties();
};

void FormsExtractor::extract(TOracleModuleObject &object)
{
    const d2fob handle = d2fob(object.OracleObject());
    if (m_path.contains(handle))
        m_api.RaiseFormsAPIError(QStringLiteral("object %1 lies below itself: the module is damaged").arg(handle), -1);
    m_path.insert(handle);

    const int d2xxo = m_api.Generic_QueryType(handle);
    object.SetD2XXO(d2xxo);
    object.SetObjectType(D2FFOToObjectType(d2xxo));
    object.SetIsSubclassed(m_api.Generic_IsSubclassed(handle));
    if (object.IsSubclassed() && D2FP_PAR_TYP >= 0 && m_api.Generic_HasProp(handle, D2FP_PAR_TYP)
        && m_api.Generic_GetNumProp(handle, D2FP_PAR_TYP) == D2FFO_PROP_CLASS
        && m_api.Generic_HasProp(handle, D2FP_PAR_NAM) && m_api.Generic_HasProp(handle, D2FP_NAME)
        && m_api.Generic_GetTextProp(handle, D2FP_PAR_NAM).compare(m_api.Generic_GetTextProp(handle, D2FP_NAME),
                                                                   Qt::CaseInsensitive) != 0)
        object.SetIsPropertyClassed(true);
    object.SetRealD2XXO(-1);

    if (isProp(d2xxo, D2FFO_FORM_MODULE)) {
        const d2fob coord = m_api.coord_create();
        TOracleModuleObject *coordinates = nullptr;
        try {
            m_api.coord_extract(coord, handle);
            TOracleModuleNode *node = object.AddNode(ootD2FFO_COORD, 0);
            coordinates = node->AddObject(coord);
            const QScopedValueRollback readsEverything(m_defers, false);
            extract(*coordinates);
        } catch (...) {
            m_api.Generic_Destroy(coord);
            throw;
        }
        m_api.Generic_Destroy(coord);
        // The values stay; the item keeps no handle of a destroyed object, so that
        // no edit or reload ever writes through it.
        coordinates->SetOracleObject(0);
        m_path.remove(coord);
    } else if (isProp(d2xxo, D2FFO_OBG_CHILD)) {
        const d2fob real = m_api.Generic_GetObjProp(handle, D2FP_OBJ_GRP_CHILD_REAL_OBJ);
        if (real != 0) {
            object.SetRealD2XXO(m_api.Generic_QueryType(real));
            TOracleModuleNode *node = object.AddNode(ootD2FFOEX_OBG_CHILD_REALOBJ, 0);
            extract(*node->AddObject(real));
        }
    } else if (isProp(d2xxo, D2FFO_MENU_MODULE) || isProp(d2xxo, D2FFO_MENU_ITEM)) {
        const int count = m_api.Generic_HasProp(handle, D2FP_ROLE_COUNT)
                              ? m_api.Generic_GetNumProp(handle, D2FP_ROLE_COUNT)
                              : 0;
        if (count > 0) {
            TOracleModuleNode *node = object.AddNode(ootD2FFOEX_MNU_ROLE, d2fp_none);
            for (int i = 1; i <= count; ++i) {
                TOracleModuleObject *role = node->AddObject(0);
                role->SetD2XXO(D2FFO_ROLES);
                role->SetObjectType(ootD2FFOEX_MNU_ROLE);
                role->AddProperty(D2FP_NAME, isProp(d2xxo, D2FFO_MENU_MODULE) ? m_api.Menu_GetRole(handle, i)
                                                                              : m_api.MenuItem_GetRole(handle, i));
            }
        }
    } else if (isProp(d2xxo, D2FFO_OBJ_LIB_TAB)) {
        const int count =
            m_api.Generic_HasProp(handle, D2FP_OBJ_COUNT) ? m_api.Generic_GetNumProp(handle, D2FP_OBJ_COUNT) : 0;
        if (count > 0) {
            TOracleModuleNode *node = object.AddNode(ootD2FFOEX_OBJ_LIB_TAB_OBJ, d2fp_none);
            for (int i = 1; i <= count; ++i)
                extract(*node->AddObject(m_api.ObjectLibTab_Findobjbypos(handle, i)));
        }
    }

    const std::shared_ptr<const PropertyNumbers> numbers = typeProperties(m_api, handle, d2xxo);
    if (!m_loader.LoadedProperties().searchableOnly && !m_defers)
        object.ReserveProperties(object.Properties().size() + numbers->size());
    for (const qint32 pnum : *numbers) {
        const qint32 type = FormsPropertyTable[size_t(pnum)].datatype;
        // Lists of objects are read whatever the selection of properties.
        if (type != D2FP_TYP_OBJECT && !m_loader.BuildsPropertyOfType(pnum, type))
            continue;
        // The properties that name an object are read at once: every display asks them.
        if (m_defers && type != D2FP_TYP_OBJECT && !isProp(pnum, D2FP_DIRTY_INFO)
            && !TOracleModuleObject::IsNamingProperty(pnum)) {
            addOrDeferProperty(object, handle, pnum, type);
            continue;
        }
        if (type == D2FP_TYP_BOOLEAN) {
            if (!isProp(pnum, D2FP_DIRTY_INFO))
                addProperty(object, pnum, m_api.Generic_GetBoolProp(handle, pnum));
        } else if (type == D2FP_TYP_NUMBER) {
            addProperty(object, pnum, qint32(m_api.Generic_GetNumProp(handle, pnum)));
        } else if (type == D2FP_TYP_TEXT) {
            addProperty(object, pnum, m_api.Generic_GetTextProp(handle, pnum));
        } else if (type == D2FP_TYP_OBJECT) {
            addObjectProperty(object, handle, pnum);
        }
    }
    m_path.remove(handle);
}

void FormsExtractor::addProperty(TOracleModuleObject &object, qint32 pnum, const QVariant &value)
{
    // An object that is not subclassed inherits nothing: each of its properties is
    // default or changed, which one question answers. The status of a subclassed
    // object's property is asked whole.
    const d2fob handle = d2fob(object.OracleObject());
    if (!m_loader.BuildsPropertyOfType(pnum, FormsPropertyTable[size_t(pnum)].datatype))
        return;
    // A value the selection leaves out whatever its state needs no status.
    if (!m_loader.KeepsProperty(pnum, value, opctChanged))
        return;
    const TOraclePropertyChangeType status = propertyStatus(object, handle, pnum);
    if (!m_loader.KeepsProperty(pnum, value, status))
        return;
    object.AddProperty(pnum, value, status);
}

TOraclePropertyChangeType FormsExtractor::propertyStatus(const TOracleModuleObject &object, d2fob handle,
                                                        qint32 pnum)
{
    return object.IsSubclassed() ? m_loader.GetPropertyStatus(handle, pnum)
                                 : (m_api.Generic_IspropDefault(handle, pnum) ? opctDefault : opctChanged);
}

void FormsExtractor::addOrDeferProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum, qint32 type)
{
    // The status is asked first: a default value is not read now.
    const TOraclePropertyChangeType status = propertyStatus(object, handle, pnum);
    if (status == opctDefault) {
        object.DeferProperty(pnum);
        return;
    }
    QVariant value;
    if (type == D2FP_TYP_BOOLEAN)
        value = m_api.Generic_GetBoolProp(handle, pnum);
    else if (type == D2FP_TYP_NUMBER)
        value = qint32(m_api.Generic_GetNumProp(handle, pnum));
    else if (type == D2FP_TYP_TEXT)
        value = m_api.Generic_GetTextProp(handle, pnum);
    else
        return;
    object.AddProperty(pnum, value, status);
}

void FormsExtractor::addObjectProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum)
{
    const d2fob ref = m_api.Generic_GetObjProp(handle, pnum);
    if (isProp(pnum, D2FP_OWNER) || isProp(pnum, d2fp_next) || isProp(pnum, d2fp_previous)
        || isProp(pnum, D2FP_MODULE) || isProp(pnum, D2FP_SOURCE)) {
        addProperty(object, pnum, qint64(ref));
        return;
    }
    if (isProp(pnum, D2FP_VIS_STATE))
        return;
    if (ref == 0) {
        if (!FormsPropertyTable[size_t(pnum)].multiobj)
            addEmptyReference(object, handle, pnum);
        return;
    }
    const bool owned = m_api.Generic_HasProp(ref, D2FP_OWNER) && m_api.Generic_GetObjProp(ref, D2FP_OWNER) == handle;
    // A single reference to an object that one of this object's lists holds already
    // (a menu module's main menu) stays a reference: reading it as a list would show
    // the same objects twice.
    const bool listed = !FormsPropertyTable[size_t(pnum)].multiobj && listedBelow(object, ref);
    if (listed || (!owned && !(CurrentFormsAPIVersion == 7 && isProp(pnum, D2FP_COL_SPEC)))) {
        addProperty(object, pnum, qint64(ref));
        return;
    }
    if (isLinkProperty(pnum)) {
        addProperty(object, pnum, qint64(ref));
        return;
    }
    TOracleModuleNode *node = object.AddNode(D2FFOToObjectType(m_api.Generic_QueryType(ref)), pnum);
    extractChain(*node, ref);
}

void FormsExtractor::addEmptyReference(TOracleModuleObject &object, d2fob handle, qint32 pnum)
{
    if (!m_defers) {
        addProperty(object, pnum, qint64(0));
        return;
    }
    // Most references an object may hold are empty and default: a whole load leaves
    // them in the module with the other default values, until they are asked for. A
    // whole load keeps every property, so the property is made here without the
    // selection's questions.
    const TOraclePropertyChangeType status = propertyStatus(object, handle, pnum);
    if (status == opctDefault)
        object.DeferProperty(pnum);
    else
        object.AddProperty(pnum, qint64(0), status);
}

void FormsExtractor::extractChain(TOracleModuleNode &node, d2fob first)
{
    QSet<d2fob> seen;
    for (d2fob current = first; current != 0;) {
        if (seen.contains(current))
            m_api.RaiseFormsAPIError(QStringLiteral("the object list returns to object %1: the module is damaged")
                                         .arg(current),
                                     -1);
        seen.insert(current);
        extract(*node.AddObject(current));
        current = m_api.Generic_HasProp(current, d2fp_next) ? m_api.Generic_GetObjProp(current, d2fp_next) : 0;
    }
}

bool FormsExtractor::listedBelow(const TOracleModuleObject &object, d2fob ref)
{
    for (const auto &node : object.Nodes())
        for (const auto &child : node->Objects())
            if (child->OracleObject() == qint64(ref))
                return true;
    return false;
}

bool FormsExtractor::isLinkProperty(qint32 pnum) const
{
    return FindLinkProperty(m_loader.LinkProperties(), mtOracleForms, pnum) != nullptr;
}

// Reads one Reports object and its lists, with the same guard against lists that
// lead back to an object being read.
class ReportsExtractor
{
public:
    explicit ReportsExtractor(TFormsAPI &api) : m_api(api) {}

    void extract(TOracleModuleObject &object);

private:
    void addProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum);
    void addObjectProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum);
    [[noreturn]] void damaged(d2fob handle) const;

    TFormsAPI &m_api;
    QSet<d2fob> m_path;
};

void ReportsExtractor::damaged(d2fob handle) const
{
    throw ReportsAPIException(
        QStringLiteral("REP-0000:Object %1 lies below itself: the report is damaged").arg(handle));
}

void ReportsExtractor::extract(TOracleModuleObject &object)
{
    const d2fob handle = d2fob(object.OracleObject());
    if (m_path.contains(handle))
        damaged(handle);
    m_path.insert(handle);
    const int d2xxo = m_api.RepGeneric_QueryType(handle);
    object.SetD2XXO(d2xxo);
    object.SetObjectType(D2RROToObjectType(d2xxo));
    object.SetIsSubclassed(false);
    const qint32 last = std::min(D2RP_MAX, ReportsPropertyRows - 1);
    for (qint32 pnum = std::max(D2RP_MIN, 0); pnum <= last; ++pnum) {
        if (!m_api.RepGeneric_HasProp(handle, pnum))
            continue;
        try {
            addProperty(object, handle, pnum);
        } catch (const ReportsAPIException &) {
            // The grouping objects (data model, layout, parameter form, report
            // triggers ...) have no REX block of their own: the metadata lists a name
            // for them that nothing answers, so that name is left out. Any other
            // failure is a damaged report and ends the load.
            if (!object.IsDummyObject() || !isProp(pnum, D2RP_NAME))
                throw;
        }
    }
    m_path.remove(handle);
}

void ReportsExtractor::addProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum)
{
    const qint32 type = ReportsPropertyTable[size_t(pnum)].datatype;
    if (type == D2RP_TYP_BOOLEAN || type == D2RP_TYP_NBOOLEAN)
        object.AddProperty(pnum, m_api.RepGeneric_GetBoolProp(handle, pnum));
    else if (type == D2RP_TYP_NUMBER)
        object.AddProperty(pnum, qint32(m_api.RepGeneric_GetNumProp(handle, pnum)));
    else if (type == D2RP_TYP_DATE)
        object.AddProperty(pnum, m_api.RepGeneric_GetDateProp(handle, pnum));
    else if (type == D2RP_TYP_TEXT)
        object.AddProperty(pnum, m_api.RepGeneric_GetTextProp(handle, pnum));
    else if (type == D2RP_TYP_OBJECT)
        addObjectProperty(object, handle, pnum);
}

void ReportsExtractor::addObjectProperty(TOracleModuleObject &object, d2fob handle, qint32 pnum)
{
    const d2fob ref = m_api.RepGeneric_GetObjProp(handle, pnum);
    if (isProp(pnum, D2RP_OWNER) || isProp(pnum, D2RP_NEXT)) {
        object.AddProperty(pnum, ref != 0 ? QVariant(qint64(ref)) : QVariant(QString()));
        return;
    }
    if (ref == 0) {
        if (!ReportsPropertyTable[size_t(pnum)].multiobj)
            object.AddProperty(pnum, QString());
        return;
    }
    const bool owned = m_api.RepGeneric_HasProp(ref, D2RP_OWNER) && m_api.RepGeneric_GetObjProp(ref, D2RP_OWNER) == handle;
    if (!owned) {
        object.AddProperty(pnum, qint64(ref));
        return;
    }
    TOracleModuleNode *node = object.AddNode(D2RROToObjectType(m_api.RepGeneric_QueryType(ref)), pnum);
    QSet<d2fob> seen;
    for (d2fob current = ref; current != 0;) {
        if (seen.contains(current))
            damaged(current);
        seen.insert(current);
        extract(*node->AddObject(current));
        current = m_api.RepGeneric_HasProp(current, D2RP_NEXT) ? m_api.RepGeneric_GetObjProp(current, D2RP_NEXT) : 0;
    }
}

bool isReports(const TOracleModuleLoader &loader)
{
    return loader.ModuleType() == mtOracleReports;
}

} // namespace loaderobjects

using namespace loaderobjects;

void TOracleModuleLoader::ExtractObject(TOracleModuleObject &object)
{
    if (object.OracleObject() == 0)
        return;
    if (ModuleType() == mtOracleForms) {
        m_mayHaveDeferred = m_mayHaveDeferred || DefersDefaultProperties();
        FormsExtractor(*this, api()).extract(object);
    } else if (ModuleType() == mtOracleReports) {
        ReportsExtractor(api()).extract(object);
    }
}

int TOracleModuleLoader::FormsVersionCode() const
{
    return CurrentFormsAPIVersion;
}

QString TOracleModuleLoader::GetObjectName(qint64 obj)
{
    if (isReports(*this))
        return api().RepAPI_TryGetObjectName(d2fob(obj));
    return api().API_GetObjectName(d2fob(obj));
}

QVariant TOracleModuleLoader::GetValue(qint64 obj, qint32 pnum)
{
    if (isReports(*this))
        return api().RepGeneric_GetValue(d2fob(obj), pnum, false);
    const TFORMSAPI_PROPNAMEEntry *row = propertyRow(pnum);
    if (!row)
        return {};
    TFormsAPI &forms = api();
    if (row->datatype == D2FP_TYP_BOOLEAN)
        return forms.Generic_GetBoolProp(d2fob(obj), pnum);
    if (row->datatype == D2FP_TYP_NUMBER)
        return qint32(forms.Generic_GetNumProp(d2fob(obj), pnum));
    if (row->datatype == D2FP_TYP_TEXT)
        return forms.Generic_GetTextProp(d2fob(obj), pnum);
    if (row->datatype == D2FP_TYP_OBJECT)
        return qint64(forms.Generic_GetObjProp(d2fob(obj), pnum));
    return {};
}

qint32 TOracleModuleLoader::GetNumProp(qint64 obj, qint32 pnum)
{
    if (isReports(*this))
        return api().RepGeneric_GetNumProp(d2fob(obj), pnum);
    return api().Generic_GetNumProp(d2fob(obj), pnum);
}

TOraclePropertyChangeType TOracleModuleLoader::GetPropertyStatus(qint64 obj, qint32 pnum)
{
    if (isReports(*this))
        return api().RepGeneric_IspropDefault(d2fob(obj), pnum) ? opctDefault : opctChanged;
    switch (api().Generic_GetPropertyStatus(d2fob(obj), pnum)) {
    case ppsDefault: return opctDefault;
    case ppsChanged: return opctChanged;
    case ppsInherited: return opctInherited;
    case ppsChangeInherited: return opctChangeInherited;
    }
    return opctChanged;
}

bool TOracleModuleLoader::GetFormsValueName(qint32 pnum, qint32 value, QString &label)
{
    if (!hasValueNames(api(), pnum))
        return false;
    QString text;
    if (!api().Property_GetValueNameOrValue(pnum, value, text))
        return false;
    label = text;
    return true;
}

TOracleObjectList TOracleModuleLoader::GetSubObjects(qint64 obj, qint32 pnum)
{
    if (isReports(*this))
        return api().RepAPI_getsubobjects(d2fob(obj), pnum, true);
    return loaderforms::API_GetSubObjects(api(), d2fob(obj), pnum);
}

qint64 TOracleModuleLoader::FindObj(qint64 parent, const QString &name, qint32 d2fotyp)
{
    if (isReports(*this))
        return api().RepGeneric_FindObj(d2fob(parent), name, d2fotyp);
    return api().Generic_FindObj(d2fob(parent), name, d2fotyp);
}

void TOracleModuleLoader::SetObjProp(qint64 obj, qint32 pnum, qint64 value)
{
    buildDeferredProperties();
    if (isReports(*this))
        return api().RepGeneric_SetObjProp(d2fob(obj), pnum, d2fob(value));
    api().Generic_SetObjProp(d2fob(obj), pnum, d2fob(value));
}

void TOracleModuleLoader::SetBoolProp(qint64 obj, qint32 pnum, bool value)
{
    buildDeferredProperties();
    if (isReports(*this))
        return api().RepGeneric_SetBoolProp(d2fob(obj), pnum, value);
    api().Generic_SetBoolProp(d2fob(obj), pnum, value);
}

void TOracleModuleLoader::SetNumProp(qint64 obj, qint32 pnum, qint32 value)
{
    buildDeferredProperties();
    if (isReports(*this))
        return api().RepGeneric_SetNumProp(d2fob(obj), pnum, value);
    api().Generic_SetNumProp(d2fob(obj), pnum, value);
}

void TOracleModuleLoader::SetTextProp(qint64 obj, qint32 pnum, const QString &value)
{
    buildDeferredProperties();
    if (isReports(*this))
        return api().RepGeneric_SetTextProp(d2fob(obj), pnum, value);
    api().Generic_SetTextProp(d2fob(obj), pnum, value);
}

bool TOracleModuleLoader::PropertyIsReadOnly(qint64 obj, qint32 pnum)
{
    // Forms objects take a write of any property they have.
    return isReports(*this) && obj != 0 && api().RepProperty_PropertyIsReadOnly(d2fob(obj), pnum);
}

void TOracleModuleLoader::SetDateProp(qint64 obj, qint32 pnum, const QDateTime &value)
{
    if (isReports(*this))
        return api().RepGeneric_SetDateProp(d2fob(obj), pnum, value);
    throw OracleModuleException(QStringLiteral("Forms modules have no date properties"));
}

void TOracleModuleLoader::SetRecordGroupQueryNoParse(qint64 obj, const QString &query)
{
    buildDeferredProperties();
    api().recgroup_qry_noparse(d2fob(obj), query);
}

void TOracleModuleLoader::InheritProp(qint64 obj, qint32 pnum)
{
    buildDeferredProperties();
    api().Generic_InheritProp(d2fob(obj), pnum);
}

qint64 TOracleModuleLoader::ReplicateObject(qint64 parent, qint64 src, const QString &newname)
{
    buildDeferredProperties();
    if (isReports(*this))
        return api().RepGeneric_Replicate(d2fob(parent), d2fob(src), newname);
    return api().Generic_Replicate(d2fob(parent), d2fob(src), newname);
}

void TOracleModuleLoader::DestroyObject(qint64 obj)
{
    buildDeferredProperties();
    if (isReports(*this))
        return api().RepGeneric_Destroy(d2fob(obj));
    api().Generic_Destroy(d2fob(obj));
}

void TOracleModuleLoader::MoveObject(qint64 obj, qint64 next)
{
    buildDeferredProperties();
    api().Generic_Move(d2fob(obj), d2fob(next));
}
