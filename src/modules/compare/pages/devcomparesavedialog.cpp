/*
 * Saves changed modules under their own or a chosen name and lets the person work through a list
 * of them. AskSaveModuleAs asks about files changed on disk, runs the file dialog and has the
 * loader write the file. The dialog gets one row per module from prepare, runs modally and sends
 * each row's save button through AskSaveModuleAs. Saved and skipped rows are hidden, not deleted,
 * and hiding the last one closes the dialog with a result that lets the caller go on.
 */
#include "modules/compare/pages/devcomparesavedialog.h"

#include "core/system/messageboxes.h"
#include "model/loader/moduleloader.h"
#include "modules/compare/pages/pagehelpers.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/resources/diskchangequestion.h"
#include "shell/resources/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SaveRowHeight = 50;
constexpr int SaveButtonHeight = 25;
constexpr int SaveBarHeight = 54;
constexpr int SaveGlyph = 4;
constexpr int SkipGlyph = 1;

void fillRoundRect(QPainter &canvas, const QRect &rect, int radius, QRgb colour)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    canvas.fillPath(path, QColor(colour));
}

} // namespace

namespace {

// The save dialog for the module's file; the name chosen, empty when cancelled.
QString askSaveName(QWidget *parent, const TOracleModuleLoader &loader)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Off means that the dialog asks before it replaces an existing file. AskSaveModuleAs relies
    // on this question when the person has already chosen Save as.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setWindowTitle(QStringLiteral("Save file as .. "));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    const QFileInfo file(loader.Filename());
    dialog.setDefaultSuffix(file.suffix());
    QStringList filters;
    for (const auto &[name, mask] : loader.GetFileDialogTypes())
        filters << TFileDialogFilter{name, mask}.QtFilter();
    // Added even when the module has no types of its own, so the list is not empty.
    filters << TFileDialogFilter{QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}.QtFilter();
    filters = CaseInsensitiveNameFilters(filters);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (!file.absolutePath().isEmpty())
        dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
    if (!ExecuteFileDialog(dialog) || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool AskSaveModuleAs(QWidget *parent, TOracleModuleLoader &loader)
{
    // The module's own file, changed on disk since it was read, is replaced only
    // when the person says so; Save as offers the dialog for another name.
    bool mayReplaceOwnFile = false;
    if (loader.ChangedOnDisk()) {
        switch (AskChangedOnDisk(parent, loader.Filename())) {
        case TDiskChangeAnswer::Cancel:
            return false;
        case TDiskChangeAnswer::Overwrite:
            // Writes to the module's own name at once, without a file dialog.
            loader.Save();
            return true;
        case TDiskChangeAnswer::SaveAs:
            mayReplaceOwnFile = true; // the file dialog asks before it replaces any file
            break;
        }
    }
    // Comes round again only when the second disk question is answered with Save as; a cancelled
    // dialog, a cancelled question and a finished save all leave the function.
    for (;;) {
        const QString target = askSaveName(parent, loader);
        if (target.isEmpty())
            return false;
        // The file may have changed while the dialog was open.
        if (!mayReplaceOwnFile && QFileInfo(target) == QFileInfo(loader.Filename()) && loader.ChangedOnDisk()) {
            // Overwrite passes both tests below and goes on to SaveAs with the module's own name.
            const TDiskChangeAnswer answer = AskChangedOnDisk(parent, loader.Filename());
            if (answer == TDiskChangeAnswer::Cancel)
                return false;
            if (answer == TDiskChangeAnswer::SaveAs)
                continue;
        }
        loader.SaveAs(target);
        return true;
    }
}

// --- one row

TMyDrawPanel::TMyDrawPanel(QWidget *parent, TOracleModuleLoader *loader)
    : TOwnerDrawPanel(parent), m_loader(loader)
{
    setFixedHeight(SaveRowHeight);
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    m_save = new TVistaButton(this);
    m_save->setCaption(QStringLiteral("Save"));
    m_save->setImages(&glyphs);
    m_save->setImageIndex(SaveGlyph);
    m_save->setFlat(false);
    m_save->setTextAlign(taCenter);
    m_skip = new TVistaButton(this);
    m_skip->setImages(&glyphs);
    m_skip->setImageIndex(SkipGlyph);
    m_skip->setFlat(false);
    m_skip->setTextAlign(taCenter);
    placeButtons();
}

TOracleModuleLoader *TMyDrawPanel::fTOracleModuleLoader() const
{
    // The QPointer turns null when the loader is destroyed while its row is still listed; saveRow
    // and DrawPanel both test for that.
    return m_loader;
}

// In a row 614 pixels wide the save button starts at 474, so the right edge is min(479, 470) - 1 =
// 469 and the text is 455 pixels wide. The button's position is read here, so placeButtons must
// have run for the current width.
QRect TMyDrawPanel::textRect() const
{
    // The name stops short of the save button, which starts 5 pixels further left.
    return QRect(QPoint(15, 0), QPoint(std::min(width() - 135, m_save->x() - 4) - 1, height() - 1));
}

// Both buttons are measured from the right edge: at a width of 614 the save button covers 474 to
// 573 and the skip button 579 to 603.
void TMyDrawPanel::placeButtons()
{
    const int top = (height() - SaveButtonHeight) / 2;
    m_save->setGeometry(width() - 140, top, 100, SaveButtonHeight);
    m_skip->setGeometry(width() - 35, top, 25, SaveButtonHeight);
}

void TMyDrawPanel::resizeEvent(QResizeEvent *event)
{
    TOwnerDrawPanel::resizeEvent(event);
    placeButtons();
}

void TMyDrawPanel::DrawPanel(QPainter &canvas)
{
    canvas.fillRect(rect(), palette().window());
    canvas.setRenderHint(QPainter::Antialiasing, true);
    fillRoundRect(canvas, rect().adjusted(5, 5, -5, -5), 4, qRgb(0xF2, 0xF2, 0xF2));
    // Lies 2 pixels inside the darker shape, which remains visible as a border of that width.
    fillRoundRect(canvas, rect().adjusted(7, 7, -7, -7), 3, qRgb(0xFE, 0xFE, 0xFE));
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QString name = m_loader ? m_loader->Filename() : QString();
    const QRect text = textRect();
    canvas.setPen(Qt::black);
    canvas.setFont(font());
    canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(font()).elidedText(name, Qt::ElideMiddle, text.width()));
}

// --- the dialog

TFormDevCompareSaveDialog::TFormDevCompareSaveDialog(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Saving changed modules ... "));
    resize(614, 269);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch takes the height the rows do not need and so keeps them at the top. addRow
    // counts on it being the last item.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    layout->addWidget(m_scroll, 1);

    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QStringLiteral("pnButtonBar"));
    m_buttonBar->setFixedHeight(SaveBarHeight);
    layout->addWidget(m_buttonBar);
}

