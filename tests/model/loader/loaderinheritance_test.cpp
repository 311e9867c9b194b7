// Edits of an object others inherit from reach the inheriting properties at once,
// with the values and marks a load of the saved module gives them.

#include "loader_test_support.h"

#include "model/tree/moduleproperty.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace loadertest;

namespace loaderinheritancetest {

// The Back Color of an object of the tree: its value and its mark.
struct Shown
{
    QString value;
    TOraclePropertyChangeType mark = opctDefault;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << '"' << s.value.toStdString() << "\" mark " << int(s.mark);
}

Shown backColorOf(const TOracleModuleLoader &loader, TOracleObjectType type, const QString &name)
{
    const TOracleModuleObject *object = objectNamed(loader, type, name);
    EXPECT_NE(object, nullptr) << name.toStdString();
    const TOracleModuleProperty *color = object ? object->GetProperty(D2FP_BACK_COLOR) : nullptr;
    EXPECT_NE(color, nullptr) << name.toStdString();
    return color ? Shown{color->DisplayValue(), color->ChangeType()} : Shown{};
}

} // namespace loaderinheritancetest

using namespace loaderinheritancetest;

// The sample form's items ID and CUSTOMER_ID are subclassed from the property class
// PC_TEXT_ITEM, here given a Back Color of gray.
TEST_F(LoaderTest, AnEditOfAPropertyClassReachesTheItemsThatInheritFromIt)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    giveClassBackColor(file, QStringLiteral("gray"));
    TOracleModuleLoader loader;
    QList<TOracleModuleBase *> announced;
    loader.OnModuleChanged = [&](TOracleChangeSender, TOracleModuleBase *item, TOracleModuleChangeType type) {
        if (type == omctChanged)
            announced << item;
    };
    loader.Load(file);
    TOracleModuleObject *propertyClass = objectNamed(loader, ootD2FFO_PROP_CLASS, QStringLiteral("PC_TEXT_ITEM"));
    TOracleModuleObject *customer = objectNamed(loader, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID"));
    ASSERT_NE(propertyClass, nullptr);
    ASSERT_NE(customer, nullptr);
    TOracleModuleProperty *classColor = propertyClass->GetProperty(D2FP_BACK_COLOR);
    ASSERT_NE(classColor, nullptr);
    EXPECT_EQ(backColorOf(loader, ootD2FFO_ITEM, QStringLiteral("ID")), (Shown{QStringLiteral("gray"), opctInherited}));

    // Each step as a load of the saved module shows it: the class's value, marked
    // inherited, then the default again.
    const QStringList items{QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID")};
    const auto sameAsALoad = [&](const char *step) {
        SCOPED_TRACE(step);
        loader.SaveAs(m_work.file(QStringLiteral("saved.fmb")));
        TOracleModuleLoader again;
        again.Load(m_work.file(QStringLiteral("saved.fmb")));
        for (const QString &item : items)
            EXPECT_EQ(backColorOf(loader, ootD2FFO_ITEM, item), backColorOf(again, ootD2FFO_ITEM, item))
                << item.toStdString();
    };

    classColor->SetValue(nullptr, QStringLiteral("green"));
    for (const QString &item : items)
        EXPECT_EQ(backColorOf(loader, ootD2FFO_ITEM, item), (Shown{QStringLiteral("green"), opctInherited}))
            << item.toStdString();
    // The inheriting properties are announced after the edited one, and are not
    // marked as edited themselves.
    TOracleModuleProperty *customerColor = customer->GetProperty(D2FP_BACK_COLOR);
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.front(), classColor);
    EXPECT_TRUE(announced.contains(customerColor));
    EXPECT_FALSE(customerColor->IsChanged());
    sameAsALoad("class set");

    // An item's own value stays its own, marked as changed after inheritance.
    customerColor->SetValue(nullptr, QStringLiteral("red"));
    classColor->SetValue(nullptr, QStringLiteral("blue"));
    EXPECT_EQ(backColorOf(loader, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID")),
              (Shown{QStringLiteral("red"), opctChangeInherited}));
    EXPECT_EQ(backColorOf(loader, ootD2FFO_ITEM, QStringLiteral("ID")), (Shown{QStringLiteral("blue"), opctInherited}));
    sameAsALoad("item set");

    // The item inherits again: the class's value, as the class now has it.
    customerColor->InheritProperty(nullptr);
    EXPECT_EQ(backColorOf(loader, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID")),
              (Shown{QStringLiteral("blue"), opctInherited}));
    sameAsALoad("item inherits again");
}
