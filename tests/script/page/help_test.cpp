// The shipped help: every help context the program asks for has a page of its
// own, the pages' links lead somewhere, the generated script reference lists
// every registered element, and F1 on a script word opens its entry.
#include "scriptpage_test_support.h"

#include "core/system/applicationbasedir.h"
#include "script/page/builtinstree.h"
#include "script/page/scriptreference.h"
#include "script/runtime/scriptfunctionsunit.h"
#include "script/workbench/editorroutines.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/helptopics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

using namespace scriptpagetest;

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether the page of a topic "page#anchor" exists and holds the anchor.
bool topicExists(const QString &folder, const QString &topic)
{
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString page = QDir::cleanPath(folder + (hash < 0 ? topic : topic.left(hash)));
    const QString text = readText(page);
    if (text.isEmpty())
        return false;
    return hash < 0 || text.contains(QStringLiteral("id=\"%1\"").arg(topic.mid(hash + 1)));
}

// The local links of an HTML page.
QStringList localLinks(const QString &html)
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    QStringList links;
    for (const QRegularExpressionMatch &m : href.globalMatch(html)) {
        const QString link = m.captured(1);
        if (!link.contains(QLatin1Char(':')))
            links << link;
    }
    return links;
}

TEST(HelpTopics, EveryHelpContextOpensAPageOfItsOwn)
{
    const QString folder = HelpFolder();
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("index.htm")).isFile()) << folder.toStdString();
    EXPECT_EQ(HelpTopicOfContext(helpcontext::Contents), QStringLiteral("index.htm"));
    EXPECT_EQ(HelpTopicOfContext(99999), QStringLiteral("index.htm"));
    QSet<QString> pages;
    for (int context : helpcontext::All) {
        SCOPED_TRACE(context);
        const QString topic = HelpTopicOfContext(context);
        EXPECT_NE(topic, QStringLiteral("index.htm"));
        EXPECT_TRUE(topicExists(folder, topic)) << topic.toStdString();
        pages.insert(topic);
    }
    // The contents lead to every context's page.
    const QStringList contents = localLinks(readText(folder + QStringLiteral("index.htm")));
    for (const QString &page : pages)
        EXPECT_TRUE(contents.contains(page)) << page.toStdString();
    const QUrl url = HelpTopicUrl(QStringLiteral("reference/classes.htm#c-TStringList"));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.fragment(), QStringLiteral("c-TStringList"));
}

TEST(HelpTopics, NoHelpPageLinksToAPageThatIsMissing)
{
    const QString folder = HelpFolder();
    int pages = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files)) {
        ++pages;
        for (const QString &link : localLinks(readText(folder + name))) {
            // "#anchor" is a place on the page itself.
            const QString topic = link.startsWith(QLatin1Char('#')) ? name + link : link;
            EXPECT_TRUE(topicExists(folder, topic)) << name.toStdString() << " -> " << link.toStdString();
        }
    }
    EXPECT_GT(pages, 15);
}

// Each page's help says what the page does with one worked example, and its
// keys table names keys as the program writes them ("Ctrl+Shift+S", "F9"),
// so a misspelt or invented key name shows up here. The script reference and
// the language page are written from the libraries and have neither.
TEST(HelpTopics, EveryPageHelpHasAnExampleAndWellFormedKeys)
{
    const QString folder = HelpFolder();
    static const QRegularExpression kbd(QStringLiteral("<kbd>([^<]*)</kbd>"));
    QSet<QString> seen;
    int withKeys = 0;
    for (int context : helpcontext::All) {
        const QString page = HelpTopicOfContext(context).section(QLatin1Char('#'), 0, 0);
        if (page.startsWith(QLatin1String("reference/")) || page == QLatin1String("scriptlanguage.htm")
            || seen.contains(page))
            continue;
        seen.insert(page);
        SCOPED_TRACE(page.toStdString());
        const QString html = readText(folder + page);
        EXPECT_TRUE(html.contains(QLatin1String("<h2>Example</h2>")));
        const qsizetype keys = html.indexOf(QLatin1String("<h2>Keys</h2>"));
        if (keys < 0)
            continue;
        ++withKeys;
        for (const QRegularExpressionMatch &m : kbd.globalMatch(html, keys)) {
            const QString name = m.captured(1);
            const QKeySequence key(name, QKeySequence::PortableText);
            EXPECT_EQ(key.count(), 1) << name.toStdString();
            EXPECT_EQ(key.toString(QKeySequence::PortableText).toStdString(), name.toStdString());
        }
    }
    EXPECT_GT(withKeys, 5);
}

