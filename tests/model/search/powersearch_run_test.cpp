// Power-search runs over text files (read by the search's own text loader) and over
// module trees built in the test: hits, hit lines and markers, pruning, the quick
// scan, replace mode with its saving rules, item states and notifications.

#include "../tree/fakemodulehost.h"
#include "../../core/system/unprivileged_run.h"
#include "powersearch_test_support.h"
#include "core/plsql/highlightmarkers.h"
#include "core/system/filelists.h"
#include "core/tasks/digests.h"
#include "core/tasks/tasklist.h"
#include "model/search/powersearch.h"
#include "model/search/powersearchmodule.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace searchtest {

using powersearch::LoadStatus;
using powersearch::VersionCompatibility;
using treetest::FakeModuleHost;

// The lines of a value with hits as "number: text" with hits as <<* *>>.
QStringList shownLines(const TOracleModuleProperty *prop)
{
    // Lines() is empty when the value is shown as a whole and not by hit lines, so a one-line text
    // gives an empty list here. The numbers are zero-based: the first line of a file shows as "0:
    // ...".
    QStringList lines;
    for (const auto &line : prop->Lines())
        lines << QString::number(line->Line()) + QStringLiteral(": ") + HighlightMarkersToPlainText(line->TextHL());
    return lines;
}

// A text file's tree is a root with its text as the first property. The result is null when the
// file was passed over without a loader, when the load gave no tree and when the root has no
// properties, so callers check it with ASSERT_NE before they use it.
const TOracleModuleProperty *contentOf(const TOraclePowerSearchModule *item)
{
    // A file the byte scan rules out keeps a null loader, so the loader itself has to be checked
    // before its tree is asked for.
    const TOracleModuleFile *root = item->ModuleLoader() ? item->ModuleLoader()->ModuleObject() : nullptr;
    return root && !root->Properties().empty() ? root->Properties().front().get() : nullptr;
}

QString numberedLines(int count, int hitLine, const QString &hitText)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += (i == hitLine ? hitText : QStringLiteral("line %1").arg(i)) + QLatin1Char('\n');
    return text;
}

// Gives each test a folder of its own and an engine with default settings. Tests set the public
// fields they need and then call run(); several tests call it repeatedly on the same engine, and
// each call replaces the file list.
class TextSearch : public ::testing::Test
{
protected:
    // Returns the full path of the written file, which is what the engine takes. The text goes out
    // as UTF-8 without a mark; tests that need other encodings write bytes through dir directly.
    QString write(const QString &name, const QString &text) { return dir.write(name, text.toUtf8()); }

    // The engine takes its files as one string with a path on each line. Run() works in the
    // calling thread, so the items hold their final state when this returns.
    void run(const QStringList &files)
    {
        engine.SetFilesToProcess(files.join(QLatin1Char('\n')));
        engine.Run();
    }

    // Declared before the engine and so destroyed after it: the folder is still there while the
    // engine and its loaders go.
    testsupport::TempDir dir;
    TOraclePowerSearch engine;
};

// Run as an ordinary user (root reads any folder): a folder the file list
// could not look into is a row of the run, an error with the reason, and the
// other files are searched.
TEST_F(TextSearch, AFolderThatCannotBeListedIsAnErrorRowWithItsReason)
{
    // Two files, one beside and one inside the folder that gets closed. The inner one holds the
    // word too, so a folder that was read after all would show up as a different second row.
    const QString found = write(QStringLiteral("a.sql"), QStringLiteral("a needle\n"));
    write(QStringLiteral("closed/b.sql"), QStringLiteral("another needle\n"));
    const QString closed = dir.file(QStringLiteral("closed"));
    // The callback runs with fewer rights than the test may have, so the top folder is opened for
    // other users. Otherwise the listing could already fail there and not at the closed folder
    // below it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    // The findings come back as one number with a bit for each check, and the expectation is made
    // on that number outside the callback. A result of 10, for example, means that bits 2 and 8
    // were set: the file's row and the folder's reason were both wrong.
    const int result = unprivilegedrun::runWithoutPrivileges([&] {
        engine.SearchText = QStringLiteral("needle");
        // With no workers the byte scan is done by the run's own thread, which is the one inside
        // this callback.
        engine.setScanThreads(0);
        // The list is made inside the callback as well, because it is the listing that has to meet
        // the closed folder. Such a folder comes back as a path ending in "/", and that is how its
        // row is recognised below.
        run(GetFileList(dir.path(), QStringLiteral("*.sql"), true));
        const auto &items = engine.Modules();
        // Leaves at once when the rows are not the expected two, since the checks below index both
        // of them. The later checks do not depend on each other and are gathered in one value.
        if (items.size() != 2 || items[0]->Filename() != found || items[1]->Filename() != closed + QLatin1Char('/'))
            return 1;
        int wrong = 0;
        wrong |= items[0]->ItemState() == pisSuccess && items[0]->FindHits() == 1 ? 0 : 2;
        wrong |= items[1]->ItemState() == pisError ? 0 : 4;
        wrong |= items[1]->DisplayGrayText()
                         == QStringLiteral("(folder cannot be listed, its files not searched: Permission denied)")
                     ? 0
                     : 8;
        wrong |= items[1]->GetDisplayGrayHits().isEmpty() ? 0 : 16;
        return wrong;
    });
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    // The folder's rights are given back before this line, so that the folder can be emptied and
    // removed whatever the result was.
    EXPECT_EQ(result, 0) << "1: the rows, 2: the file, 4: the folder's state, 8: its reason, 16: no \"(read only)\"";
}

// A file that cannot be read is an error with the system's reason, not a
// "read only" file.
TEST_F(TextSearch, AFileThatCannotBeReadShowsTheReasonNotReadOnly)
{
    const QString closed = write(QStringLiteral("closed.sql"), QStringLiteral("a needle\n"));
    // As in the test before, the way to the file must be open to the less privileged user, so that
    // the file's own rights are what refuses the read.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    const int result = unprivilegedrun::runWithoutPrivileges([&] {
        engine.SearchText = QStringLiteral("needle");
        engine.setScanThreads(0);
        run({closed});
        // front() relies on the engine making a row for the file even though it cannot be read;
        // the error belongs to the row and does not remove it.
        const TOraclePowerSearchModule *item = engine.Modules().front();
        int wrong = item->ItemState() == pisError ? 0 : 1;
        wrong |= item->DisplayGrayText().contains(QStringLiteral("Permission denied")) ? 0 : 2;
        // The bit is set when the words are present, the other way round from the two checks
        // above: a file without read rights is not writable either, and that must not hide the
        // real reason.
        wrong |= item->GetDisplayGrayHits().contains(QStringLiteral("read only")) ? 4 : 0;
        return wrong;
    });
    EXPECT_EQ(result, 0) << "1: the state, 2: the reason, 4: \"(read only)\" shown";
}

TEST_F(TextSearch, HitLinesWithAdjoiningLines)
{
    engine.SearchText = QStringLiteral("needle");
    // The two extensions take different ways through the highlighting, "sql" as program text and
    // "txt" as plain text. Hits, numbers and shown lines have to agree for both.
    for (const char *ext : {"txt", "sql"}) {
        const QString file = write(QStringLiteral("hits.") + QLatin1String(ext),
                                   numberedLines(30, 10, QStringLiteral("a needle here")));
        run({file});
        const TOraclePowerSearchModule *item = engine.Modules().front();
        EXPECT_EQ(item->ItemState(), pisSuccess) << ext;
        EXPECT_EQ(item->FindHits(), 1) << ext;
        EXPECT_EQ(item->GetDisplayGrayHits(), QStringLiteral("(1 hit)"));
        // An ASSERT, since shownLines() on the next line would use the pointer; a failure ends the
        // test at this point.
        ASSERT_NE(contentOf(item), nullptr) << ext;
        EXPECT_EQ(shownLines(contentOf(item)), QStringList({"8: line 8", "9: line 9", "10: a <<*needle*>> here",
                                                            "11: line 11", "12: line 12"}))
            << ext;
    }
}

// Every hit of a text with many hits on a line is marked once, each in its own place,
// hits that touch included, in program text and in plain text, on one line and on many.
TEST_F(TextSearch, ManyHitsOnALineAreEachMarkedOnce)
{
    // Each of the 3000 pieces holds "ab" three times, once before a digit and twice touching, as
    // in "x := ab4 + abab;". That makes 9000 hits on a single line.
    QString dense;
    for (int i = 0; i < 3000; ++i)
        dense += QStringLiteral("x := ab%1 + abab;").arg(i % 10);
    // The expected text is made by plain replacement, independent of the engine's positions. A hit
    // marked twice, left out or shifted by the marks set before it would make the two texts
    // differ.
    const QString denseMarked = QString(dense).replace(QStringLiteral("ab"), QStringLiteral("<<*ab*>>"));
    struct Case
    {
        // The extension decides whether the text is highlighted as program text or taken as plain
        // text; the same dense line is tried as both.
        const char *file;
        QString text;
        QStringList shown; // the lines shown, or one marked value when empty
        QString value;
    };
    // Texts of one line are checked through the marked value, texts of several lines through their
    // shown lines. In "lines.sql" the middle line has no hit and is still shown because it adjoins
    // both others; its final line break adds no fourth line.
    const Case cases[] = {
        {"one.sql", dense, {}, denseMarked},
        {"one.txt", dense, {}, denseMarked},
        {"touching.sql", QStringLiteral("abababab -- abab"), {}, QStringLiteral("<<*ab*>><<*ab*>><<*ab*>><<*ab*>> -- <<*ab*>><<*ab*>>")},
        {"lines.sql", dense + QLatin1Char('\n') + QStringLiteral("none\n") + dense + QLatin1Char('\n'),
         {QStringLiteral("0: ") + denseMarked, QStringLiteral("1: none"), QStringLiteral("2: ") + denseMarked}, {}},
        {"lines.txt", dense + QLatin1Char('\n') + dense,
         {QStringLiteral("0: ") + denseMarked, QStringLiteral("1: ") + denseMarked}, {}},
    };
    engine.SearchText = QStringLiteral("ab");
    for (const Case &c : cases) {
        run({write(QLatin1String(c.file), c.text)});
        const TOraclePowerSearchModule *item = engine.Modules().front();
        // QString::count also counts overlapping matches, but "ab" cannot overlap itself, so it
        // gives the number of separate hits: 9000 for the dense line and 6 for the touching one.
        EXPECT_EQ(item->FindHits(), c.text.count(QStringLiteral("ab"))) << c.file;
        const TOracleModuleProperty *content = contentOf(item);
        ASSERT_NE(content, nullptr) << c.file;
        if (c.shown.isEmpty())
            EXPECT_EQ(HighlightMarkersToPlainText(content->DisplayValueHL()), c.value) << c.file;
        else
            EXPECT_EQ(shownLines(content), c.shown) << c.file;
    }
}

