// The keyboard on a page: the first focus control takes the keys when the page
// is shown, and Return in a single-line entry box clicks the default button.

#include "pages_test_support.h"

#include "shell/controls/vistabutton.h"
#include "shell/pages/pagetestfrontend.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace pagestest;

namespace {

// A parameter page: a name box first, a multi-line box, a spin box, an
// editable and a fixed list, and a start button that counts its clicks.
class EntryPage : public TApplicationFrame
{
    Q_OBJECT
public:
    // The widgets go into the layout in the order of the list below, with the name box at the top
    // and the button last. withDefault leaves the start button in place but not registered as the
    // default, so a test can press Return on a page that has a button and no default.
    explicit EntryPage(TApplicationModule *owner, bool withDefault) : TApplicationFrame(owner)
    {
        auto *layout = new QVBoxLayout(ClientWidget());
        name = new QLineEdit(ClientWidget());
        lines = new QPlainTextEdit(ClientWidget());
        number = new QSpinBox(ClientWidget());
        editableList = new QComboBox(ClientWidget());
        editableList->setEditable(true);
        fixedList = new QComboBox(ClientWidget());
        fixedList->addItems({QStringLiteral("one"), QStringLiteral("two")});
        start = new TVistaButton(ClientWidget());
        start->setCaption(QStringLiteral("Start"));
        start->resize(180, 45);
        for (QWidget *w : std::initializer_list<QWidget *>{name, lines, number, editableList, fixedList, start})
            layout->addWidget(w);
        connect(start, &TVistaButton::OnClick, this, [this] { ++starts; });
        // The search runs after the entries exist as children of the client widget; run any
        // earlier, it would have nothing to find. The first test expects the name box as its
        // result.
        setFirstFocusControl(FirstEntryIn(ClientWidget()));
        if (withDefault)
            setDefaultButton(start);
    }

    QLineEdit *name = nullptr;
    QPlainTextEdit *lines = nullptr;
    QSpinBox *number = nullptr;
    QComboBox *editableList = nullptr;
    QComboBox *fixedList = nullptr;
    TVistaButton *start = nullptr;
    int starts = 0;
};

// Holds a manager, the front end window that shows its pages and one module to own them. The
// manager is declared before the window, so it is built first and destroyed last.
class PageKeyboard : public ::testing::Test
{
protected:
    PageKeyboard()
    {
        module = TApplicationModule::create<PagesModule>(&manager);
        // Keeps the module pointer usable when a test leaves the module without open frames.
        module->setDestroyWhenLastFrameClosed(false);
        window.resize(600, 500);
        window.show();
    }
    // Runs while the members still exist, so events still queued for pages are handled before the
    // window and the manager go.
    ~PageKeyboard() override { processPending(); }

    EntryPage *showPage(bool withDefault = true)
    {
        auto *page = TApplicationFrame::create<EntryPage>(module, withDefault);
        page->Show();
        return page;
    }
    // Returns false if the window does not become active in time. Key tests assert on it first,
    // because without an active window focusWidget() gives null and the keys would have no target.
    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    static QWidget *focused() { return QApplication::focusWidget(); }

    TApplicationManager manager;
    TPageTestFrontEnd window{&manager};
    PagesModule *module = nullptr;
};

} // namespace

TEST_F(PageKeyboard, ShownPageGivesItsFirstEntryTheKeys)
{
    ASSERT_TRUE(activate());
    EntryPage *page = showPage();
    EXPECT_EQ(page->FirstFocusControl(), page->name);
    ASSERT_EQ(focused(), page->name);
    QTest::keyClicks(focused(), QStringLiteral("orders"));
    EXPECT_EQ(page->name->text(), QStringLiteral("orders"));

    // Each page shown has its own first entry focused; back on the first page,
    // the focus returns to the control it last had there.
    page->number->setFocus();
    // Sets the remembered control by hand, so that showing the page again has a value other than
    // the first entry to restore.
    page->LastFocusControl = page->number;
    EntryPage *other = showPage();
    EXPECT_EQ(focused(), other->name);
    page->Show();
    EXPECT_EQ(focused(), page->number);
}

