/*
 * Checks the report model directly on REX texts, without a converter run: the scan that links
 * objects, the property calls, and creating, copying and deleting objects. A handle is the
 * report's IndexBase plus an item id, and ObjectById gives the position of the object's block in
 * the text, counted from 1. Edits rewrite that text and can move blocks, so a position is asked
 * for again after an edit unless the old spot itself is under test. Small texts from rexOf pin
 * exact numbers, and the sample report serves where a whole object tree is needed.
 */
#include "reports_fixture.h"

#include "oracleapi/metadata/reportsmetadata.h"

namespace reportsobjectstest {

using reportsfixture::ReportsTest;
using reportsfixture::rexOf;
using reportsfixture::sampleRex;

qint32 prop(const char *name)
{
    return ReportsPropertyNumber(QString::fromLatin1(name));
}

qint32 kind(const char *name)
{
    return ReportsObjectTypeNumber(QString::fromLatin1(name));
}

// Labels depend on the metadata's label language, so expected paths are built from the table
// instead of fixed words.
QString plural(const char *kindName)
{
    return ReportsObjectTypeTable[size_t(kind(kindName))].labelnamePlural;
}

// Catches ReportsAPIException alone, so an error of another type fails the test instead of being
// compared. A call that succeeds yields a text that equals none of the expected messages.
QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ReportsAPIException &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

TEST_F(ReportsTest, ScanLinksOwnersTagsCommentsAndTexts)
{
    auto report = open(sampleRex(), QStringLiteral("/x/copy.rdf"));
    TReportsAPI &r = *report;
    const TReportsHandle field = objectNamed(r, "D2RRO_FIELD", "F_ENAME");
    const TReportsHandle frame = objectNamed(r, "D2RRO_FRAME", "R_G_EMP");
    const TReportsHandle query = objectNamed(r, "D2RRO_QUERY", "Q_EMP");

    // The name comes from the path given to open: copy.rdf becomes COPY. The text is rewritten to
    // match, with 4 as the length of the new name.
    EXPECT_EQ(r.GetTextProp(r.IndexBase(), D2RP_NAME), "COPY");
    EXPECT_TRUE(r.Rexsource().contains("   NAME = 4\r\n     <<\"COPY\">>\r\n   TITLE"));
    EXPECT_EQ(r.GetObjProp(field, D2RP_OWNER), frame);
    // The owners are climbed one step at a time: field, frame, body, and then the section named
    // MAIN.
    const TReportsHandle body = r.GetObjProp(frame, D2RP_OWNER);
    EXPECT_EQ(r.ObjectType(body), D2RRO_BODY);
    EXPECT_EQ(r.GetTextProp(r.GetObjProp(body, D2RP_OWNER), D2RP_NAME), "MAIN");
    EXPECT_EQ(r.GetObjProp(objectNamed(r, "D2RRO_LOV_ELEMENT", "10"), D2RP_OWNER),
              objectNamed(r, "D2RRO_USER_PARAM", "P_DEPTNO"));
    EXPECT_EQ(r.GetTextProp(query, D2RP_COMMENT), "Employees of the department given as parameter");
    EXPECT_EQ(r.GetTextProp(objectNamed(r, "D2RRO_BOILERPLATE", "B_TITLE"), D2RP_TEXT), "Employee Listing");
    // Font and colours belong to the display tag that the field refers to, yet they are read
    // through the field's own handle.
    EXPECT_EQ(r.GetTextProp(field, D2RP_FONT_NAM), "Courier");
    EXPECT_EQ(r.GetTextProp(field, D2RP_FONT_FORE_COLOR), "BLACK");
    EXPECT_EQ(r.GetTextProp(field, D2RP_FILL_FORE_COLOR), "WHITE");

    // Program units by their owner and kind.
    TReportsHandle trigger = 0;
    // The trigger is picked by its kind, since no name is known for it here. The assertion stops
    // the test if none is found, as the checks below would mean nothing with handle 0.
    for (const auto &entry : ReportsAllObjects(r.IndexBase(), false))
        if (r.ObjectType(TReportsHandle(entry.second)) == D2RRO_REPORT_TRIGGER)
            trigger = TReportsHandle(entry.second);
    ASSERT_NE(trigger, 0u);
    EXPECT_EQ(r.GetObjProp(trigger, prop("D2RP_REP_BREPORT_OBJ")), objectNamed(r, "D2RRO_PROG_UNIT", "BEFOREREPORT"));
    // A trigger without a program unit gives 0, not an exception.
    EXPECT_EQ(r.GetObjProp(trigger, prop("D2RP_REP_AREPORT_OBJ")), 0u);
    EXPECT_EQ(r.GetObjProp(objectNamed(r, "D2RRO_FORMULA_COLUMN", "CF_BONUS"), D2RP_FORMULA_PGU_OBJ),
              objectNamed(r, "D2RRO_PROG_UNIT", "CF_BONUSFORMULA"));

    // Siblings of one kind and owner, in text order.
    const TReportsHandle empno = objectNamed(r, "D2RRO_GROUP_COLUMN", "EMPNO");
    // The chain runs EMPNO, ENAME, SAL and ends with 0, which tells a caller to stop.
    const TReportsHandle ename = r.GetObjProp(empno, D2RP_NEXT);
    EXPECT_EQ(r.GetTextProp(ename, D2RP_NAME), "ENAME");
    EXPECT_EQ(r.GetTextProp(r.GetObjProp(ename, D2RP_NEXT), D2RP_NAME), "SAL");
    EXPECT_EQ(r.GetObjProp(r.GetObjProp(ename, D2RP_NEXT), D2RP_NEXT), 0u);
}

TEST_F(ReportsTest, BitsAndInvertedBooleans)
{
    struct Case
    {
        int formatFlag;
        bool visible;
        bool setTo;
        int flagAfter;
    };
    // D2RP_VISIBLE is bit 3 of FORMATFLAG, stored inverted.
    const Case cases[] = {{0, true, false, 4}, {4, false, true, 0}, {0x2C, false, true, 0x28}, {0x28, true, false, 0x2C}};
    // Bit 3 has the value 4, and a set bit means hidden. 0x2C is 0x20 + 8 + 4: making the field
    // visible takes the 4 away and leaves 0x28, so the neighbouring bits must survive the write.
    for (const Case &c : cases) {
        auto report = open(rexOf({QStringLiteral("DEFINE  SRW2_FIELD\n   ITEMID = 200\n   NAME = <<\"F\">>\n   X = 0\n"
                                                 "   Y = 0\n   WD = 10\n   HT = 10\n   FORMATFLAG = %1\n"
                                                 "   DISP_ORDER = 0\n   TAG = 0\n   SOURCE_ID = 0\nEND")
                                      .arg(c.formatFlag)}));
        const TReportsHandle field = report->IndexBase() + 200;
        EXPECT_EQ(report->GetBoolProp(field, prop("D2RP_VISIBLE")), c.visible) << c.formatFlag;
        report->SetBoolProp(field, prop("D2RP_VISIBLE"), c.setTo);
        // The raw number is read from the text as well, because a getter and a setter sharing one
        // mistake would still agree with each other.
        EXPECT_EQ(report->ReadNumber(QStringLiteral("FORMATFLAG"), report->ObjectById(200)->position), c.flagAfter);
        EXPECT_EQ(report->GetBoolProp(field, prop("D2RP_VISIBLE")), c.setTo);
    }
}

TEST_F(ReportsTest, PropertyFailures)
{
    auto report = open(sampleRex());
    TReportsAPI &r = *report;
    const TReportsHandle query = objectNamed(r, "D2RRO_QUERY", "Q_EMP");
    const TReportsHandle sysParam = objectNamed(r, "D2RRO_SYS_PARAM", "DESTYPE");
    // The data model is picked by kind because objectNamed cannot find it: reading its D2RP_NAME
    // throws, as one of the cases below shows.
    TReportsHandle model = 0;
    for (const auto &entry : ReportsAllObjects(r.IndexBase(), false))
        if (r.ObjectType(TReportsHandle(entry.second)) == D2RRO_DATA_MODEL)
            model = TReportsHandle(entry.second);
    struct Case
    {
        // Stored as a closure so that the call runs inside the loop, where failure() can catch
        // what it throws. Building the table runs none of the calls.
        std::function<void()> call;
        QString message;
    };
    // The two handles for REP-0006 miss in different ways: 0x00000005 has slot 0, and 0xF0000000
    // has slot 15, which no open report holds here. The types for REP-0014 lie just outside both
    // ends of the range, 0 and D2RRO_MAX + 1, while D2RRO_COLOR is a known type that cannot be
    // created.
    const Case cases[] = {
        {[&] { r.GetTextProp(query, D2RP_PGU_TXT); },
         QStringLiteral("REP-0002:Error locating property constant %1_%2!").arg(D2RRO_QUERY).arg(D2RP_PGU_TXT)},
        {[&] { r.GetTextProp(model, D2RP_NAME); },
         "REP-0010:Error getting text value for property D2RP_NAME for object type D2RRO_DATA_MODEL!"},
        {[&] { r.GetNumProp(query, D2RP_COMMENT); },
         "REP-0010:Error getting number value for property D2RP_COMMENT for object type D2RRO_QUERY!"},
        {[&] { r.GetBoolProp(query, D2RP_COMMENT); },
         "REP-0010:Error getting boolean value for property D2RP_COMMENT for object type D2RRO_QUERY!"},
        {[&] { r.SetTextProp(sysParam, D2RP_NAME, "X"); }, "REP-0012:Property is read only!"},
        {[&] { r.SetNumProp(query, D2RP_NAME, 1); }, "REP-0016:Property to write is not of this type!"},
        {[&] { ReportFromHandle(0x00000005); }, "REP-0006:Can not locate Report for this object!"},
        {[&] { ReportFromHandle(0xF0000000); }, "REP-0006:Can not locate Report for this object!"},
        {[&] { r.CreateObject(r.IndexBase(), QString(), 0); }, "REP-0014:Invalid D2RRO Constant!"},
        {[&] { r.CreateObject(r.IndexBase(), QString(), D2RRO_MAX + 1); }, "REP-0014:Invalid D2RRO Constant!"},
        {[&] { r.CreateObject(r.IndexBase(), QString(), D2RRO_COLOR); }, "REP-0015:This object type cannot be created!"},
        {[&] { r.DeleteObject(objectNamed(r, "D2RRO_COLOR", "BLACK")); }, "REP-0020:This object can not be deleted!"},
        {[&] { r.CloneDisplayTag(objectNamed(r, "D2RRO_QUERY", "Q_EMP")); },
         "REP-0026:Object does not have a displaytag!"},
        {[&] { ReportsObjectByPath(model, QStringLiteral("[D2RRO_QUERY].NOPE")); }, "REP-0028:Object not found!"},
        {[&] { ReportsSetValue(r.IndexBase(), prop("D2RP_CREATION_DATE"), QDateTime::currentDateTime()); },
         "REP-0099:Function is not yet implemented!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.call), c.message);
    // The path form that failed with NOPE finds an existing name, and an empty path gives the
    // starting object itself.
    EXPECT_EQ(ReportsObjectByPath(model, QStringLiteral("[D2RRO_QUERY].Q_EMP")), query);
    EXPECT_EQ(ReportsObjectByPath(model, QString()), model);
}

TEST_F(ReportsTest, CreatesNamedAndUnnamedObjects)
{
    // The counter is 57 after the load made its three implicit objects, and a unit
    // already bears the name an unnamed one would get.
    auto report = open(rexOf({QStringLiteral("DEFINE  SRW2_PROGRAM_UNIT\n   ITEMID = 20\n   NAME = <<\"PROG_UNIT_57\">>\n"
                                             "   PU_TYPE = 0\n   OWNER_ID = 0\n   SOURCE = (TLONG) NULLP\nEND")},
                             54));
    TReportsAPI &r = *report;
    // Asserted because the name below counts from here: 54 in the header plus three implicit
    // objects makes 57.
    ASSERT_EQ(r.RepCnt(), 57);
    const TReportsHandle unnamed = r.CreateObject(r.IndexBase(), QString(), D2RRO_PROG_UNIT);
    // PROG_UNIT_57 is taken, so the number in the name moves on to 58.
    EXPECT_EQ(r.GetTextProp(unnamed, D2RP_NAME), "PROG_UNIT_58");
    const TReportsHandle named = r.CreateObject(r.IndexBase(), QStringLiteral("check_sal"), D2RRO_PROG_UNIT);
    EXPECT_EQ(r.GetTextProp(named, D2RP_NAME), "CHECK_SAL");
    // After a creation the counter equals the item id of the new object, both in memory and in the
    // NEXT_ITEMID line. Position 1 is the start of the text, where the report block stands.
    EXPECT_EQ(r.RepCnt(), qint32(named & ReportsItemIdMask));
    EXPECT_EQ(r.ReadNumber(QStringLiteral("NEXT_ITEMID"), 1), r.RepCnt());
    // Names are stored in capitals but found in mixed case too. D2RRO_ANY finds the object without
    // its kind being given, and a name that does not occur gives 0.
    EXPECT_EQ(r.FindObject(r.IndexBase(), QStringLiteral("Check_Sal"), D2RRO_PROG_UNIT), named);
    EXPECT_EQ(r.FindObject(r.IndexBase(), QStringLiteral("Check_Sal"), D2RRO_ANY), named);
    EXPECT_EQ(r.FindObject(r.IndexBase(), QStringLiteral("NOPE"), D2RRO_PROG_UNIT), 0u);
    // The appended block is a block like any other: CR LF lines, readable, writable.
    EXPECT_TRUE(r.Rexsource().endsWith("   SOURCE = (TLONG) NULLP\r\nEND\r\n\r\n"));
    r.SetTextProp(named, D2RP_PGU_TXT, QStringLiteral("PROCEDURE check_sal IS BEGIN NULL; END;"));
    EXPECT_EQ(r.GetTextProp(named, D2RP_PGU_TXT), "PROCEDURE check_sal IS BEGIN NULL; END;");
    // The unnamed unit still has SOURCE = (TLONG) NULLP, which reads as an empty text.
    EXPECT_EQ(r.GetTextProp(unnamed, D2RP_PGU_TXT), QString());
}

TEST_F(ReportsTest, DeletesBlocksAndKeepsTheRestReadable)
{
    auto report = open(sampleRex());
    TReportsAPI &r = *report;
    const TReportsHandle query = objectNamed(r, "D2RRO_QUERY", "Q_EMP");
    const TReportsHandle empno = objectNamed(r, "D2RRO_GROUP_COLUMN", "EMPNO");
    r.DeleteObject(query);
    EXPECT_FALSE(r.Rexsource().contains("Q_EMP"));
    // The blocks on both sides of the deleted one must meet with exactly one blank line between
    // them.
    EXPECT_TRUE(r.Rexsource().contains("     <<\"20\">>\r\nEND\r\n\r\nDEFINE  SRW2_GROUP"));
    // This handle was taken before the deletion and has to find its block in the shortened text.
    EXPECT_EQ(r.GetNumProp(empno, prop("D2RP_MAX_LENGTH")), 4);
    EXPECT_EQ(failure([&] { r.DeleteObject(query); }), "REP-0020:This object can not be deleted!");

    auto last = open(rexOf({QStringLiteral("DEFINE  SRW2_QUERY\n   ITEMID = 10\n   NAME = <<\"Q\">>\nEND")}));
    // Positions count from 1, so position - 1 characters stand in front of the block. Deleting the
    // last block leaves exactly those plus a single line feed.
    const QString before = last->Rexsource().left(last->ObjectById(10)->position - 1);
    last->DeleteObject(last->IndexBase() + 10);
    EXPECT_EQ(last->Rexsource(), before + u'\n');
}

TEST_F(ReportsTest, BoilerplateGeometryMovesItsPoints)
{
    // Builds a report with one boilerplate whose X, Y, WD and HT stay the same while type and
    // point lists vary. NUM_POINTS starts at 16, which is four numbers of four bytes.
    auto shape = [](int type, const QString &points, const QString &lfPoints) {
        return rexOf({QStringLiteral("DEFINE  SRW2_BOILERPLATE\n   ITEMID = 200\n   NAME = <<\"B\">>\n   TYPE = %1\n"
                                     "   X = 10\n   Y = 20\n   WD = 100\n   HT = 50\n   FORMATFLAG = 0\n"
                                     "   DISP_ORDER = 0\n   TAG = 0\n   POINTS = (BINARY)\n<<\"\n%2\n\">>\n"
                                     "   NUM_POINTS = 16\n   POINTSLFID = %3\nEND")
                          .arg(type)
                          .arg(points, lfPoints)});
    };
    // The numbers are hexadecimal: 0A, 14, 64 and 32 are 10, 20, 100 and 50, so a box stores
    // position and size. The line below stores two end points instead: 6E is 110 = 10 + 100, and
    // 46 is 70 = 20 + 50.
    const QString box = QStringLiteral("0000000A 00000014 00000064 00000032");
    const QString line = QStringLiteral("0000000A 00000014 0000006E 00000046");
    const QString lineLf = QStringLiteral("(BLONG)\n<<\"\n0000000A 00000014 0000006E 00000046\n\">>");
    // Eight numbers: position and size as in a box, then 1, 1, 40 and 20.
    const QString arc = QStringLiteral("00000000 00000000 00000064 00000032 00000001 00000001 00000028 00000014");
    struct Case
    {
        int type;
        QString points;
        QString lf;
        const char *property;
        int value;
        std::vector<quint32> after;
    };
    // Width 200 puts the line's second point at 10 + 200 = 210, and X 15 shifts both points by 5,
    // to 15 and 115. Halving the arc's width from 100 to 50 also halves its 40 to 20, whereas
    // moving it to Y 7 changes the second number alone.
    const Case cases[] = {
        {0, box, "(BLONG) NULLP", "D2RP_WIDTH", 300, {10, 20, 300, 50}},
        {0, box, "(BLONG) NULLP", "D2RP_X_POS", 15, {15, 20, 100, 50}},
        {3, line, lineLf, "D2RP_WIDTH", 200, {10, 20, 210, 70}},
        {1, line, lineLf, "D2RP_HEIGHT", 25, {10, 20, 110, 45}},
        {3, line, lineLf, "D2RP_X_POS", 15, {15, 20, 115, 70}},
        {2, arc, "(BLONG) NULLP", "D2RP_WIDTH", 50, {0, 0, 50, 50, 1, 1, 20, 20}},
        {2, arc, "(BLONG) NULLP", "D2RP_Y_POS", 7, {0, 7, 100, 50, 1, 1, 40, 20}},
    };
    for (const Case &c : cases) {
        auto report = open(shape(c.type, c.points, c.lf));
        const TReportsHandle boilerplate = report->IndexBase() + 200;
        report->SetNumProp(boilerplate, prop(c.property), c.value);
        const int pos = report->ObjectById(200)->position;
        EXPECT_EQ(report->GetNumProp(boilerplate, prop(c.property)), c.value);
        EXPECT_EQ(report->ReadCoords(QStringLiteral("POINTS"), pos), c.after) << c.type << " " << c.property;
        // Types 1 and 3 carry their points a second time in POINTSLFID, and the two lists must
        // stay equal. The other types have NULLP there.
        if (c.type == 1 || c.type == 3) {
            EXPECT_EQ(report->ReadCoords(QStringLiteral("POINTSLFID"), pos), c.after) << c.type << " " << c.property;
        }
        // The count is in bytes and is written anew: the arc's text starts with 16 and must end
        // with 8 * 4 = 32.
        EXPECT_EQ(report->ReadNumber(QStringLiteral("NUM_POINTS"), pos), int(c.after.size() * 4));
    }
}

TEST_F(ReportsTest, CopiesADisplayTagInFrontOfTheShared)
{
    auto report = open(rexOf({QStringLiteral("DEFINE  SRW2_DISPLAY_TAG\n   ITEMID = 150\n   FONT = <<\"Courier\">>\n"
                                             "   TEXT_FG = 0\n   TEXT_BG = 1\n   LINE_FG = 0\n   LINE_BG = 1\n"
                                             "   FILL_FG = 1\n   FILL_BG = 1\nEND"),
                              QStringLiteral("DEFINE  SRW2_FIELD\n   ITEMID = 151\n   NAME = <<\"F\">>\n   X = 0\n"
                                             "   Y = 0\n   WD = 10\n   HT = 10\n   FORMATFLAG = 0\n"
                                             "   DISP_ORDER = 0\n   TAG = 150\n   SOURCE_ID = 0\nEND")},
                             160));
    TReportsAPI &r = *report;
    const TReportsHandle field = r.IndexBase() + 151;
    // Taken before the copy is made, because the copy must land at exactly this spot and push the
    // shared tag behind it.
    const int tagPos = r.ObjectById(150)->position;
    r.CloneDisplayTag(field);
    // The copy is the newest object, so the counter holds its item id.
    const qint32 copy = r.RepCnt();
    // The link is kept twice, as disptag in memory and as TAG in the text, and both must lead to
    // the copy.
    EXPECT_EQ(r.ObjectById(151)->disptag, copy);
    EXPECT_EQ(r.ObjectById(copy)->position, tagPos);
    EXPECT_EQ(r.ReadNumber(QStringLiteral("ITEMID"), tagPos), copy);
    EXPECT_EQ(r.ReadNumber(QStringLiteral("ITEMID"), r.ObjectById(150)->position), 150);
    EXPECT_EQ(r.ReadNumber(QStringLiteral("TAG"), r.ObjectById(151)->position), copy);
    EXPECT_EQ(r.ReadNumber(QStringLiteral("NEXT_ITEMID"), 1), copy);
    EXPECT_EQ(r.Rexsource().count(QStringLiteral("DEFINE  SRW2_DISPLAY_TAG")), 2);
    // The copy is the field's own from now on.
    r.SetTextProp(r.IndexBase() + TReportsHandle(copy), D2RP_FONT_NAM, QStringLiteral("Helvetica"));
    // The change to the copy shows through the field, while the shared tag 150 still says Courier.
    EXPECT_EQ(r.GetTextProp(field, D2RP_FONT_NAM), "Helvetica");
    EXPECT_EQ(r.ReadText(QStringLiteral("FONT"), r.ObjectById(150)->position), "Courier");
}

TEST_F(ReportsTest, ValuesNamesDuplicatesAndLibraries)
{
    auto report = open(sampleRex());
    TReportsAPI &r = *report;
    const TReportsHandle unit = objectNamed(r, "D2RRO_PROG_UNIT", "BEFOREREPORT");
    EXPECT_EQ(ReportsGetValue(unit, D2RP_PGU_TYPE, false), QVariant(7));
    // Labels are in the metadata's label language, whichever the process chose.
    EXPECT_EQ(ReportsGetValue(unit, D2RP_PGU_TYPE, true), QVariant(ReportsValueLabel(D2RP_PGU_TYPE, 7)));
    // A value may be given as a label or as digits in a text, and both are stored as a number: the
    // label of 8 gives 8, and "5" gives 5.
    ReportsSetValue(unit, D2RP_PGU_TYPE, ReportsValueLabel(D2RP_PGU_TYPE, 8));
    EXPECT_EQ(r.GetNumProp(unit, D2RP_PGU_TYPE), 8);
    ReportsSetValue(unit, D2RP_PGU_TYPE, QStringLiteral("5"));
    EXPECT_EQ(r.GetNumProp(unit, D2RP_PGU_TYPE), 5);

    // A written name is read back, not the one read before.
    const TReportsHandle query = objectNamed(r, "D2RRO_QUERY", "Q_EMP");
    r.SetTextProp(query, D2RP_NAME, QStringLiteral("q_staff"));
    EXPECT_EQ(ReportsObjectName(query), "Q_STAFF");

    const TReportsHandle copy = DuplicateReportsObject(r.IndexBase(), query, QStringLiteral("Q_COPY"));
    EXPECT_EQ(ReportsObjectName(copy), "Q_COPY");
    EXPECT_EQ(r.GetTextProp(copy, D2RP_QRY_TXT), r.GetTextProp(query, D2RP_QRY_TXT));
    // Two empty texts would also be equal, so the start of the copied SELECT is checked as well.
    EXPECT_TRUE(r.GetTextProp(copy, D2RP_QRY_TXT).startsWith("SELECT empno"));

    const TReportsHandle library = r.AttachLibrary(r.IndexBase(), QStringLiteral("/libs/util_lib.pll"));
    EXPECT_EQ(r.ObjectType(library), D2RRO_ATT_LIB);
    EXPECT_EQ(r.GetTextProp(library, prop("D2RP_ATT_LIB_FILENAME")), "/libs/util_lib.pll");
    // The name is taken from the file name, without folder and extension and in capitals.
    EXPECT_EQ(ReportsObjectName(library), "UTIL_LIB");

    const TReportsHandle field = objectNamed(r, "D2RRO_FIELD", "F_ENAME");
    // With both flags true the steps show kind constants in brackets and the path begins below the
    // report. With both false it uses plural labels and begins with the report module. The report
    // itself gives an empty path.
    EXPECT_EQ(ReportsObjectPath(field, true, true),
              "[D2RRO_LAYOUT].LAYOUT.[D2RRO_LAYOUT_MAIN].MAIN.[D2RRO_BODY].BODY.[D2RRO_FRAME].R_G_EMP.[D2RRO_FIELD].F_ENAME");
    const QString module = plural("D2RRO_REPORT_MODULE") + QStringLiteral(".EMP_REPORT.");
    const QString queries = module + plural("D2RRO_DATA_MODEL") + QStringLiteral(".DATA_MODEL.") + plural("D2RRO_QUERY");
    EXPECT_EQ(ReportsObjectPath(query, false, false), queries + QStringLiteral(".Q_STAFF"));
    EXPECT_EQ(ReportsObjectPath(r.IndexBase(), true, false), QString());

    const auto columns = ReportsColumnObjects(r.IndexBase(), false);
    // The five are EMPNO, ENAME and SAL, the formula column CF_BONUS and the summary column
    // CS_TOTAL_SAL.
    EXPECT_EQ(columns.size(), 5);
    const auto sources = ReportsSourceObjects(r.IndexBase(), true);
    QStringList paths;
    for (const auto &entry : sources)
        paths << entry.first;
    const QString units = module + plural("D2RRO_PROG_UNIT");
    // The order counts here: the query comes before the program units. The path carries the new
    // name Q_STAFF.
    EXPECT_EQ(paths, (QStringList{queries + QStringLiteral(".Q_STAFF"), units + QStringLiteral(".CF_BONUSFORMULA"),
                                  units + QStringLiteral(".BEFOREREPORT")}));
    EXPECT_EQ(ReportsUserParameters(r.IndexBase(), false).size(), 1);
    const auto below = ReportsAllObjects(objectNamed(r, "D2RRO_FRAME", "R_G_EMP"), false);
    // The walk starts at the frame, so it gives three entries instead of those of the whole
    // report.
    EXPECT_EQ(below.size(), 3);
}

} // namespace reportsobjectstest
