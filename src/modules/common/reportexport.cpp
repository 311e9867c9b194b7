/*
 * Writes a command-line report and turns the listed failures into one UserErrorException; other
 * exception types pass through. The callback gets either the target itself or, for an xlsx name, a
 * staged file beside it, whose bytes are written to the target once the callback has returned and
 * no stop is pending.
 */
#include "modules/common/reportexport.h"

#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/system/runinterruption.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "core/text/texterror.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/templatemanager.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Both values go into one arg call, which fills them in a single pass, so a "%2" within the file
// name is not taken for the reason's place.
[[noreturn]] void raiseUnwritten(const QString &out, const QString &reason)
{
    throw UserErrorException(QStringLiteral("The report \"%1\" could not be written: %2").arg(out, reason));
}

// A hidden file beside the report that the run makes and always deletes.
class StagedReport
{
public:
    explicit StagedReport(const QString &out)
    {
        const QFileInfo info(out);
        for (int attempt = 0; attempt < 100 && m_file.isEmpty(); ++attempt) {
            // For "/tmp/a.xlsx" and a random 35 this gives "/tmp/.a.xlsx.qvrunz.xlsx"; the
            // extension stays last.
            const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".qvrun")
                                 + QString::number(QRandomGenerator::global()->generate(), 36) + QLatin1Char('.')
                                 + info.suffix();
            const QFileInfo candidate(name);
            // exists() follows links and is false for a dangling one, so links are ruled out
            // separately.
            if (!candidate.exists() && !candidate.isSymLink())
                m_file = name;
        }
        if (m_file.isEmpty())
            throw FileWriteError(FileWriteError::Action::Write, out, QStringLiteral("No free name beside it"));
    }
    ~StagedReport()
    {
        DeleteOwnFile(m_file);
    }
    // A copy would delete the same file a second time.
    StagedReport(const StagedReport &) = delete;
    StagedReport &operator=(const StagedReport &) = delete;

    const QString &file() const { return m_file; }

    // The staged bytes become the report, in pieces with the stop checked between them.
    void moveTo(const QString &out) const
    {
        // The staged file is read whole before the write starts, so a failed read leaves out
        // untouched.
        WriteReportFile(out, ReadFileChecked(m_file));
    }

private:
    QString m_file;
};

void writeReport(const QString &out, const std::function<void(const QString &file)> &write)
{
    // The file name decides here, not the output format, and "A.XLSX" counts too.
    if (QFileInfo(out).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        write(out);
        return;
    }
    const StagedReport staged(out);
    write(staged.file());
    // A stop requested during the write ends the run here, before moveTo touches out.
    ThrowIfReportInterrupted();
    staged.moveTo(out);
}

} // namespace

void WriteCommandLineReport(const QString &out, const std::function<void(const QString &file)> &write)
{
    // A run stopped by Ctrl+C or SIGTERM writes no report of its half.
    ThrowIfRunInterrupted();
    try {
        writeReport(out, write);
    } catch (const InOutException &e) {
        // The write rule's refusal or the system's failure (FileWriteError among them).
        raiseUnwritten(out, e.message());
    } catch (const TextFileError &e) {
        raiseUnwritten(out, e.message());
    } catch (const EReportError &e) {
        raiseUnwritten(out, e.message());
    } catch (const EExportBuilderError &e) {
        raiseUnwritten(out, e.message());
    } catch (const ESynMustache &e) {
        raiseUnwritten(out, e.message());
    }
}