// A run whose result is only reported keeps a text file's hit lines but not its
// whole text; a save or an edit reads the text again first.
TEST_F(TextSearch, AReportedRunKeepsTheHitLinesAndReadsTheTextAgainWhenNeeded)
{
    const QString text = numberedLines(30, 10, QStringLiteral("a needle here"));
    const QString file = write(QStringLiteral("hits.sql"), text);
    engine.SearchText = QStringLiteral("needle");
    run({file});
    // The first run keeps the text, which is the engine's default. Its hit lines are taken as the
    // measure for the runs below that drop it.
    const QStringList kept = shownLines(contentOf(engine.Modules().front()));
    EXPECT_EQ(contentOf(engine.Modules().front())->Value().toString(), text);

    // Applies to the runs that follow. The item of the first run is already done and has to be
    // reset before it is searched under this setting.
    engine.setKeepFileTexts(false);
    for (const bool edit : {false, true}) {
        // Brings the item back to its unsearched state; without this Run() would have no reason to
        // take it up again, and the text loaded by the earlier pass would still be in place.
        engine.Modules().front()->ResetItem();
        engine.Run();
        TOraclePowerSearchModule *item = engine.Modules().front();
        // contentOf() hands out a const pointer and the edit below needs a writable one. It is
        // fetched anew on each pass, as the reset dropped the loader and the tree it belonged to.
        auto *content = const_cast<TOracleModuleProperty *>(contentOf(item));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(shownLines(content), kept);
        // The hit lines outlive the text they were cut from: the value is empty and the loader
        // counts as freed, while Lines() still gives the same lines as a run that kept everything.
        EXPECT_EQ(content->Value().toString(), QString());
        EXPECT_TRUE(content->ModuleLoader()->IsFreed());
        // An edit's text is the one saved, not the file's.
        const QString saved = edit ? QStringLiteral("needle\n") + text : text;
        if (edit)
            content->SetValue(nullptr, saved);
        // Setting a value ends the freed state at once, because the new text is now the one that
        // counts. On the pass without an edit the loader is still freed here, and the save below
        // has to read the file first.
        EXPECT_EQ(content->ModuleLoader()->IsFreed(), !edit);
        const QString copy = dir.file(QStringLiteral("copy.sql"));
        // SaveAs has two sources. On the first pass it loads the source file again and writes its
        // text; on the second it must not do so, or the added "needle" line would be lost from the
        // copy.
        item->ModuleLoader()->SaveAs(copy);
        EXPECT_EQ(testsupport::readAll(copy), saved.toUtf8());
        // After the save the text stays in the tree, so value and loader state match a run that
        // kept its texts.
        EXPECT_EQ(content->Value().toString(), saved);
        EXPECT_FALSE(content->ModuleLoader()->IsFreed());
    }
}

TEST_F(TextSearch, HitLinesInsideALongCommentKeepItsHighlighting)
{
    QString text = numberedLines(30, 10, QStringLiteral("  needle inside"));
    text.replace(QStringLiteral("line 5\n"), QStringLiteral("/* opened here\n"));
    text.replace(QStringLiteral("line 20\n"), QStringLiteral("closed here */\n"));
    engine.SearchText = QStringLiteral("needle");
    run({write(QStringLiteral("comment.sql"), text)});
    const TOracleModuleProperty *content = contentOf(engine.Modules().front());
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->Lines().size(), 5u);
    // The measure is a parser that is given the whole text and so knows where the comment starts.
    TPLSQLParser whole(psPLSQL);
    whole.SetText(text);
    for (const auto &line : content->Lines()) {
        // The hit line is left out, because its text carries hit markers that the parser's own
        // line does not have. It is checked separately after the loop.
        if (line->Line() != 10) {
            // The parser counts lines from one and the shown lines count from zero, hence the
            // added one.
            EXPECT_EQ(line->TextHL(), whole.GetLineHighlighted(line->Line() + 1)) << line->Line();
        }
    }
    EXPECT_TRUE(content->Lines()[2]->TextHL().contains(QChar(HighlightMarker::Comment)));
    EXPECT_TRUE(content->Lines()[2]->TextHL().contains(QChar(HighlightMarker::HitStart)));
}

TEST_F(TextSearch, HitLinesFarApartHighlightAsInTheWholeText)
{
    // Hits in separate runs of lines: one inside a comment opened and closed between
    // runs, one after a "/*" that stands in a string, one spanning a "\r\n" break.
    QString text = numberedLines(70, 5, QStringLiteral("x := needle;"));
    text.replace(QStringLiteral("line 20\n"), QStringLiteral("/* opened here\r\n"));
    text.replace(QStringLiteral("line 30\n"), QStringLiteral("  needle in comment\n"));
    text.replace(QStringLiteral("line 40\n"), QStringLiteral("closed */ y := 'it';\n"));
    text.replace(QStringLiteral("line 45\n"), QStringLiteral("s := '/*';\n"));
    text.replace(QStringLiteral("line 50\n"), QStringLiteral("needle := 2; -- needle\n"));
    // A string literal that runs over a "\r\n" break, with the word split by it. The expression
    // below allows for the break in the middle, so this makes one hit on two lines.
    text.replace(QStringLiteral("line 60\n"), QStringLiteral("z := 'nee\r\n"));
    text.replace(QStringLiteral("line 61\n"), QStringLiteral("dle';\n"));
    engine.SearchMode = psAdvancedSearch;
    engine.SearchText = QStringLiteral("nee(\\r\\n)?dle");
    run({write(QStringLiteral("apart.sql"), text)});
    const TOraclePowerSearchModule *item = engine.Modules().front();
    EXPECT_EQ(item->FindHits(), 5);
    const TOracleModuleProperty *content = contentOf(item);
    ASSERT_NE(content, nullptr);
    TPLSQLParser whole(psPLSQL);
    whole.SetText(text);
    QList<int> lines;
    for (const auto &line : content->Lines()) {
        lines << line->Line();
        QString highlighted = line->TextHL();
        // The whole-text parser knows nothing of the search, so the hit markers are taken out
        // before the comparison. What is left must be the same highlighting, character for
        // character.
        highlighted.remove(QChar(HighlightMarker::HitStart));
        highlighted.remove(QChar(HighlightMarker::HitEnd));
        // Lines are split at "\n", so the parser's line keeps the "\r" before it while a shown
        // line drops it; it is removed here to compare like with like.
        EXPECT_EQ(highlighted, whole.GetLineHighlighted(line->Line() + 1).remove(QLatin1Char('\r')))
            << line->Line();
    }
    // Each hit brings two lines before and after it: 5 gives 3 to 7, 30 gives 28 to 32, 50 gives
    // 48 to 52. The hit on two lines is widened from its first and its last line, so 60 and 61
    // give 58 to 63. Gaps between the groups are not filled.
    EXPECT_EQ(lines, QList<int>({3, 4, 5, 6, 7, 28, 29, 30, 31, 32, 48, 49, 50, 51, 52, 58, 59, 60, 61, 62, 63}));
    const QStringList shown = shownLines(content);
    EXPECT_TRUE(shown.contains(QStringLiteral("30:   <<*needle*>> in comment")));
    EXPECT_TRUE(shown.contains(QStringLiteral("50: <<*needle*>> := 2; -- <<*needle*>>")));
    // A hit over a line break leaves its start marker on the first line and its end marker on the
    // next; neither line is closed or opened artificially.
    EXPECT_TRUE(shown.contains(QStringLiteral("60: z := '<<*nee")));
    EXPECT_TRUE(shown.contains(QStringLiteral("61: dle*>>';")));
}

// A line of program text is what lies between two "\n": a lone CR or a line separator
// inside it is no line break of its own, so its highlighted text is its text, and the
// lines after it keep their hits.
TEST_F(TextSearch, HighlightedLinesSplitWhereTheLinesDo)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList shown;
    };
    const Case cases[] = {
        {"lone CR", QStringLiteral("a := 1;\rb := 2;\nx := needle;\n"),
         {QStringLiteral("0: a := 1;\rb := 2;"), QStringLiteral("1: x := <<*needle*>>;")}},
        {"line separator", QStringLiteral("a := 1;\u2028b := 2;\nx := needle;"),
         {QStringLiteral("0: a := 1;\u2028b := 2;"), QStringLiteral("1: x := <<*needle*>>;")}},
        {"CR before CR LF", QStringLiteral("a := 1;\r\r\nneedle\r\nb := 2;\r\n"),
         {QStringLiteral("0: a := 1;\r"), QStringLiteral("1: <<*needle*>>"), QStringLiteral("2: b := 2;")}},
    };
    engine.SearchText = QStringLiteral("needle");
    for (const Case &c : cases) {
        run({write(QStringLiteral("split.sql"), c.text)});
        const TOracleModuleProperty *content = contentOf(engine.Modules().front());
        ASSERT_NE(content, nullptr) << c.name;
        EXPECT_EQ(shownLines(content), c.shown) << c.name;
        // Besides the expected strings, the two forms of each line are held against each other:
        // without markers the highlighted text has to equal the plain one. A highlighter that
        // broke the line at the lone "\r" would come out shorter here.
        for (const auto &line : content->Lines())
            EXPECT_EQ(HighlightMarkersToPlainText(line->TextHL()).remove(QStringLiteral("<<*")).remove(QStringLiteral("*>>")),
                      line->Text())
                << c.name << line->Line();
    }
}

