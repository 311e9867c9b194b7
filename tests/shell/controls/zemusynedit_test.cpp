// The editor control: the gutter ruler, the shared search, the scroll box's wheel and
// the editor settings.
#include "controls_test_support.h"

#include "core/system/quelvarexception.h"
#include "../shell_test_support.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/vclfont.h"
#include "shell/controls/zemusynedit.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using controlstest::HostWindow;

// Checks the editor control from its pure parts up to whole widgets: the ruler marks as plain
// data, then gutter paints, searching, wheel scrolling, fonts and colours, and finally the
// settings applied to an editor. Line numbers in the ruler count from 1, while the editor's cursor
// and scroll calls count from 0, so many values differ by one. Two things are shared beyond a
// single widget: the search engine, which the editor takes from FormSharedComponents, and the
// settings object, which its fixture creates and destroys around each test.
TEST(GutterRuler, MarksOfLines)
{
    // Lines 8 to 16, top line 8, caret on 13, text height 20, gutter 22 wide.
    const QList<TGutterMark> marks = GutterRulerMarks(8, 16, 8, 13, 20, 22);
    // One mark per line, 16 - 8 + 1 = 9. The lambda below indexes by line - 8 and relies on this
    // size.
    ASSERT_EQ(marks.size(), 9);
    const auto mark = [&](int line) { return marks[line - 8]; };
    EXPECT_EQ(mark(8), (TGutterMark{8, false, 2, 20, 12}));
    EXPECT_EQ(mark(10), (TGutterMark{10, true, 42, 0, 0}));
    EXPECT_EQ(mark(13), (TGutterMark{13, true, 102, 0, 0}));
    EXPECT_EQ(mark(15), (TGutterMark{15, false, 142, 17, 152}));
    // Moving the caret to 14 makes 13 a tick and 14 a number.
    const QList<TGutterMark> moved = GutterRulerMarks(8, 16, 8, 14, 20, 22);
    EXPECT_FALSE(moved[13 - 8].number);
    EXPECT_TRUE(moved[14 - 8].number);
    // Line 1 always has its number; a text height below 16 moves rows up by none.
    EXPECT_TRUE(GutterRulerMarks(1, 1, 1, 5, 15, 10).first().number);
    EXPECT_EQ(GutterRulerMarks(2, 2, 1, 5, 15, 10).first().y, 15);
}

class Editor : public HostWindow
{
protected:
    Editor()
    {
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("line %1").arg(i);
        m_editor.setText(lines.join(QLatin1Char('\n')));
        m_editor.setGeometry(0, 0, 300, 110);
    }