void TFormDevCompareSaveDialog::addRow(TOracleModuleLoader *loader)
{
    auto *row = new TMyDrawPanel(m_rowsHost, loader);
    // Appended below the rows already listed, above the closing stretch.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
    m_rows.append(row);
    // The connections hold the plain row pointer. That works because a row belongs to m_rowsHost
    // and is hidden, not deleted, while the dialog lives.
    connect(row->saveButton(), &TVistaButton::OnClick, this, [this, row] { saveRow(row); });
    connect(row->skipButton(), &TVistaButton::OnClick, this, [this, row] { hideRow(row); });
}

// A negative glyph gives a button without an image. A click closes the dialog with the given
// result, which exec then returns to ShowModulesToSave.
TVistaButton *TFormDevCompareSaveDialog::addBarButton(const QString &caption, int glyph, int width, int result)
{
    auto *button = new TVistaButton(m_buttonBar);
    SetMnemonicCaption(*button, caption);
    if (glyph >= 0) {
        button->setImages(&FormSharedComponents().ilApplicationGlyphs());
        button->setImageIndex(glyph);
    }
    button->setFlat(false);
    button->setTextAlign(taCenter);
    button->resize(width, SaveButtonHeight);
    connect(button, &TVistaButton::OnClick, this, [this, result] { done(result); });
    return button;
}

// Adds to what is there and clears nothing, so it is meant to run once per dialog.
// ShowModulesToSave calls it itself, so a caller uses one or the other.
void TFormDevCompareSaveDialog::prepare(const QList<TOracleModuleLoader *> &mods, bool ShowCancelIgnoreButton)
{
    for (TOracleModuleLoader *loader : mods)
        addRow(loader);
    if (ShowCancelIgnoreButton) {
        m_abort = addBarButton(QStringLiteral("&Abort"), SkipGlyph, 100, QDialog::Rejected);
        m_ignore = addBarButton(QStringLiteral("&Ignore all ..."), -1, 150, ResultIgnore);
    } else {
        // The result is Accepted in spite of the caption, because ShowModulesToSave answers false
        // for Rejected alone.
        m_cancel = addBarButton(QStringLiteral("&Cancel"), SkipGlyph, 100, QDialog::Accepted);
    }
    placeBarButtons();
}

// At a bar width of 614 abort or cancel starts at 504 and ignore at 344; with their widths of 100
// and 150 that leaves 10 pixels between them and at the right edge.
void TFormDevCompareSaveDialog::placeBarButtons()
{
    const int width = m_buttonBar->width();
    const int top = (SaveBarHeight - SaveButtonHeight) / 2;
    if (m_abort)
        m_abort->move(width - 110, top);
    if (m_ignore)
        m_ignore->move(width - 270, top);
    if (m_cancel)
        m_cancel->move(width - 110, top);
}

void TFormDevCompareSaveDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_buttonBar->resize(width(), SaveBarHeight);
    placeBarButtons();
}

bool TFormDevCompareSaveDialog::ShowModulesToSave(const QList<TOracleModuleLoader *> &mods,
                                                  bool ShowCancelIgnoreButton)
{
    prepare(mods, ShowCancelIgnoreButton);
    // The Esc key ends in Rejected as well, so it counts as an abort even when the bar shows only
    // the cancel button.
    return exec() != QDialog::Rejected;
}

void TFormDevCompareSaveDialog::saveRow(TMyDrawPanel *row)
{
    TOracleModuleLoader *loader = row->fTOracleModuleLoader();
    if (!loader) {
        hideRow(row);
        return;
    }
    // A failed save keeps the row for another try; the error is shown here, as it
    // must not cross the dialog's event loop.
    RunShowingErrors([&] {
        // A cancelled file dialog or disk question answers false and keeps the row too.
        if (AskSaveModuleAs(this, *loader))
            hideRow(row);
    });
}

void TFormDevCompareSaveDialog::hideRow(TMyDrawPanel *row)
{
    row->hide();
    // isHidden looks at the row's own flag, so a row scrolled out of view still counts as open.
    // When the last row goes, ShowModulesToSave answers true, whether the modules were saved or
    // skipped.
    if (std::all_of(m_rows.cbegin(), m_rows.cend(), [](const TMyDrawPanel *r) { return r->isHidden(); }))
        done(ResultIgnore);
}
