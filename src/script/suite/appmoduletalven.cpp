/*
 * Ties the partner suite to the script module: it loads the suite at start, frees it at the end
 * and sends a chosen script through the inherited SetFilename, SetScript and Execute. The suite
 * page is found or created for each run and shows its progress and errors. Scripts() needs the
 * suite, so it may be called only between DoInit and DoCleanup.
 */
#include "script/suite/appmoduletalven.h"

#include "oracleapi/metadata/formsmetadata.h"
#include "script/suite/frmtalven.h"
#include "script/suite/frmtalvenabout.h"
#include "shell/framework/applicationframe.h"

#include <QTextDocumentFragment>

#include <utility>

TTalvenApplicationModule::TTalvenApplicationModule(TApplicationManager *owner)
    : TTalvenApplicationModule(owner, GetMetadataDirectory())
{
}

TTalvenApplicationModule::TTalvenApplicationModule(TApplicationManager *owner, QString metadataDirectory)
    : TScriptApplicationModule(owner), m_metadataDirectory(std::move(metadataDirectory))
{
}

TTalvenApplicationModule::~TTalvenApplicationModule() = default;

void TTalvenApplicationModule::DoInit()
{
    TScriptApplicationModule::DoInit();
    SetShowParameterScreens(true);
    setTitle(QStringLiteral("Talven Script Suite"));
    // The suite's pages show no side bar, so the script module's side-bar
    // items are never offered (each of the pages hides the bar).
    m_scripts = std::make_unique<talven::TTalvenSuite>(m_metadataDirectory);
    // Problems met while loading are kept in the suite, where the page reads them for its warning.
    m_scripts->Load();
}

void TTalvenApplicationModule::DoCleanup()
{
    // The run is halted and ended first: nothing of the suite may go while
    // a script of it still runs.
    TScriptApplicationModule::DoCleanup();
    m_scripts.reset();
}

TApplicationFrame *TTalvenApplicationModule::GetStartFrame()
{
    return TApplicationFrame::create<TFrameTalven>(this);
}

void TTalvenApplicationModule::ExecuteTalvenScript(QObject *, const talven::TTalvenScript &script)
{
    if (IsExecuting())
        return;
    TFrameTalven *page = CreateFindFrameClass<TFrameTalven>();
    // The subtitle is set before the run starts. The page looks for exactly this beginning when
    // the run ends and turns it into "Finished script ...", so both texts must change together.
    page->setSubTitle(QStringLiteral("Executing script ") + script.GetTitle());
    page->setSubTitle2(TalvenDescriptionLine(script.Description));
    ShowFrame(page);
    SetFilename(script.Filename);
    SetScript(script.Script);
    if (!Execute())
        page->ShowCompileErrors();
}

void TTalvenApplicationModule::ShowAbout(QObject *)
{
    ShowFrame(CreateFindFrameClass<TFrameTalvenAbout>());
}

void TTalvenApplicationModule::ShowSettings(QObject *) {}

QString TalvenDescriptionLine(const QString &description)
{
    // "<b>Lists</b> blocks<br>and items" becomes "Lists blocks and items". Each break character is
    // replaced by one blank; blanks in a row are not merged.
    QString text = QTextDocumentFragment::fromHtml(description).toPlainText();
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}