    // Runs one paint of the gutter into a picture; whether the ruler was drawn.
    bool paintGutter()
    {
        QImage image(100, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        return m_editor.GutterPlugin()->DrawRuler(painter);
    }

    TZEMUSynEdit m_editor{&m_window};
};

// The gutter's width depends on the digits of the last line in view. A paint that finds the width
// wrong sets it and returns false; the paint after that draws the ruler.
TEST_F(Editor, GutterWidensWhenLineTenComesIntoViewAndDrawsNoRulerInThatPaint)
{
    show();
    const int rows = m_editor.LinesInWindow();
    ASSERT_GE(rows, 3);
    // With fewer than 9 rows the last line at the top has one digit, so the first width is for one
    // digit.
    ASSERT_LT(rows, 9);
    // The width expected is that of the last visible line number plus 6 pixels.
    const int oneDigit = QFontMetrics(m_editor.font()).horizontalAdvance(QString::number(rows)) + 6;
    paintGutter();  // sets the width for the lines at the top
    ASSERT_EQ(m_editor.marginWidth(0), oneDigit);
    EXPECT_TRUE(paintGutter());
    // Scrolled so that line 10 and above show: wider, and no ruler in that paint.
    m_editor.setFirstVisibleLine(9 - rows + 1);
    ASSERT_GE(m_editor.TopLine() + rows - 1, 10);
    EXPECT_FALSE(paintGutter());
    EXPECT_GT(m_editor.marginWidth(0), oneDigit);
    EXPECT_TRUE(paintGutter());
}

TEST_F(Editor, CaretLineShowsItsNumber)
{
    show();
    m_editor.setFirstVisibleLine(11);  // lines 12 ...
    // Lets the gutter settle on its width for two digits, because the paint that changes the width
    // draws no ruler.
    paintGutter();
    m_editor.setCursorPosition(12, 0);  // line 13
    ASSERT_TRUE(paintGutter());
    const auto numberOf = [this](int line) {
        for (const TGutterMark &m : m_editor.GutterPlugin()->LastMarks())
            if (m.line == line)
                return m.number;
        return false;
    };
    EXPECT_TRUE(numberOf(13));
    EXPECT_FALSE(numberOf(14));
    m_editor.setCursorPosition(13, 0);
    ASSERT_TRUE(paintGutter());
    EXPECT_FALSE(numberOf(13));
    EXPECT_TRUE(numberOf(14));
}

TEST_F(Editor, SearchesWithTheSharedEngine)
{
    // Compares addresses, not contents: a pattern set through this editor is set for whoever else
    // uses the shared engine.
    EXPECT_EQ(&m_editor.SearchEngine(), &FormSharedComponents().SynFindEngine());
    TSynSearchOptions options;
    options.WholeWord = true;
    m_editor.SearchEngine().SetPattern(QStringLiteral("LINE 2"), options);
    m_editor.setCursorPosition(0, 0);
    ASSERT_TRUE(m_editor.SearchNext());
    EXPECT_EQ(m_editor.selectedText(), QLatin1String("line 2"));
    int line = 0, index = 0;
    m_editor.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    options.RegularExpression = true;
    options.WholeWord = false;
    m_editor.SearchEngine().SetPattern(QStringLiteral("line (\\d)$"), options);
    EXPECT_EQ(m_editor.ReplaceAll(QStringLiteral("row \\1")), 0);  // no multi-line anchors
    m_editor.SearchEngine().SetPattern(QStringLiteral("line (\\d)\\b"), options);
    EXPECT_EQ(m_editor.ReplaceAll(QStringLiteral("row \\1")), 9);
    EXPECT_TRUE(m_editor.text().startsWith(QLatin1String("row 1\nrow 2\n")));
    EXPECT_TRUE(m_editor.text().contains(QLatin1String("row 9\nline 10\n")));
}

TEST(SynFindEngine, Searches)
{
    TSynFindEngine engine;
    const QString text = QStringLiteral("Alpha alphabet ALPHA");
    const struct
    {
        const char *pattern;
        // The four flags stand for matching case, whole words, regular expression and searching
        // backwards, in this order.
        TSynSearchOptions options;
        QList<TSynFoundText> found;
    } cases[] = {
        {"alpha", {}, {{0, 5}, {6, 5}, {15, 5}}},
        {"alpha", {true, false, false, false}, {{6, 5}}},
        {"alpha", {false, true, false, false}, {{0, 5}, {15, 5}}},
        {"a.p", {false, false, false, false}, {}},
        {"a.p", {false, false, true, false}, {{0, 3}, {6, 3}, {15, 3}}},
        {"", {}, {}},
    };
    for (const auto &c : cases) {
        engine.SetPattern(QLatin1String(c.pattern), c.options);
        EXPECT_EQ(engine.FindAll(text), c.found) << c.pattern;
    }
    engine.SetPattern(QStringLiteral("alpha"), {false, false, false, true});
    // Backwards, a match must end by the start position: from 14 the one at 6 to 11 fits. From 4
    // the one at 0 does not, as it ends at 5, and the search does not wrap around.
    EXPECT_EQ(engine.FindNext(text, 14), (TSynFoundText{6, 5}));
    EXPECT_EQ(engine.FindNext(text, 4), std::nullopt);
    engine.SetPattern(QStringLiteral("alpha"), {});
    EXPECT_EQ(engine.FindNext(text, 1), (TSynFoundText{6, 5}));
    int count = 0;
    EXPECT_EQ(engine.ReplaceAll(text, QStringLiteral("x"), &count), QLatin1String("x xbet x"));
    EXPECT_EQ(count, 3);
    // An opening parenthesis is an error only as a regular expression, so that flag is set.
    controlstest::expectRaises<QuelvarException>(
        [&] { engine.SetPattern(QStringLiteral("("), {false, false, true, false}); },
        QStringLiteral("Invalid regular expression: missing closing parenthesis"));
    // A refused pattern leaves the previous one.
    EXPECT_EQ(engine.Pattern(), QLatin1String("alpha"));
}

// The content is 2000 pixels each way in a box of 200, and both bars start at 500. That leaves
// room on either side, so the steps tested are not cut off at an end.
class ScrollBox : public HostWindow
{
protected:
    ScrollBox()
    {
        auto *content = new QLabel;
        content->setFixedSize(2000, 2000);
        m_box.setWidget(content);
        m_box.setGeometry(0, 0, 200, 200);
        m_box.verticalScrollBar()->setValue(500);
        m_box.horizontalScrollBar()->setValue(500);
    }

    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The pixel delta is left empty, so the box has just the angle to go by.
        QWheelEvent event(QPointF(50, 50), m_box.mapToGlobal(QPointF(50, 50)), QPoint(), angle, buttons, modifiers,
                          Qt::NoScrollPhase, false);
        // Sent to the viewport, where wheel events arrive, and handled before sendEvent returns,
        // so the bars can be read at once.
        QCoreApplication::sendEvent(m_box.viewport(), &event);
    }