// The shown lines of texts with hits at their edges, far apart, spanning lines and near
// the end (with and without a final line break), for several numbers of adjoining lines:
// each hit's lines widened by the adjoining ones, within the text, every line's number
// and text as a plain split of the text at "\n" gives them.
TEST_F(TextSearch, ShownLinesAreThoseAroundTheHitsAsASplitOfTheTextGivesThem)
{
    QString longLines;
    for (int i = 0; i < 40; ++i)
        longLines += QStringLiteral("line %1 %2\n").arg(i).arg(QString(i * 7 % 53, u'x'));
    // The short texts put the hit on the first line, on the last with and without a final break,
    // before empty lines, after empty lines and across a "\r\n". The long ones put wide gaps
    // between the hits, so lines have to be counted over stretches that are not shown.
    const QStringList texts = {
        QStringLiteral("needle\nb\nc\nd\ne\nf\ng\nh"),
        QStringLiteral("a\nb\nc\nd\ne\nf\ng\nneedle"),
        QStringLiteral("a\nb\nc\nd\ne\nf\ng\nneedle\n"),
        QStringLiteral("a\nb\nneedle\n\n\n"),
        QStringLiteral("\n\n\nneedle"),
        QStringLiteral("a\r\nnee\r\ndle\r\nb\r\nc\r\nd\r\n"),
        longLines + QStringLiteral("x needle y\n") + longLines + QStringLiteral("needle\n") + longLines,
        longLines + QStringLiteral("needle") + longLines.left(100),
        QStringLiteral("needle needle\nneedle\n") + longLines + QStringLiteral("needle\n"),
    };
    engine.SearchMode = psAdvancedSearch;
    engine.SearchText = QStringLiteral("nee(\\r\\n)?dle");
    // The expected hits come from running the same pattern directly over the text. It is compiled
    // without options, which is enough as the texts hold the word in lower case only.
    const QRegularExpression expression(engine.SearchText);
    // With 0 only the hit lines themselves remain. With 5 the range runs past the start or end of
    // the short texts, so the clamping gets used.
    for (const int adjoining : {0, 1, 2, 5}) {
        engine.AdjoiningLines = adjoining;
        for (const char *ext : {"sql", "txt"}) {
            for (qsizetype t = 0; t < texts.size(); ++t) {
                const QString &text = texts[t];
                // Splitting keeps the empty piece after a final "\n": "a\nb\n" gives three pieces
                // for two lines. That is why the last line's index is the size less two in that
                // case and less one otherwise.
                const QStringList split = text.split(QLatin1Char('\n'));
                // A final line break ends the last line; it starts no further one.
                const int lastLine = int(split.size()) - (text.endsWith(QLatin1Char('\n')) ? 2 : 1);
                // A set, because the ranges of neighbouring hits overlap. Each line is wanted once
                // and in ascending order, however many hits brought it in.
                std::set<int> expected;
                for (auto it = expression.globalMatch(text); it.hasNext();) {
                    const QRegularExpressionMatch match = it.next();
                    // The number of "\n" before a position is the zero-based number of its line.
                    const int first = int(text.left(match.capturedStart()).count(QLatin1Char('\n')));
                    const int last = int(text.left(match.capturedEnd() - 1).count(QLatin1Char('\n')));
                    for (int l = std::max(0, first - adjoining); l <= std::min(lastLine, last + adjoining); ++l)
                        expected.insert(l);
                }
                run({write(QStringLiteral("lines%1.").arg(t) + QLatin1String(ext), text)});
                const TOracleModuleProperty *content = contentOf(engine.Modules().front());
                ASSERT_NE(content, nullptr) << ext << t;
                std::vector<int> numbers;
                for (const auto &line : content->Lines()) {
                    numbers.push_back(line->Line());
                    // The shown number is used as an index into the plain split, so a wrong number
                    // shows as a wrong text too, not only in the list of numbers compared at the
                    // end.
                    QString plain = split[line->Line()];
                    if (plain.endsWith(QLatin1Char('\r')))
                        plain.chop(1);
                    EXPECT_EQ(line->Text(), plain) << ext << t << " " << adjoining << " " << line->Line();
                    EXPECT_EQ(HighlightMarkersToPlainText(line->TextHL())
                                  .remove(QStringLiteral("<<*"))
                                  .remove(QStringLiteral("*>>")),
                              plain)
                        << ext << t << " " << adjoining << " " << line->Line();
                }
                // Compared as sequences: the engine has to give the lines in ascending order and
                // without duplicates, as the set does.
                EXPECT_EQ(numbers, std::vector<int>(expected.begin(), expected.end()))
                    << ext << t << " " << adjoining;
            }
        }
    }
}

TEST_F(TextSearch, WholeWordsCommentsAndCase)
{
    // In this text "emp" stands seven times without regard to case: "emp.", "(emp)", "emp_no",
    // "temp", the comment, "EMP" and the string literal. Each case below takes away one kind more.
    const QString file = write(QStringLiteral("words.sql"),
                               QStringLiteral("select emp.ename, (emp), emp_no, temp -- emp\nfrom EMP where x = 'emp'"));
    struct Case
    {
        bool wholeWords, ignoreComments, ignoreStrings, ignoreCase;
        int hits;
    };
    // From 7 hits, whole words drop "emp_no" and "temp" and leave 5; ignoring comments leaves 4
    // and ignoring strings 3. Respecting case then drops "EMP" and leaves "emp.ename" and "(emp)".
    const Case cases[] = {
        {false, false, false, true, 7}, {true, false, false, true, 5}, {true, true, false, true, 4},
        {true, true, true, true, 3},    {true, true, true, false, 2},
    };
    for (const Case &c : cases) {
        // A new engine for each case, so no setting carries over from the one before. The name
        // hides the fixture's run() inside the loop, so the files are set directly.
        TOraclePowerSearch run;
        run.SearchText = QStringLiteral("emp");
        run.WholeWordsOnly = c.wholeWords;
        run.IgnoreComments = c.ignoreComments;
        run.IgnoreStrings = c.ignoreStrings;
        run.IgnoreCase = c.ignoreCase;
        run.SetFilesToProcess(file);
        run.Run();
        EXPECT_EQ(run.GetFindHits(), c.hits) << c.wholeWords << c.ignoreComments << c.ignoreStrings << c.ignoreCase;
    }

    // The blanked comment keeps every later position exact.
    engine.SearchText = QStringLiteral("emp");
    // Whole words and comments are ignored together, with strings still searched. The hits on the
    // second line come after the comment, so they would be marked in the wrong place if removing
    // it had shortened the text.
    engine.IgnoreComments = true;
    engine.WholeWordsOnly = true;
    run({file});
    EXPECT_EQ(shownLines(contentOf(engine.Modules().front())),
              QStringList({"0: select <<*emp*>>.ename, (<<*emp*>>), emp_no, temp -- emp",
                           "1: from <<*EMP*>> where x = '<<*emp*>>'"}));
}

TEST_F(TextSearch, QuickScanSkipsFilesWithoutTheWordButNotUnicodeOnes)
{
    // This file can be ruled out from its bytes alone, because the word is in it neither in upper
    // nor in lower case.
    const QString without = write(QStringLiteral("without.txt"), QStringLiteral("nothing to see"));
    // The two bytes are the mark of little-endian UTF-16. In that encoding a zero byte follows
    // each letter of the word, so a search for its plain bytes finds nothing and the file has to
    // be loaded to be judged.
    QByteArray utf16("\xFF\xFE");
    const QString text = QStringLiteral("a Needle in UTF-16");
    // utf16() gives the characters in the machine's own byte order, which agrees with the mark on
    // a little-endian machine. The length is given in bytes, two for each QChar.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QString wide = dir.write(QStringLiteral("wide.txt"), utf16);
    const QString bytes = write(QStringLiteral("bytes.txt"), QStringLiteral("x NEEDLE y"));
    engine.SearchText = QStringLiteral("needle");
    run({without, wide, bytes});
    const auto &items = engine.Modules();
    // Being passed over is a normal result: the state is success and the row says "(no hits)", so
    // only the missing loader shows that the file was not loaded.
    EXPECT_EQ(items[0]->ItemState(), pisSuccess);
    EXPECT_EQ(items[0]->ModuleLoader(), nullptr) << "skipped without loading";
    EXPECT_EQ(items[0]->GetDisplayGrayHits(), QStringLiteral("(no hits)"));
    EXPECT_EQ(items[1]->FindHits(), 1);
    EXPECT_EQ(items[2]->FindHits(), 1);
    EXPECT_EQ(engine.GetFindHits(), 2);
}

