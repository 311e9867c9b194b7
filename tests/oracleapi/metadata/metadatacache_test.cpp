// A value kept from the metadata tables is made once and made again after every
// metadata load, so that a module loader never uses the numbers of another version.

#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/metadatacache.h"

#include <gtest/gtest.h>

TEST(MetadataCache, IsMadeAgainOnlyAfterAMetadataLoad)
{
    int made = 0;
    MetadataCache<int> cache([&made] { return ++made; });
    EXPECT_EQ(cache.value(), 1);
    EXPECT_EQ(cache.value(), 1);
    const quint64 before = MetadataGeneration();
    // Each load ends by building the look-up lists anew.
    RebuildMetadataLookupLists();
    EXPECT_GT(MetadataGeneration(), before);
    EXPECT_EQ(cache.value(), 2);
    EXPECT_EQ(cache.value(), 2);
    EXPECT_EQ(made, 2);
}
