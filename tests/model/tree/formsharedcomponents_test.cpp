// The shared UI resources that the module model uses.

#include "shared_resources/formsharedcomponents.h"

#include <gtest/gtest.h>

TEST(FormSharedComponents, FileIconsByKind)
{
    const std::pair<const char *, int> cases[] = {
        {"/a/emp.fmb", 7},   {"/a/emp.FMX", 7},  {"/a/emp.fmt", 7},   {"/a/menu.mmb", 8}, {"/a/lib.olb", 9},
        {"/a/lib.pll", 10},  {"/a/lib.pld", 10}, {"/a/r.rdf", 12},    {"/a/r.rep", 12},   {"/a/s.p2s", 16},
        {"/a/s.sql", 11},    {"/a/s.pkb", 11},   {"/a/notes.txt", 13}, {"/a/i.htm", 15},  {"/a/x.xml", 14},
        {"/a/doc.rtf", 6},   {"/a/t.csv", 6},    {"/a/t.xlsx", 6},    {"/a/noext", 6},    {"/a/x.bin", 6},
    };
    const TFormSharedComponents components;
    for (const auto &[name, icon] : cases)
        EXPECT_EQ(components.GetFileIcon(QLatin1String(name)), icon) << name;
}

TEST(FormSharedComponents, ImageFileNamesAndOverlayCopies)
{
    TFormSharedComponents components;
    components.SetImageListFormsReportsSubclassIndex(100);
    EXPECT_EQ(components.GetImageFilename(-1), QString());
    EXPECT_EQ(components.GetImageFilename(0), QLatin1String("frmrdf_0.gif"));
    EXPECT_EQ(components.GetImageFilename(99), QLatin1String("frmrdf_99.gif"));
    EXPECT_EQ(components.GetImageFilename(100), QLatin1String("frmrdf_0s.gif"));
    EXPECT_EQ(components.GetImageFilename(104), QLatin1String("frmrdf_4s.gif"));
}