TEST_F(TextSearch, QuickScanFindsTheWordAtEveryOffsetAndCase)
{
    // The scan takes thirty-two starts at a time and tests a word's two rarest bytes
    // ("d" and "l" of "needle"): the word at each offset around those steps, at the
    // very end, cut short by the end, and near-misses that only look alike. A multi-term search scans for all its
    // words in the same pass.
    struct Case
    {
        int offset;
        const char *word;
        int tail; // bytes after the word
        bool hit;
    };
    // Offset 26 lets the word end exactly with the first thirty-two bytes, 31 starts it on their
    // last byte and 32 on the first byte after them. "nxxdlx" has "d" and "l" just where "needle"
    // has them, so the quick test passes and the full comparison has to turn it down. "needl" with
    // no tail is cut off by the end of the file.
    const Case cases[] = {
        {0, "needle", 0, true},   {1, "NEEDLE", 3, true},  {7, "NeEdLe", 0, true},   {8, "needle", 9, true},
        {9, "neeDLE", 1, true},   {15, "needle", 0, true}, {16, "needle", 16, true}, {26, "needle", 0, true},
        {31, "needle", 20, true}, {32, "NEEDLE", 1, true}, {17, "needl", 0, false},  {16, "nEedlf", 4, false},
        {45, "needle", 40, true}, {63, "neEdle", 30, true},
        {3, "n\x0e\x05\x05dle", 2, false}, {20, "nxxxxe", 30, false}, {20, "nxxdlx", 30, false},
        {14, "NEEDLe", 2, true},
    };
    QStringList files;
    for (const Case &c : cases) {
        // The fillers "x" and "y" occur in neither search word, so a hit can only come from the
        // word placed between them.
        QByteArray bytes(c.offset, 'x');
        bytes += c.word;
        bytes += QByteArray(c.tail, 'y');
        files << dir.write(QStringLiteral("at%1.txt").arg(files.size()), bytes);
    }
    // Scanned by the run's own thread, and by three workers ahead of it.
    for (const auto &[mode, text, threads] :
         {std::tuple{psSimpleSearch, "needle", 0}, std::tuple{psMultiSearch, "pin\nneedle", 0},
          std::tuple{psSimpleSearch, "needle", 3}, std::tuple{psMultiSearch, "pin\nneedle", 3}}) {
        SCOPED_TRACE(std::string(text) + " with " + std::to_string(threads) + " workers");
        TOraclePowerSearch search;
        search.setScanThreads(threads);
        search.SearchMode = mode;
        search.SearchText = QString::fromUtf8(text);
        search.SetFilesToProcess(files.join(QLatin1Char('\n')));
        search.Run();
        // The rows keep the order of the file list, also with several workers, so the row's index
        // leads straight to its case.
        for (qsizetype i = 0; i < files.size(); ++i) {
            const TOraclePowerSearchModule *item = search.Modules()[i];
            EXPECT_EQ(item->FindHits(), cases[i].hit ? 1 : 0) << i;
            EXPECT_EQ(item->ModuleLoader() != nullptr, cases[i].hit) << "loaded only when the word stands there, " << i;
        }
    }
}

TEST_F(TextSearch, QuickScanOfMultiTermAndExpressionSearchesKeepsEveryHit)
{
    const QString without = write(QStringLiteral("without.txt"), QStringLiteral("nothing to see"));
    const QString first = write(QStringLiteral("first.txt"), QStringLiteral("a NEEDLE here"));
    const QString second = write(QStringLiteral("second.txt"), QStringLiteral("a pin and zqxNeedle"));
    // The numbers in hits follow the order of the files: without, first, second. The second file
    // holds "pin" and "Needle", so it has two hits for the term list but only one for the
    // expression, which needs "zqx" in front.
    const struct
    {
        TPowerSearchMode mode;
        const char *text;
        int hits[3];
    } cases[] = {
        {psMultiSearch, "needle\npin", {0, 1, 2}},
        {psAdvancedSearch, "zqx[a-z]+dle", {0, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The run without the scan loads the three files and is the measure; the scan may save
        // loads but must not change a count. With an expression it has to work from a pattern that
        // is no fixed word, so this is where a hit could get lost.
        for (const bool scan : {true, false}) {
            TOraclePowerSearch search;
            search.SearchMode = c.mode;
            search.SearchText = QString::fromUtf8(c.text);
            // A switch for the byte scan as a whole. With it off each file goes to its loader, so
            // the missing loader can be expected only on the other pass.
            search.BinaryScanEnabled = scan;
            search.SetFilesToProcess(QStringList{without, first, second}.join(QLatin1Char('\n')));
            search.Run();
            const auto &items = search.Modules();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(items[i]->FindHits(), c.hits[i]) << i << (scan ? " with" : " without") << " the scan";
            if (scan) {
                EXPECT_EQ(items[0]->ModuleLoader(), nullptr) << "skipped without loading";
            }
        }
    }
}

TEST_F(TextSearch, ItemErrorsDoNotEndTheRun)
{
    const QString good = write(QStringLiteral("good.txt"), QStringLiteral("needle"));
    engine.SearchText = QStringLiteral("needle");
    // Without the scan the missing file goes straight to the load, so the error tested here is the
    // loader's own.
    engine.BinaryScanEnabled = false;
    run({dir.file(QStringLiteral("missing.txt")), good});
    const auto &items = engine.Modules();
    // The failing file stands first in the list on purpose: the good file after it shows that the
    // run went on.
    EXPECT_EQ(items[0]->ItemState(), pisError);
    EXPECT_EQ(items[0]->DisplayText(), QStringLiteral("Error"));
    EXPECT_TRUE(items[0]->DisplayGrayText().startsWith(QLatin1Char('('))) << items[0]->DisplayGrayText().toStdString();
    EXPECT_EQ(items[0]->GetStateImageIndex(), 89);
    EXPECT_EQ(items[1]->ItemState(), pisSuccess);
    EXPECT_EQ(items[1]->FindHits(), 1);
    // An item that failed counts as processed too; being processed says that the run is done with
    // it, not that it succeeded.
    EXPECT_TRUE(items[0]->IsProcessed() && items[1]->IsProcessed());
}

TEST_F(TextSearch, OnlyWhatCanBeSearchedIsRead)
{
    // Each file holds the word; what may not be searched is listed without a hit.
    const QByteArray word = "needle";
    // The length is given because the bytes include zeros; built from the literal alone the array
    // would end at the first of them, and the word would follow "FMX" directly. The same holds for
    // the two other binary contents below.
    dir.write(QStringLiteral("orders.fmx"), QByteArray("FMX\0\0", 5) + word);
    dir.write(QStringLiteral("menu.MMX"), word);
    dir.write(QStringLiteral("lib.plx"), word);
    dir.write(QStringLiteral("picture.dat"), QByteArray("GIF89a\0\1", 8) + word);
    // Two bytes for the mark and two for each of the six letters make 14. The content has zero
    // bytes like a binary file, yet it is text because of its mark and has to be searched.
    dir.write(QStringLiteral("wide.txt"), QByteArray("\xFF\xFEn\0e\0e\0d\0l\0e\0", 14));
    dir.write(QStringLiteral("plain.sql"), word);
    // A folder with a text file's name: it can stand in a file list but cannot be read as one.
    QDir().mkpath(dir.file(QStringLiteral("folder.txt")));
    const QString fifo = dir.file(QStringLiteral("pipe.txt"));
    // Opening a pipe for reading waits until somebody writes to it, and here nobody does. Its kind
    // has to be found out before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An empty text stands for "not compared". The skipped files are successes with the text
    // "Skipped", while folder and pipe are errors, so the state alone does not tell a skipped file
    // from a searched one.
    const struct
    {
        const char *name;
        TPowerSearchItemState state;
        const char *text;
        int hits;
    } cases[] = {
        {"orders.fmx", pisSuccess, "Skipped", 0}, {"menu.MMX", pisSuccess, "Skipped", 0},
        {"lib.plx", pisSuccess, "Skipped", 0},    {"picture.dat", pisSuccess, "Skipped", 0},
        {"wide.txt", pisSuccess, "", 1},          {"plain.sql", pisSuccess, "", 1},
        {"folder.txt", pisError, "Error", 0},     {"pipe.txt", pisError, "Error", 0},
    };
    engine.SearchText = QString::fromLatin1(word);
    // The rules about what may be read have to hold on both ways to a file, in the byte scan and
    // in the load, because a file that passes the one is opened by the other.
    for (const bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "with the byte scan" : "without the byte scan");
        engine.BinaryScanEnabled = scan;
        QStringList files;
        for (const auto &c : cases)
            files << dir.file(QString::fromLatin1(c.name));
        run(files); // a pipe that were opened would block here for good
        const auto &items = engine.Modules();
        // Ends the test when the number of rows is off, as the loop uses the row's index for the
        // cases.
        ASSERT_EQ(items.size(), qsizetype(std::size(cases)));
        for (qsizetype i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(items[i]->ItemState(), cases[i].state);
            EXPECT_EQ(items[i]->FindHits(), cases[i].hits);
            if (*cases[i].text) {
                EXPECT_EQ(items[i]->DisplayText(), QLatin1String(cases[i].text));
            }
        }
    }
}

TEST_F(TextSearch, InvalidExpressionFailsBeforeAnyStep)
{
    const QString file = write(QStringLiteral("a.txt"), QStringLiteral("x"));
    // The listener is tied to the engine before the run, so it hears of an error raised while the
    // run is being prepared.
    TOraclePowerSearchListener listener(nullptr, &engine);
    QString error;
    listener.OnSearchError = [&](QObject *, const std::exception *e) { error = QString::fromUtf8(e->what()); };
    engine.SearchMode = psAdvancedSearch;
    engine.SearchText = QStringLiteral("(unclosed");
    engine.SetFilesToProcess(file);
    // The error goes two ways: the listener gets it and the caller of Run() gets the exception.
    // The expression belongs to the whole run, so there is no row it could be put on, unlike an
    // error of a single file.
    EXPECT_THROW(engine.Run(), ERegularExpression);
    EXPECT_FALSE(error.isEmpty());
    // The row exists since SetFilesToProcess, and its state shows that no work on it had begun
    // when the expression was refused.
    EXPECT_EQ(engine.Modules().front()->ItemState(), pisNone);
}

TEST_F(TextSearch, EditsOfTheResultTreeAreSearchedAgain)
{
    const QString file = write(QStringLiteral("edit.txt"), numberedLines(10, 5, QStringLiteral("needle")));
    TOraclePowerSearchListener listener(nullptr, &engine);
    // Only the type and the address of the changed object are kept. The object may be deleted
    // right after the call, so the entries are good for comparing pointers and not for using them.
    std::vector<std::pair<TPowerSearchSignalEventType, TOracleModuleBase *>> seen;
    listener.OnModuleChanged = [&](QObject *, TOraclePowerSearch *, TPowerSearchSignalEventType type,
                                   TOraclePowerSearchModule *, TOracleModuleBase *item) {
        seen.emplace_back(type, item);
    };
    engine.SearchText = QStringLiteral("needle");
    run({file});
    TOraclePowerSearchModule *item = engine.Modules().front();
    auto *content = const_cast<TOracleModuleProperty *>(contentOf(item));
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->Lines().size(), 5u);
    // The address is taken before the edit, as the edit deletes this line. It is only compared
    // afterwards.
    const TOracleModuleBase *lastLine = content->Lines().back().get();

    seen.clear();
    content->SetValue(nullptr, numberedLines(10, 1, QStringLiteral("needle needle")));
    // The edited text's two hits take the place of the one it had.
    EXPECT_EQ(item->FindHits(), 2);
    EXPECT_EQ(shownLines(content), QStringList({"0: line 0", "1: <<*needle*>> <<*needle*>>", "2: line 2", "3: line 3"}));
    // Six events fit the five old lines and the reset of the content itself. The deletions begin
    // at the last line and the reset comes at the end, so a view hears of the removed lines before
    // it reads the new ones.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.front(), std::make_pair(pseItemDeleted, const_cast<TOracleModuleBase *>(lastLine)));
    EXPECT_EQ(seen.back(), std::make_pair(pseItemReset, static_cast<TOracleModuleBase *>(content)));

    // Cleared again so that front() below is the first event of the reset, not one left over from
    // the edit.
    seen.clear();
    item->ResetItem();
    EXPECT_EQ(seen.front().first, pseReseted);
    EXPECT_EQ(item->ItemState(), pisNone);
    // A reset drops the loader with its tree, so pointers into the tree such as content are no
    // longer valid from here on.
    EXPECT_EQ(item->ModuleLoader(), nullptr);
    EXPECT_EQ(item->FindHits(), 0);
    EXPECT_EQ(item->GetDisplayGrayHits(), QString());
    EXPECT_EQ(item->GetStateImageIndex(), -1);
    // The edit was not saved, so the new search reads the file as it was first written and finds
    // its one hit, not the two of the edited text.
    engine.Run();
    EXPECT_EQ(item->FindHits(), 1) << "a reset item is searched again";

    // A value outside the enumeration has no image. It is answered with an exception, whereas the
    // unsearched state has the valid answer -1.
    item->SetItemState(TPowerSearchItemState(9));
    EXPECT_THROW(item->GetStateImageIndex(), PowerSearchException);
}

