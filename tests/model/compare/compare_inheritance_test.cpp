// A value taken over into a property class of a compared form reaches the items that
// inherit from it: their rows are compared again with the value the module gives them.

#include "../loader/loader_test_support.h"

#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QList>
#include <QString>

#include <memory>

#include <gtest/gtest.h>

namespace compareinheritancetest {

using loadertest::objectNamed;

// The row of a property of the named object, found by its side's item.
TOracleModuleComparerBase *propertyRow(const TOracleModuleComparerBaseHandler &handler, int side,
                                       const QString &object, qint32 d2xp)
{
    QList<TOracleModuleComparerBase *> pending{handler.ModuleObject()};
    while (!pending.isEmpty()) {
        TOracleModuleComparerBase *node = pending.takeFirst();
        const auto *prop = dynamic_cast<const TOracleModuleProperty *>(node->GetModuleObjectByPos(side));
        if (prop && prop->d2xp() == d2xp && prop->ParentObject()
            && prop->ParentObject()->GetDisplayName() == object)
            return node;
        node->AddChildObjects(pending);
    }
    return nullptr;
}

class CompareInheritance : public loadertest::LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        activate(QStringLiteral("12c"));
    }
};

} // namespace compareinheritancetest

using namespace compareinheritancetest;

// The order form whose property class PC_TEXT_ITEM sets Back Color, which its items
// ID and CUSTOMER_ID inherit: white in Old, gray in New. Taking the class's value over
// into Old gives those items the same value on both sides.
TEST_F(CompareInheritance, AValueTakenOverIntoAPropertyClassReachesTheInheritingRows)
{
    for (const QString &side : {QStringLiteral("old"), QStringLiteral("new")}) {
        QDir().mkpath(m_work.file(side));
        copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll"), side + QStringLiteral("/orders_lib.pll"));
        copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"), side + QStringLiteral("/orders.fmb"));
    }
    // Old's class sets Back Color too, so that its row pairs with New's.
    loadertest::giveClassBackColor(m_work.file(QStringLiteral("old/orders.fmb")), QStringLiteral("white"));
    loadertest::giveClassBackColor(m_work.file(QStringLiteral("new/orders.fmb")), QStringLiteral("gray"));
    TOracleModuleComparerFiles handler(nullptr, nullptr);
    handler.SetFilenameOld(m_work.file(QStringLiteral("old/orders.fmb")));
    handler.SetFilenameNew(m_work.file(QStringLiteral("new/orders.fmb")));
    handler.Compare();

    const QStringList items{QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID")};
    for (const QString &item : items) {
        const TOracleModuleComparerBase *row = propertyRow(handler, omotNew, item, D2FP_BACK_COLOR);
        ASSERT_NE(row, nullptr) << item.toStdString();
        EXPECT_EQ(row->ValueNew(), QStringLiteral("gray"));
        EXPECT_EQ(row->ValueOld(), QStringLiteral("white"));
        EXPECT_TRUE(row->Changes() & mcChanged) << item.toStdString();
    }

    TOracleModuleComparerBase *classRow =
        propertyRow(handler, omotNew, QStringLiteral("PC_TEXT_ITEM"), D2FP_BACK_COLOR);
    ASSERT_NE(classRow, nullptr);
    auto *oldClassColor = dynamic_cast<TOracleModuleProperty *>(classRow->GetModuleObjectByPos(omotOld));
    const auto *newClassColor = dynamic_cast<const TOracleModuleProperty *>(classRow->GetModuleObjectByPos(omotNew));
    ASSERT_NE(oldClassColor, nullptr);
    ASSERT_NE(newClassColor, nullptr);
    oldClassColor->SetValue(nullptr, newClassColor);

    EXPECT_EQ(classRow->ValueOld(), QStringLiteral("gray"));
    for (const QString &item : items) {
        SCOPED_TRACE(item.toStdString());
        const TOracleModuleComparerBase *row = propertyRow(handler, omotNew, item, D2FP_BACK_COLOR);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ValueOld(), QStringLiteral("gray"));
        const auto *oldColor = dynamic_cast<const TOracleModuleProperty *>(row->GetModuleObjectByPos(omotOld));
        ASSERT_NE(oldColor, nullptr);
        EXPECT_EQ(oldColor->ChangeType(), opctInherited);
        EXPECT_FALSE(row->Changes() & mcChanged);
    }
}