TEST(HelpTopics, ScriptWordsOpenTheirReferenceEntry)
{
    const struct
    {
        const char *word;
        const char *page; // the topic's page, "" when any entry of the reference will do
    } cases[] = {
        {"LOGADD", ""},
        {"tstringlist", "reference/classes.htm"},
        {"begin", "scriptlanguage.htm"},
        {"NoSuchWordAnywhere", "reference/index.htm"},
        {"", "reference/index.htm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const QString topic = HelpTopicOfKeyword(QLatin1String(c.word));
        EXPECT_TRUE(topicExists(HelpFolder(), topic)) << topic.toStdString();
        if (*c.page)
            EXPECT_EQ(QDir::cleanPath(topic.section(QLatin1Char('#'), 0, 0)), QLatin1String(c.page));
        else
            EXPECT_TRUE(topic.startsWith(QLatin1String("reference/library"))) << topic.toStdString();
    }
}

// The reference is written from the libraries' registrations: every element
// a script can use has an entry, found by its name in upper case, and every
// routine, class and member it lists says what it does.
TEST_F(ScriptPageTest, TheReferenceListsEveryRegisteredElement)
{
    testsupport::TempDir dir;
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    const QStringList names = WriteScriptReference(unit, dir.path());
    QHash<QString, QString> keywords;
    for (const QString &line : readText(dir.file(QStringLiteral("keywords.txt"))).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keywords.insert(line.left(eq), line.mid(eq + 1));
    }
    QStringList expected;
    for (const script::HostFunction &f : unit.functions())
        expected << BuiltinMainName(f.name);
    for (const script::HostClass &c : unit.classes())
        expected << c.name;
    for (const script::HostEnumeration &e : unit.enumerations()) {
        expected << e.name;
        for (const script::HostEnumElement &element : e.elements)
            expected << element.name;
    }
    for (const script::HostConstant &c : unit.constants())
        expected << BuiltinMainName(c.name);
    ASSERT_GT(expected.size(), 100);
    int missing = 0;
    for (const QString &name : expected) {
        const QString topic = keywords.value(name.toUpper());
        if (topic.isEmpty() || !topicExists(dir.path() + QLatin1Char('/'), topic)) {
            ADD_FAILURE() << "no entry for " << name.toStdString();
            if (++missing > 10)
                break;
        }
    }
    // Class members have rows of their own, as "Class.Member".
    EXPECT_TRUE(names.contains(QStringLiteral("TStringList.Add")));

    // The descriptions: every routine, class, method and constructor a script
    // can call, property and enumeration; each stands escaped on the pages.
    QString pages;
    for (const QString &page : QDir(dir.path()).entryList({QStringLiteral("*.htm")}, QDir::Files))
        pages += readText(dir.file(page));
    QStringList undescribed;
    int shown = 0;
    const auto check = [&](const QString &name, const QString &description) {
        if (description.trimmed().isEmpty()) {
            undescribed << name;
            return;
        }
        if (pages.contains(description.toHtmlEscaped()))
            ++shown;
        else
            ADD_FAILURE() << "the reference does not show the description of " << name.toStdString();
    };
    for (const script::HostFunction &f : unit.functions())
        check(BuiltinMainName(f.name), f.description);
    for (const script::HostClass &c : unit.classes()) {
        check(c.name, c.description);
        for (const script::HostMethod &m : c.methods) {
            const bool callable = m.visibility == script::Visibility::Public
                                  || m.visibility == script::Visibility::Published;
            if (callable && m.kind != script::MethodKind::Destructor)
                check(c.name + QLatin1Char('.') + m.name, m.description);
        }
        for (const script::HostProperty &p : c.properties)
            check(c.name + QLatin1Char('.') + p.name, p.description);
    }
    for (const script::HostEnumeration &e : unit.enumerations())
        check(e.name, e.description);
    EXPECT_TRUE(undescribed.isEmpty()) << undescribed.size() << " without a description: "
                                       << undescribed.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(shown, 100);
}

TEST_F(ScriptPageTest, F1OnAWordOpensItsReferenceEntry)
{
    QList<QUrl> opened;
    SetFrameUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    page();
    m_window->show();
    mainEditor()->SetText(QStringLiteral("LogAdd('x');\nvar sl: TStringList;"));
    setEditorCaret(*mainEditor()->Editor(), EditorPos{3, 1});
    mainEditor()->Editor()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return mainEditor()->Editor()->hasFocus(); }));
    page()->Help();
    setEditorCaret(*mainEditor()->Editor(), EditorPos{12, 2});
    page()->Help();
    SetFrameUrlOpener({});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].path().contains(QStringLiteral("/Help/reference/library"))) << opened[0].toString().toStdString();
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("f-LogAdd"));
    EXPECT_TRUE(opened[1].path().endsWith(QStringLiteral("/Help/reference/classes.htm")));
    EXPECT_EQ(opened[1].fragment(), QStringLiteral("c-TStringList"));
}

} // namespace