// Adds to the fixture a replace search and three files. The two that hold hits have the same name
// in different folders, so copies put into the target folder by name alone would collide.
class ReplaceMode : public TextSearch
{
protected:
    // The hits are spaced differently from the search text: "x:=1", "x :=  1" and "x :=1" are
    // found by "x := 1". The first file has one hit and the second two, so a full run counts
    // three. The replacement is longer than any of these matches except by chance of spacing, so
    // later positions move.
    void SetUp() override
    {
        engine.SearchMode = psSearchReplace;
        engine.SearchText = QStringLiteral("x := 1");
        engine.ReplaceWith = QStringLiteral("z := 22");
        a = write(QStringLiteral("src/a/x.sql"), QStringLiteral("begin\n  x:=1;\nend;\n"));
        b = write(QStringLiteral("src/b/x.sql"), QStringLiteral("x :=  1; y := x :=1"));
        none = write(QStringLiteral("src/b/none.sql"), QStringLiteral("nothing"));
    }
    QString a, b, none;
};

TEST_F(ReplaceMode, SavesCopiesUnderTheirRelativePaths)
{
    // The bytes before the run are kept to show that with a target folder the sources stay as they
    // were.
    const QByteArray beforeA = testsupport::readAll(a);
    const QByteArray beforeB = testsupport::readAll(b);
    // The folder does not exist yet; the run creates it together with the subfolders it needs.
    engine.TargetDirectory = dir.file(QStringLiteral("out"));
    run({a, b, none});

    EXPECT_EQ(testsupport::readAll(a), beforeA);
    EXPECT_EQ(testsupport::readAll(b), beforeB);
    const auto &items = engine.Modules();
    // The folder that holds the three files is "src", and what follows it is kept below the
    // target: "src/a/x.sql" becomes "out/a/x.sql". From then on the row names the copy. The file
    // without hits is not copied, so its row still names the source.
    EXPECT_EQ(items[0]->Filename(), dir.file(QStringLiteral("out/a/x.sql")));
    EXPECT_EQ(items[1]->Filename(), dir.file(QStringLiteral("out/b/x.sql")));
    EXPECT_EQ(items[2]->Filename(), none);
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(items[0]->Filename())), QStringLiteral("begin\n  z := 22;\nend;\n"));
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(items[1]->Filename())), QStringLiteral("z := 22; y := z := 22"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("out/b/none.sql"))));
    EXPECT_EQ(engine.GetFindHits(), 3);

    // Each hit is marked over the replacement, whatever the length of the match.
    EXPECT_EQ(HighlightMarkersToPlainText(contentOf(items[1])->DisplayValueHL()),
              QStringLiteral("<<*z := 22*>>; y := <<*z := 22*>>"));
    EXPECT_EQ(shownLines(contentOf(items[0])), QStringList({"0: begin", "1:   <<*z := 22*>>;", "2: end;"}));
}

// A refresh writes each copy where the first run did: below the folder that
// held the whole list, also once other files were taken out of it.
TEST_F(ReplaceMode, ARefreshWritesEachCopyWhereTheFirstRunDid)
{
    engine.TargetDirectory = dir.file(QStringLiteral("out"));
    run({a, b, none});
    // A copy of the list, so the indexes stay put while RemoveModule shortens the engine's own.
    // The removed entries are not used again afterwards.
    const QList<TOraclePowerSearchModule *> items = engine.Modules();
    engine.RemoveModule(items[2]);
    engine.RemoveModule(items[1]);
    ASSERT_EQ(engine.Modules().size(), 1);
    TOraclePowerSearchModule *item = engine.Modules().front();
    item->ResetItem();
    // The first run had put the copy's path here. The reset has to bring back the source, or the
    // next run would search and replace in its own output.
    EXPECT_EQ(item->Filename(), a);
    engine.Run();
    EXPECT_EQ(item->ItemState(), pisSuccess) << item->DisplayGrayText().toStdString();
    EXPECT_EQ(item->Filename(), dir.file(QStringLiteral("out/a/x.sql")));
    // This is where the copy would land if the base folder were worked out again from the one file
    // left: that would be "src/a", and only "x.sql" would remain of the path.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("out/x.sql"))));
}

// A replace copy keeps the encoding of the file it was made from, its mark too; a
// Windows-1252 file stays Windows-1252 and a UTF-8 one UTF-8, under either code page.
TEST_F(ReplaceMode, CopiesKeepTheEncodingOfTheirFiles)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    const auto utf16 = [](const QByteArray &mark, const QString &text, bool little) {
        QByteArray out = mark;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            out.append(little ? low : high).append(little ? high : low);
        }
        return out;
    };
    const QString before = QStringLiteral("-- K\u00F6ln\nx := 1;\n");
    const QString after = QStringLiteral("-- K\u00F6ln\nz := 22;\n");
    const Case cases[] = {
        {"UTF-8", before.toUtf8(), after.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + before.toUtf8(), "\xEF\xBB\xBF" + after.toUtf8()},
        {"UTF-16 LE", utf16("\xFF\xFE", before, true), utf16("\xFF\xFE", after, true)},
        {"UTF-16 BE", utf16("\xFE\xFF", before, false), utf16("\xFE\xFF", after, false)},
        {"Windows-1252", before.toLatin1(), after.toLatin1()},
        {"ASCII", "x := 1;\n", "z := 22;\n"},
    };
    // The code page should matter only where the bytes do not settle the encoding. With both
    // settings the same copies are expected, so a UTF-8 file must not turn into the code page, nor
    // the other way round.
    for (const char *codePage : {"UTF-8", "windows-1252"}) {
        // Lives for one pass of the outer loop and has to be in place before the runs read their
        // files.
        const testsupport::ScopedEnvironmentVariable env("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(codePage) + ": " + c.name);
            const QString file = dir.write(QStringLiteral("enc/x.sql"), c.before);
            engine.TargetDirectory = dir.file(QStringLiteral("encout"));
            // The cases share one file name, so the copy of the case before is removed. Otherwise
            // a run that wrote nothing could be judged by an old file.
            QFile::remove(dir.file(QStringLiteral("encout/x.sql")));
            run({file});
            EXPECT_EQ(testsupport::readAll(file), c.before);
            EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("encout/x.sql"))), c.after);
        }
    }
}