TEST_F(PageKeyboard, ReturnInASingleLineEntryClicksTheDefaultButton)
{
    struct Case
    {
        const char *name;
        // Picks the box from a page passed in later, which lets the table be built before the page
        // exists.
        std::function<QWidget *(EntryPage *)> box;
        Qt::KeyboardModifiers modifiers;
        int starts;
    };
    // The last number is the count of clicks expected from one key press. A plain Return or keypad
    // Enter in a single-line box gives 1; Ctrl with Return, the multi-line box and the list that
    // cannot be edited give 0.
    const Case cases[] = {
        {"line edit", [](EntryPage *p) -> QWidget * { return p->name; }, Qt::NoModifier, 1},
        {"keypad enter", [](EntryPage *p) -> QWidget * { return p->name; }, Qt::KeypadModifier, 1},
        {"spin box", [](EntryPage *p) -> QWidget * { return p->number; }, Qt::NoModifier, 1},
        {"editable list", [](EntryPage *p) -> QWidget * { return p->editableList; }, Qt::NoModifier, 1},
        {"with Ctrl", [](EntryPage *p) -> QWidget * { return p->name; }, Qt::ControlModifier, 0},
        {"multi-line box", [](EntryPage *p) -> QWidget * { return p->lines; }, Qt::NoModifier, 0},
        {"fixed list", [](EntryPage *p) -> QWidget * { return p->fixedList; }, Qt::NoModifier, 0},
    };
    ASSERT_TRUE(activate());
    EntryPage *page = showPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page is shared by all rows, so the count starts again at 0; otherwise the second row
        // would see 2 clicks where it expects 1.
        page->starts = 0;
        QWidget *box = c.box(page);
        box->setFocus();
        // Stops the test if the box did not take the focus, since the key would then go to another
        // widget and the count would say nothing about this row.
        ASSERT_EQ(focused(), box);
        // Qt has separate codes for the two keys: the row with KeypadModifier sends Key_Enter, the
        // others send Key_Return.
        const Qt::Key key = c.modifiers & Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        QTest::keyClick(focused(), key, c.modifiers);
        EXPECT_EQ(page->starts, c.starts);
    }
    // The multi-line box took Return as a line break.
    page->lines->clear();
    // Starts from an empty box, because the table's multi-line row already sent a Return here.
    // Typing a, Return and b must then give exactly two lines.
    page->lines->setFocus();
    QTest::keyClicks(focused(), QStringLiteral("a"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("b"));
    EXPECT_EQ(page->lines->toPlainText(), QStringLiteral("a\nb"));

    // A disabled default button is not clicked.
    page->starts = 0;
    page->start->setEnabled(false);
    page->name->setFocus();
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(page->starts, 0);
}

TEST_F(PageKeyboard, ReturnWithoutADefaultButtonDoesNothing)
{
    ASSERT_TRUE(activate());
    EntryPage *page = showPage(false);
    ASSERT_EQ(focused(), page->name);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(page->starts, 0);
    // Without setDefaultButton the button does not report itself as the default, although it is
    // the page's sole button.
    EXPECT_FALSE(page->start->Default());
}

TEST_F(PageKeyboard, DefaultButtonIsFramedWhileIdle)
{
    EntryPage *page = showPage(false);
    TVistaButton *button = page->start;
    button->setFlat(true);
    // The first picture is of a flat button that is not the default. Making it the default has to
    // change the picture while the button stays flat, with no mouse or focus involved.
    const QImage plain = button->ButtonImage();
    page->setDefaultButton(button);
    EXPECT_TRUE(button->Default());
    const QImage framed = button->ButtonImage();
    EXPECT_NE(plain, framed);
    // Framed like a button that is not flat.
    button->setFlat(false);
    button->setDefault(false);
    // Swaps the two properties: neither flat nor default must give the same picture as flat and
    // default, pixel for pixel.
    EXPECT_EQ(button->ButtonImage(), framed);
    // Another default button takes the place of the first.
    button->setFlat(true);
    button->setDefault(true);
    auto *second = new TVistaButton(page->ClientWidget());
    // The page keeps one default at a time, so naming the second button must also clear the mark
    // on the first, not just set its own.
    page->setDefaultButton(second);
    EXPECT_FALSE(button->Default());
    EXPECT_TRUE(second->Default());
}

#include "pagekeyboard_test.moc"