    TZEMUScrollBox m_box{&m_window};
};

// One angle unit moves one pixel against its sign: 500 - 120 = 380 and 500 + 240 = 740. Control,
// Shift or Alt stops the vertical step; a held left button or Control stops the horizontal one.
TEST_F(ScrollBox, WheelScrollsByPixels)
{
    const struct
    {
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        int vertical, horizontal;
    } cases[] = {
        {{0, 120}, Qt::NoModifier, Qt::NoButton, 380, 500},
        {{0, -240}, Qt::NoModifier, Qt::NoButton, 740, 500},
        {{0, 120}, Qt::ControlModifier, Qt::NoButton, 500, 500},
        {{0, 120}, Qt::ShiftModifier, Qt::NoButton, 500, 500},
        {{0, 120}, Qt::AltModifier, Qt::NoButton, 500, 500},
        {{-120, 0}, Qt::NoModifier, Qt::NoButton, 500, 620},
        {{-120, 0}, Qt::NoModifier, Qt::LeftButton, 500, 500},
        {{120, 0}, Qt::ControlModifier, Qt::NoButton, 500, 500},
    };
    for (const auto &c : cases) {
        m_box.verticalScrollBar()->setValue(500);
        m_box.horizontalScrollBar()->setValue(500);
        wheel(c.angle, c.modifiers, c.buttons);
        EXPECT_EQ(m_box.verticalScrollBar()->value(), c.vertical) << c.angle.x() << "," << c.angle.y();
        EXPECT_EQ(m_box.horizontalScrollBar()->value(), c.horizontal) << c.angle.x() << "," << c.angle.y();
    }
}