// Without a target folder each file takes its own replacements, by the write
// rule: a read-only file is left as it was and its row says why. The stamp
// of a written file is the file as written.
TEST_F(ReplaceMode, WithoutATargetFolderTheSourceFilesAreReplacedByTheWriteRule)
{
    // Write permission is taken away while reading stays possible, so the file is searched and its
    // hits are found before the write is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(b).constData(), 0444), 0);
    const QByteArray beforeB = testsupport::readAll(b);
    const QByteArray beforeNone = testsupport::readAll(none);
    // A folder name of blanks only counts as none, so the sources themselves are written.
    engine.TargetDirectory = QStringLiteral("  ");
    run({a, b, none});

    const auto &items = engine.Modules();
    EXPECT_EQ(items[0]->Filename(), a);
    EXPECT_EQ(items[0]->SourceFilename(), a);
    EXPECT_EQ(items[0]->ItemState(), pisSuccess) << items[0]->DisplayGrayText().toStdString();
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(a)), QStringLiteral("begin\n  z := 22;\nend;\n"));
    // Writing the file changes its time and size. The stamp has to be taken after the write, or
    // the run's own replacement would look like a change made by someone else.
    EXPECT_FALSE(items[0]->ChangedOnDisk());
    EXPECT_EQ(items[1]->ItemState(), pisError);
    EXPECT_TRUE(items[1]->DisplayGrayText().contains(QStringLiteral("Cannot write file"))) << items[1]->DisplayGrayText().toStdString();
    EXPECT_TRUE(items[1]->DisplayGrayText().contains(b)) << items[1]->DisplayGrayText().toStdString();
    // The file holds two matches, but none of them was replaced on disk, so none is counted.
    EXPECT_EQ(items[1]->FindHits(), 0);
    EXPECT_EQ(testsupport::readAll(b), beforeB);
    EXPECT_EQ(items[2]->ItemState(), pisSuccess);
    EXPECT_EQ(testsupport::readAll(none), beforeNone);
    // The folder holds just the one file again: nothing the write may have used beside it is left
    // over.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("src/a"))).entryList(QDir::Files), QStringList{QStringLiteral("x.sql")});

    // Another program writes the file: the item knows.
    QFile file(a);
    // Appending changes the file's size as well as its time, so the difference shows even when
    // both writes fall into the same tick of the clock.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("-- a note\n");
    file.close();
    EXPECT_TRUE(items[0]->ChangedOnDisk());
}

TEST_F(ReplaceMode, RefusesTargetsThatWouldOverwrite)
{
    struct Case
    {
        QStringList files;
        QString target;
        const char *error;
    };
    // The same file given twice would be saved twice under one name. In the other two cases the
    // target is the folder of a searched file; for the single file its own folder is also the
    // base, so the copy would be "src/a/x.sql", the source itself. The closing slash must not hide
    // that the folders are the same.
    const Case cases[] = {
        {{a, a}, dir.file(QStringLiteral("out")), "Two searched files would be saved as"},
        {{a, b}, dir.file(QStringLiteral("src/a")), "holds searched files"},
        {{a}, dir.file(QStringLiteral("src/a/")), "holds searched files"},
    };
    for (const Case &c : cases) {
        TOraclePowerSearch run;
        run.SearchMode = psSearchReplace;
        run.SearchText = QStringLiteral("x");
        run.TargetDirectory = c.target;
        run.SetFilesToProcess(c.files.join(QLatin1Char('\n')));
        // Caught by hand and not with EXPECT_THROW, because the message has to be checked: the two
        // refusals throw the same type.
        try {
            run.Run();
            ADD_FAILURE() << "no error for " << c.target.toStdString();
        } catch (const PowerSearchException &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.message().toStdString();
        }
        // The targets are checked for the whole list before the first file is touched, so no row
        // has begun and no file was written when the run is refused.
        for (const TOraclePowerSearchModule *item : run.Modules())
            EXPECT_EQ(item->ItemState(), pisNone);
    }
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(a)), QStringLiteral("begin\n  x:=1;\nend;\n"));
}

TEST(ModuleSearch, LoadOutcomeDecidesTheState)
{
    struct Case
    {
        LoadStatus status;
        VersionCompatibility compatibility;
        TPowerSearchItemState state;
        const char *text;
        const char *gray;
    };
    // The compatibility is looked at only after a successful load; the failing outcomes have texts
    // of their own. An unknown compatibility gives no warning, as nothing is known to be wrong.
    const Case cases[] = {
        {LoadStatus::Unknown, VersionCompatibility::Same, pisError, "Error", "(internal error, file not loaded!)"},
        {LoadStatus::Success, VersionCompatibility::Newer, pisWarning, "Warning",
         "(Module is saved in a newer version - 12.2.1.4.0)"},
        {LoadStatus::Success, VersionCompatibility::Older, pisWarning, "Warning",
         "(Module is saved in an older version - 12.2.1.4.0)"},
        {LoadStatus::Success, VersionCompatibility::Unknown, pisSuccess, "", ""},
        {LoadStatus::Failed, VersionCompatibility::Same, pisError, "Error", "(internal error, loading of module failed!)"},
        {LoadStatus::MissingRefModule, VersionCompatibility::Same, pisWarning, "Warning",
         "(Module has references to missing subclassed objects)"},
        {LoadStatus::MissingLibAttachment, VersionCompatibility::Same, pisWarning, "Warning",
         "(Module is missing attached libraries)"},
        {LoadStatus::SavedInNewerVersion, VersionCompatibility::Same, pisError, "Error",
         "(Loading failed, module is saved in a newer version!)"},
    };
    for (const Case &c : cases) {
        TOraclePowerSearch engine;
        engine.SearchText = QStringLiteral("xyz");
        // The factory takes the place of the real loaders, so the outcome of a load can be chosen
        // freely. It captures the case by reference, which holds because the run ends within the
        // same pass of the loop.
        engine.SetLoaderFactory([&](const QString &, TFormsAPI *) {
            return std::make_unique<TreeLoader>(nullptr, c.status, c.compatibility);
        });
        // The path leads to no file. The row's result comes from the loader that the factory
        // returns for it.
        engine.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
        engine.Run();
        const TOraclePowerSearchModule *item = engine.Modules().front();
        EXPECT_EQ(item->ItemState(), c.state) << c.gray;
        EXPECT_EQ(item->DisplayText(), QLatin1String(c.text));
        EXPECT_EQ(item->DisplayGrayText(), QLatin1String(c.gray));
        // The loader is freed after each outcome, the failed ones included; the loader object
        // itself stays with the item so that its tree can still be shown.
        EXPECT_TRUE(static_cast<TreeLoader *>(item->ModuleLoader())->freed);
    }
}

// A form with the blocks EMPS (10) and DEPT (11); EMPS has a trigger (30) of 30 lines.
void buildForm(FakeModuleHost &host, TOracleModuleFile &root)
{
    // The tree is put together to have the word in places that are treated differently: in names,
    // in an inherited value, in a default value, in a comment and in code. Only one block holds
    // it, so pruning has something to remove.
    TOracleModuleNode *blocks = root.AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
    TOracleModuleObject *emps = addObject(host, blocks, 10, QStringLiteral("EMPS"));
    addProperty(host, emps, D2FP_DSC_NAM, QStringLiteral("emp"), opctInherited);
    addProperty(host, emps, D2FP_WHERE_CLAUSE, QStringLiteral("emp_no > 0"), opctDefault);
    addProperty(host, emps, D2FP_WIDTH, 10, opctChanged);
    TOracleModuleObject *trigger = addObject(host, emps->AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER), 30,
                                             QStringLiteral("WHEN-NEW-RECORD-INSTANCE"));
    QString code = numberedLines(30, 10, QStringLiteral("  select 1 into x from emp;"));
    code.replace(QStringLiteral("line 2\n"), QStringLiteral("-- emp in a comment\n"));
    addProperty(host, trigger, D2FP_TRG_TXT, code, opctChanged);
    addObject(host, blocks, 11, QStringLiteral("DEPT"));
}

TEST(ModuleSearch, PrunesTheTreeToTheHits)
{
    TOraclePowerSearch engine;
    engine.SearchText = QStringLiteral("emp");
    engine.IgnoreComments = true;
    // Keeps a plain pointer to the loader before it is handed over. The engine's item owns it, so
    // the pointer is good as long as the engine lives and the item is not reset.
    TreeLoader *loader = nullptr;
    engine.SetLoaderFactory([&](const QString &, TFormsAPI *) {
        auto made = std::make_unique<TreeLoader>(buildForm, LoadStatus::Success, VersionCompatibility::Same);
        loader = made.get();
        return made;
    });
    engine.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    engine.Run();
    const TOraclePowerSearchModule *item = engine.Modules().front();
    EXPECT_EQ(item->FindHits(), 2);
    // The blocks EMPS and DEPT, the trigger and the module itself. DEPT counts as searched
    // although it is pruned afterwards.
    EXPECT_EQ(item->ObjectsSearched(), 4);
    EXPECT_EQ(item->PropertiesSearched(), 4) << "names of the blocks and the trigger, and the trigger text";

    // Pruning leaves only what leads to a hit: DEPT is gone, and EMPS keeps its name but loses the
    // width and the other values without a hit.
    ASSERT_EQ(loader->root->Nodes().size(), 1u);
    const auto &blocks = loader->root->Nodes().front()->Objects();
    ASSERT_EQ(blocks.size(), 1u);
    const TOracleModuleObject *emps = blocks.front().get();
    ASSERT_EQ(emps->Properties().size(), 1u);
    EXPECT_EQ(HighlightMarkersToPlainText(emps->Properties().front()->DisplayValueHL()), QStringLiteral("<<*EMP*>>S"));
    const TOracleModuleObject *trigger = emps->Nodes().front()->Objects().front().get();
    ASSERT_EQ(trigger->Properties().size(), 1u);
    const QStringList lines = shownLines(trigger->Properties().front().get());
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], QStringLiteral("10:   select 1 into x from <<*emp*>>;"));
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("8: ")));

    // In replace mode defaults count, inherited values still do not.
    TOraclePowerSearch replacing;
    // Comments are not ignored here, so the trigger's text gives two hits, and the default where
    // clause adds one to that of the name. The inherited "emp" is the one that stays out.
    replacing.SearchMode = psSearchReplace;
    replacing.SearchText = QStringLiteral("emp");
    // The word is replaced by itself, so the counts can be read without the tree's values
    // changing.
    replacing.ReplaceWith = QStringLiteral("emp");
    testsupport::TempDir out;
    replacing.TargetDirectory = out.path();
    replacing.BinaryScanEnabled = false;
    replacing.SetLoaderFactory([](const QString &, TFormsAPI *) {
        return std::make_unique<TreeLoader>(buildForm, LoadStatus::Success, VersionCompatibility::Same);
    });
    replacing.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    replacing.Run();
    EXPECT_EQ(replacing.Modules().front()->FindHits(), 4) << "name, where clause, trigger text twice";
}

// buildForm with an object group ORDERS_GROUP whose child stands for the block EMPS:
// the child shows a copy of EMPS (same handle), as the loader extracts it.
void buildFormWithObjectGroup(FakeModuleHost &host, TOracleModuleFile &root)
{
    buildForm(host, root);
    // Group and child get handles of their own, 40 and 41, because they are objects of the module.
    // Only the object below the child repeats a handle that is already in the tree.
    TOracleModuleObject *group =
        addObject(host, root.AddNode(ootD2FFO_OBJ_GROUP, 0), 40, QStringLiteral("ORDERS_GROUP"));
    TOracleModuleObject *child =
        addObject(host, group->AddNode(ootD2FFO_OBG_CHILD, D2FP_OG_CHILD), 41, QStringLiteral("EMPS"));
    // The handle 10 is the one buildForm gave to EMPS. That makes this object a copy and not a
    // second block with the same name. It is built without the trigger, so its name is its only
    // possible hit.
    addObject(host, child->AddNode(ootD2FFOEX_OBG_CHILD_REALOBJ, 0), 10, QStringLiteral("EMPS"));
}

// The copies of objects under an object group are shown with their hits, but each hit
// in the module counts once, where its object lies; the file's text says so.
TEST(ModuleSearch, ObjectGroupCopiesAreShownButCountedOnce)
{
    TOraclePowerSearch engine;
    engine.SearchText = QStringLiteral("emp");
    engine.IgnoreComments = true;
    TreeLoader *loader = nullptr;
    engine.SetLoaderFactory([&](const QString &, TFormsAPI *) {
        auto made =
            std::make_unique<TreeLoader>(buildFormWithObjectGroup, LoadStatus::Success, VersionCompatibility::Same);
        loader = made.get();
        return made;
    });
    engine.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    engine.Run();
    const TOraclePowerSearchModule *item = engine.Modules().front();
    // EMPS's name and the trigger text as without the group, and the child's own name
    // (it is an object of the module); the name of the copy of EMPS is not counted.
    EXPECT_EQ(item->FindHits(), 3);
    // The copy's hits are counted apart, so they appear in the row's text without entering the
    // item's count or the engine's total.
    EXPECT_EQ(item->CopyHits(), 1);
    EXPECT_EQ(engine.GetFindHits(), 3);
    EXPECT_EQ(item->GetDisplayGrayHits(), QStringLiteral("(3 hits)(1 more in object-group copies, each counted once)"));
    // The copy is still shown with its hits.
    const auto &groups = loader->root->Nodes().back()->Objects();
    // The groups were added after the blocks, so they are the last node of the root. The group has
    // no hit of its own and is kept for what lies below it.
    ASSERT_EQ(groups.size(), 1u);
    const TOracleModuleObject *child = groups.front()->Nodes().front()->Objects().front().get();
    ASSERT_EQ(child->Nodes().size(), 1u);
    const TOracleModuleObject *copy = child->Nodes().front()->Objects().front().get();
    ASSERT_EQ(copy->Properties().size(), 1u);
    EXPECT_EQ(HighlightMarkersToPlainText(copy->Properties().front()->DisplayValueHL()), QStringLiteral("<<*EMP*>>S"));
}

// A replace leaves the properties the module refuses to write as they are and names
// them in the file's state; everything else of the file is replaced and saved.
TEST(ModuleSearch, ReplaceLeavesReadOnlyPropertiesAndNamesThem)
{
    TOraclePowerSearch engine;
    engine.SearchMode = psSearchReplace;
    engine.SearchText = QStringLiteral("emp");
    engine.ReplaceWith = QStringLiteral("worker");
    engine.BinaryScanEnabled = false;
    testsupport::TempDir out;
    engine.TargetDirectory = out.path();
    TreeLoader *loader = nullptr;
    engine.SetLoaderFactory([&](const QString &, TFormsAPI *) {
        auto made = std::make_unique<TreeLoader>(
            [](FakeModuleHost &host, TOracleModuleFile &root) {
                buildForm(host, root);
                // Marks one property of one object, by handle and property number, as refused. The
                // name of the same object and the trigger's text stay writable, so the run has
                // both kinds to deal with.
                host.readOnlyProperties.insert({10, D2FP_WHERE_CLAUSE});
            },
            LoadStatus::Success, VersionCompatibility::Same);
        loader = made.get();
        return made;
    });
    engine.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    engine.Run();
    const TOraclePowerSearchModule *item = engine.Modules().front();
    // A refused property makes the file a warning and not an error: the rest has been replaced and
    // saved.
    EXPECT_EQ(item->ItemState(), pisWarning) << item->DisplayGrayText().toStdString();
    EXPECT_TRUE(item->DisplayGrayText().startsWith(QStringLiteral("(1 read-only property not replaced: EMPS.")))
        << item->DisplayGrayText().toStdString();
    // The name, the where clause and twice the trigger's text. The hit in the refused where clause
    // is counted as found although it was not replaced.
    EXPECT_EQ(item->FindHits(), 4);
    const QStringList &writes = loader->host.writes;
    // The fake host notes each write with handle and property number. The blank after the number
    // keeps a longer number with the same beginning from matching.
    EXPECT_FALSE(writes.filter(QStringLiteral("text 10 %1 ").arg(D2FP_NAME)).isEmpty()) << writes.join(' ').toStdString();
    EXPECT_TRUE(writes.filter(QStringLiteral("text 10 %1 ").arg(D2FP_WHERE_CLAUSE)).isEmpty())
        << writes.join(' ').toStdString();
}

// A file that fails after some of its hits were counted adds none to the run's total.
TEST(ModuleSearch, AFailedFileAddsNoHitsToTheTotal)
{
    // Searches and replaces like its base class and fails only at the save, when the hits of the
    // file have already been counted.
    class UnsavableLoader : public TreeLoader
    {
    public:
        using TreeLoader::TreeLoader;
        void SaveAs(const QString &) override { throw PowerSearchException(QStringLiteral("disk full")); }
    };
    TOraclePowerSearch engine;
    engine.SearchMode = psSearchReplace;
    engine.SearchText = QStringLiteral("emp");
    engine.ReplaceWith = QStringLiteral("emp");
    engine.BinaryScanEnabled = false;
    testsupport::TempDir out;
    engine.TargetDirectory = out.path();
    engine.SetLoaderFactory([](const QString &, TFormsAPI *) {
        // The tree has four hits for this search, so a zero in the checks below means that they
        // were taken back, not that there were none.
        return std::make_unique<UnsavableLoader>(buildForm, LoadStatus::Success, VersionCompatibility::Same);
    });
    engine.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    engine.Run();
    EXPECT_EQ(engine.Modules().front()->ItemState(), pisError);
    EXPECT_EQ(engine.Modules().front()->FindHits(), 0);
    EXPECT_EQ(engine.GetFindHits(), 0);
}

TEST(ModuleSearch, PropertyModeKeepsMatchingObjects)
{
    TOraclePowerSearch engine;
    engine.SearchMode = psPropertySearch;
    auto criterion = std::make_unique<TOraclePowerSearchProperty>();
    // The search text differs from the trigger's "into x" in case only, so the condition has to
    // compare without regard to case.
    criterion->SetPropertyName(QStringLiteral("*SourceCode"));
    criterion->SetConditionText(QStringLiteral("contains"));
    criterion->SetValue(QStringLiteral("INTO X"));
    engine.SearchProperties().Add(std::move(criterion));
    TreeLoader *loader = nullptr;
    engine.SetLoaderFactory([&](const QString &, TFormsAPI *) {
        auto made = std::make_unique<TreeLoader>(buildForm, LoadStatus::Success, VersionCompatibility::Same);
        loader = made.get();
        return made;
    });
    engine.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    engine.Run();
    // Objects are counted here, not places in a text. One of the four searched objects fulfils the
    // condition.
    EXPECT_EQ(engine.GetFindHits(), 1);
    EXPECT_EQ(engine.GetObjectsSearched(), 4);
    const TOracleModuleObject *emps = loader->root->Nodes().front()->Objects().front().get();
    EXPECT_EQ(loader->root->Nodes().front()->Objects().size(), 1u);
    // EMPS does not match itself and stays only as the way to its trigger, so it is left without
    // properties. The trigger keeps just the property that matched.
    EXPECT_TRUE(emps->Properties().empty());
    const TOracleModuleObject *trigger = emps->Nodes().front()->Objects().front().get();
    ASSERT_EQ(trigger->Properties().size(), 1u);
    EXPECT_EQ(trigger->Properties().front()->d2xp(), D2FP_TRG_TXT);

    // No criteria: every object is a hit, shown with its name.
    TOraclePowerSearch all;
    all.SearchMode = psPropertySearch;
    all.SetLoaderFactory([](const QString &, TFormsAPI *) {
        return std::make_unique<TreeLoader>(buildForm, LoadStatus::Success, VersionCompatibility::Same);
    });
    all.SetFilesToProcess(QStringLiteral("/nowhere/m.sql"));
    all.Run();
    EXPECT_EQ(all.GetFindHits(), 4);
}