TEST(EditorFont, SubstituteThenFamilyThenSystemFixedFont)
{
    EXPECT_EQ(EditorFont(QStringLiteral("Courier New"), 8).family(), QLatin1String("DejaVu Sans Mono"));
    // Sized in points, the unit the editor reads.
    EXPECT_EQ(EditorFont(QStringLiteral("Courier New"), 8).pointSize(), 8);
    // A face that is not installed draws as the system's fixed-pitch face, named
    // as the font database names it, so that a font list can show it.
    EXPECT_EQ(EditorFont(QStringLiteral("No Such Face"), 10).family(), SystemFixedFontFamily());
    EXPECT_EQ(EditorFontFamily(QStringLiteral("No Such Face")), SystemFixedFontFamily());
    EXPECT_TRUE(QFontDatabase::families().contains(SystemFixedFontFamily()));
    const QFontMetrics metrics{QFont(SystemFixedFontFamily())};
    // The narrowest and the widest letter having the same advance shows that the face is
    // fixed-pitch.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
    // The name is matched without regard to case, and the result is spelled as the font database
    // spells it.
    EXPECT_EQ(EditorFontFamily(QStringLiteral("dejavu sans mono")), QLatin1String("DejaVu Sans Mono"));
    EXPECT_EQ(EditorFont(QStringLiteral("No Such Face"), 10).pointSize(), 10);
}

// A plain value holds blue, green and red from high to low, so 0x123456 becomes red 0x56, green
// 0x34, blue 0x12. With 0xFF in the top byte it is looked up instead of split: 0xFF000005 is
// white, not a red of 5, and 0xFF0000FF gives black.
TEST(ControlColoursAndFonts, OneConversion)
{
    const std::pair<TColor, QColor> colours[] = {
        {0x0000FF, QColor(255, 0, 0)},          {0x123456, QColor(0x56, 0x34, 0x12)},
        {0xFF00000F, QColor(0xF0, 0xF0, 0xF0)}, {0xFF000008, QColor(0, 0, 0)},
        {0xFF000005, QColor(255, 255, 255)},    {0xFF0000FF, QColor(0, 0, 0)},
    };
    for (const auto &[value, colour] : colours)
        EXPECT_EQ(TColorToQColor(value), colour) << value;
    for (const char *name : {"Tahoma", "MS Sans Serif"})
        EXPECT_EQ(VclFont(QLatin1String(name), 8).family(), QLatin1String("DejaVu Sans")) << name;
    EXPECT_EQ(VclFont(QStringLiteral("Tahoma"), 8).pixelSize(), 11);
    EXPECT_TRUE(VclFont(QStringLiteral("Tahoma"), 8, true).bold());
}

class EditorSettings : public ::testing::Test
{
protected:
    EditorSettings() { CreateQvarSettings(); }
    ~EditorSettings() override { DestroyQvarSettings(); }

    // Members are built before the constructor's body and destroyed after the destructor's body,
    // so the temporary registry is in place for the whole life of the settings.
    shelltest::TemporaryRegistry m_registry;
    TZEMUSynEdit m_editor;
};