TEST(ModuleSearch, ApiContextIsRenewedBeforeThe127thAndThe255thFormsModule)
{
    TOraclePowerSearch engine;
    engine.SearchMode = psPropertySearch;
    // Given from outside: the steps are queued, but the object is left alone.
    int placeholder = 0;
    // The engine does not own an API object that was handed to it, so it passes the pointer along
    // without using or deleting it. That allows the address of a plain int, as long as nothing
    // looks behind it.
    engine.SetAPI(reinterpret_cast<TFormsAPI *>(&placeholder));
    engine.SetLoaderFactory([](const QString &, TFormsAPI *) {
        return std::make_unique<TreeLoader>(nullptr, LoadStatus::Success, VersionCompatibility::Same);
    });
    QStringList files;
    for (int i = 0; i < 300; ++i) {
        files << QStringLiteral("/nowhere/f%1.fmb").arg(i);
        // Adds a text file after the modules 50, 150 and 250. They must not count towards the
        // renewal: if they did, the first one would come before f125 already.
        if (i % 100 == 50)
            files << QStringLiteral("/nowhere/t%1.sql").arg(i);
    }
    engine.SetFilesToProcess(files.join(QLatin1Char('\n')));
    TTaskListListener steps;
    QStringList texts;
    // Notes each step's text in the order in which the steps are run, which is what the positions
    // below are taken from.
    steps.OnUpdate = [&](TTaskList *, int, const QString &step) { texts << step; };
    steps.SetTasklist(engine.Tasklist());
    engine.Run();
    // Taken off the task list while both still exist, as the listener was made after the engine
    // and is destroyed before it.
    steps.SetTasklist(nullptr);
    EXPECT_EQ(engine.API(), reinterpret_cast<TFormsAPI *>(&placeholder));
    ASSERT_EQ(texts.count(QStringLiteral("Drop/Recreate API context ...")), 2);
    const qsizetype first = texts.indexOf(QStringLiteral("Drop/Recreate API context ..."));
    const qsizetype second = texts.indexOf(QStringLiteral("Drop/Recreate API context ..."), first + 1);
    // The names count from zero, so f126 is the 127th module and f254 the 255th. The step right
    // after each renewal has to be that module, or the renewal would come too early or too late.
    EXPECT_EQ(texts[first + 1], QStringLiteral("Processing /nowhere/f126.fmb"));
    EXPECT_EQ(texts[second + 1], QStringLiteral("Processing /nowhere/f254.fmb"));
    // 300 modules, 3 text files and 2 renewals: nothing else goes into the queue.
    EXPECT_EQ(texts.size(), 300 + 3 + 2);
    // The placeholder was declared after the engine and goes out of scope first, so the engine
    // must not still point to it when it is destroyed.
    engine.SetAPI(nullptr);
}

TEST_F(TextSearch, AsynchronousRunReportsOnTheMainThread)
{
    const QString one = write(QStringLiteral("one.txt"), QStringLiteral("needle"));
    const QString two = write(QStringLiteral("two.txt"), QStringLiteral("needle needle"));
    TOraclePowerSearchListener listener(nullptr, &engine);
    int completed = 0;
    bool started = false;
    bool ended = false;
    // Gathered over the calls and checked once at the end, since one call from another thread is
    // enough to fail.
    bool offMainThread = false;
    listener.OnSearchStarted = [&](QObject *) { started = true; };
    listener.OnSearchEnded = [&](QObject *) { ended = true; };
    listener.OnModuleChanged = [&](QObject *sender, TOraclePowerSearch *btch, TPowerSearchSignalEventType type,
                                   TOraclePowerSearchModule *, TOracleModuleBase *) {
        offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        EXPECT_EQ(sender, &listener);
        EXPECT_EQ(btch, &engine);
        completed += type == pseCompleted;
    };
    engine.SearchText = QStringLiteral("needle");
    engine.SetFilesToProcess(one + QLatin1Char('\n') + two);
    engine.RunAsync();
    // The start is reported before RunAsync returns, without the event loop. The end is not
    // checked here, because it arrives through the loop below.
    EXPECT_TRUE(started);
    QElapsedTimer timer;
    timer.start();
    // The reports reach the main thread as events, so somebody has to process them: simply waiting
    // here would never see the end. The limit of 20 seconds turns a run that hangs into a failed
    // test.
    while (!ended && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ended);
    // One completion for each file. It is compared only after the end was reported, when no
    // further events of this run are to come.
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(engine.GetFindHits(), 3);
}

TEST(ModuleSearch, TheReadersAheadTakeTheDigestsOfTheModulesToLoad)
{
    testsupport::TempDir dir;
    // The length of 15 takes in the closing zero byte. The two files differ in one digit, so only
    // the first holds the search word and both look alike otherwise.
    const QString module = dir.write(QStringLiteral("m.fmb"), QByteArray("\x01\x02 BLOCK1 item\x00", 15));
    const QString other = dir.write(QStringLiteral("n.fmb"), QByteArray("\x01\x02 BLOCK2 item\x00", 15));
    struct Case
    {
        int readers;
        bool md5s;
        bool digested;
    };
    // Without readers the load reads the digests itself.
    const Case cases[] = {{1, true, true}, {1, false, true}, {0, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readers * 10 + int(c.md5s));
        TOraclePowerSearch engine;
        int placeholder = 0;
        // Stands for an API given from outside; the factory below ignores it, and the engine
        // leaves it alone.
        engine.SetAPI(reinterpret_cast<TFormsAPI *>(&placeholder));
        engine.SearchText = QStringLiteral("block1");
        engine.setScanThreads(c.readers);
        engine.setMD5sAhead(c.md5s);
        engine.SetLoaderFactory([](const QString &, TFormsAPI *) {
            return std::make_unique<TreeLoader>(nullptr, LoadStatus::Success, VersionCompatibility::Same);
        });
        engine.SetFilesToProcess(module + QLatin1Char('\n') + other);
        engine.Run();
        ASSERT_EQ(engine.Modules().size(), 2);
        // The cast is to the test's own loader, which keeps what it was given. It also yields null
        // when there is no loader, so the next line covers both failures.
        const auto *loaded = dynamic_cast<const TreeLoader *>(engine.Modules().front()->ModuleLoader());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->digests.has_value(), c.digested);
        if (c.digested) {
            // The digests were computed from the bytes read ahead and have to equal those of the
            // file itself.
            EXPECT_EQ(loaded->digests->crc32, FileCRC32(module));
            EXPECT_EQ(loaded->digests->md5, c.md5s ? FileMD5(module) : QString());
        }
        // A file the scan passes over is neither loaded nor digested.
        EXPECT_EQ(engine.Modules().back()->ModuleLoader(), nullptr);
        engine.SetAPI(nullptr);
    }
}

} // namespace searchtest

namespace searchtest {

TEST(ModuleSearch, QuickScanOfModulesOnlyWhereItCannotMiss)
{
    testsupport::TempDir dir;
    const QString module = dir.write(QStringLiteral("m.fmb"), QByteArray("\x01\x02 BLOCK1 item\x00", 15));
    struct Case
    {
        TPowerSearchMode mode;
        bool ignoreSubclassed;
        const char *text;
        bool loaded;
    };
    // Read together, the first two cases show the scan at work: the same settings, with the word
    // missing and with it present. In the others the word is missing too, but its absence from the
    // bytes proves nothing, so the module has to be loaded.
    const Case cases[] = {
        {psSimpleSearch, true, "needle", false},
        {psSimpleSearch, true, "block1", true},
        {psSimpleSearch, false, "needle", true},  // inherited values live in other modules
        {psSimpleSearch, true, "ne'edle", true},  // not a plain word
        {psSearchReplace, true, "needle", true},  // replace mode searches defaults too
    };
    for (const Case &c : cases) {
        testsupport::TempDir out;
        TOraclePowerSearch engine;
        int placeholder = 0;
        engine.SetAPI(reinterpret_cast<TFormsAPI *>(&placeholder));
        engine.SearchMode = c.mode;
        engine.SearchText = QLatin1String(c.text);
        engine.IgnoreSubclassed = c.ignoreSubclassed;
        // Needed by the replace case, which would otherwise write to the module itself. The folder
        // is new for each case, so nothing in it can get in the way.
        engine.TargetDirectory = out.path();
        engine.SetLoaderFactory([](const QString &, TFormsAPI *) {
            return std::make_unique<TreeLoader>(nullptr, LoadStatus::Success, VersionCompatibility::Same);
        });
        engine.SetFilesToProcess(module);
        engine.Run();
        // The loader is the only difference that can be seen: passed over or loaded as an empty
        // tree, the item ends as a success without hits.
        EXPECT_EQ(engine.Modules().front()->ModuleLoader() != nullptr, c.loaded) << c.text << c.ignoreSubclassed;
        EXPECT_EQ(engine.Modules().front()->ItemState(), pisSuccess);
        engine.SetAPI(nullptr);
    }
}

} // namespace searchtest