TEST_F(EditorSettings, AppliesTheSettings)
{
    TQvarSettings &s = QvarSettings();
    s.setEditorEdgeColumn(72);
    s.setEditorDefaultFontSize(10);
    // Must be off here, otherwise the tab size would come from the Oracle installation and not
    // from the 6 set next.
    s.SetEditorSetting(QStringLiteral("UseOracleTabbing"), false);
    s.setEditorTabSize(6);
    s.SetEditorSetting(QStringLiteral("AutoIndent"), false);
    s.SetEditorSetting(QStringLiteral("ScrollPastEOF"), true);
    // The editor has no highlighter yet, so this mode has to create one, which is checked further
    // down.
    ApplyEditorSettings(m_editor, hlmSQL);
    EXPECT_EQ(m_editor.edgeColumn(), 72);
    EXPECT_EQ(m_editor.edgeColor(), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(m_editor.tabWidth(), 6);
    EXPECT_FALSE(m_editor.autoIndent());
    EXPECT_FALSE(m_editor.Options().contains(QStringLiteral("AutoIndent")));
    EXPECT_TRUE(m_editor.Options().contains(QStringLiteral("ScrollPastEOF")));
    // GroupUndo and ScrollByOneLess are not set by this test; they show that options left alone
    // keep their defaults.
    EXPECT_TRUE(m_editor.Options().contains(QStringLiteral("GroupUndo")));
    EXPECT_TRUE(m_editor.Options().contains(QStringLiteral("ScrollByOneLess")));
    EXPECT_TRUE(m_editor.HideSelection());
    EXPECT_EQ(m_editor.ActiveLineColor(), QColor(0xFA, 0xFA, 0xDE));
    // The editor and its highlighter take the size in points, which they read.
    EXPECT_EQ(m_editor.font().pointSize(), 10);
    // The default font is the system's fixed-pitch face, and the editor draws it.
    EXPECT_EQ(s.EditorDefaultFont(), SystemFixedFontFamily());
    EXPECT_EQ(m_editor.font().family(), EditorFontFamily(s.EditorDefaultFont()));

    auto *sql = qobject_cast<TOracleSqlLexer *>(m_editor.lexer());
    // The cast gives null for a missing highlighter or one of another type, and the checks below
    // use the pointer.
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->font(QsciLexerSQL::Default).pointSize(), 10);
    EXPECT_EQ(sql->color(QsciLexerSQL::Keyword), QColor(0, 0, 255));
    EXPECT_TRUE(sql->font(QsciLexerSQL::Keyword).bold());
    EXPECT_EQ(sql->color(TOracleSqlLexer::PLSQLKeywordStyle), QColor(0, 0, 255));
    EXPECT_EQ(sql->color(QsciLexerSQL::CommentLine), QColor(0, 128, 0));
    EXPECT_TRUE(sql->font(QsciLexerSQL::CommentLine).italic());
    EXPECT_EQ(sql->color(TOracleSqlLexer::DatatypeStyle), QColor(128, 128, 0));
    EXPECT_EQ(sql->color(QsciLexerSQL::SingleQuotedString), QColor(128, 0, 0));
}

TEST_F(EditorSettings, OracleTabbingFollowsTheInstallation)
{
    // Set before the settings are applied. UseOracleTabbing is left at its default here, and the
    // variable's 3 wins over the editor's own 8.
    testsupport::ScopedEnvironmentVariable tabs("DE_PREFS_TABSIZE", QStringLiteral("3"));
    QvarSettings().setEditorTabSize(8);
    ApplyEditorSettings(m_editor, hlmNone);
    EXPECT_EQ(m_editor.tabWidth(), 3);
    EXPECT_EQ(m_editor.lexer(), nullptr);
}

TEST_F(EditorSettings, KeepsAHighlighterAndRecoloursIt)
{
    auto *own = new TOracleSqlLexer(&m_editor);
    m_editor.setLexer(own);
    QvarSettings().setEditorHighlighterKeywordsColor(0x0000FF);
    // hlmNone creates no highlighter, but it does not take away one that is already there, and the
    // colours still go to it.
    ApplyEditorSettings(m_editor, hlmNone);
    EXPECT_EQ(m_editor.lexer(), own);
    // The setting has red in its low byte, so 0x0000FF is red, not blue.
    EXPECT_EQ(own->color(QsciLexerSQL::Keyword), QColor(255, 0, 0));
}

TEST_F(EditorSettings, UnknownModeRaisesBeforeAnyColour)
{
    controlstest::expectRaises<QuelvarException>([this] { ApplyEditorSettings(m_editor, THighlightMode(7)); },
                                                 QStringLiteral("Unhandled highlighter mode!"));
    EXPECT_EQ(m_editor.lexer(), nullptr);
    // The colour that a successful call sets is absent, so the mode is checked before the editor
    // is touched.
    EXPECT_NE(m_editor.ActiveLineColor(), QColor(0xFA, 0xFA, 0xDE));
    // The script highlighter comes from its factory; none is set here.
    ApplyEditorSettings(m_editor, hlmP2S);
    EXPECT_EQ(m_editor.lexer(), nullptr);
}
