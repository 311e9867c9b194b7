/*
 * Implements a message panel that paints itself and fits its height to its content. Changes of
 * kind, title, description, buttons or size pass through relayout(), which places the child
 * widgets and fixes the height; DrawPanel() then paints from the same document and colours. In
 * task mode the callbacks of a task list listener feed the progress bar and the title, and the end
 * of the run either releases the panel or switches it to another kind. The close cross, the
 * countdown and the destruction of a list followed in task mode all end in release(), which takes
 * effect once and defers the deletion.
 */
#include "shell/framework/applicationframemessage.h"

#include "core/cli/logger.h"
#include "core/system/quelvarexception.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/tcolor.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/htmlpanel.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPen>
#include <QProgressBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Left column kept free for the icon. The text, the progress bar and the link hit test all start
// from it, so they shift together.
constexpr int IconColumn = 62;
constexpr int TaskHeight = 48;

struct KindLook
{
    TColor text;
    TColor background;
    TColor border;
    const char *icon;
};

// Both error kinds leave the switch by break, so they and any unlisted value share the error look
// returned at the end.
KindLook lookOf(TFrameMessageType kind)
{
    switch (kind) {
    case fmtWarning:
        return {0x00124957, 0x0099F2F5, 0x0058CAF1, "ZEMUWARNINGSIGN"};
    case fmtSuccess:
        return {0x00002711, 0x00C1EED4, 0x004ACC82, "ZEMUSUCCESSSIGN"};
    case fmtTask:
        return {0x00444444, 0x00F0F0F0, 0x00C5C5C5, "ZEMUTASKSIGN"};
    case fmtError:
    case fmtInvParam:
        break;
    }
    return {0x00090946, 0x00D0D0FF, 0x008686F3, "ZEMUERRORSIGN"};
}

// The panel's document: pictures come from the shared image links and then from
// the owning page.
class PanelDocument : public QTextDocument
{
public:
    PanelDocument(TApplicationFrameMessage *panel) : QTextDocument(panel), m_panel(panel) {}

protected:
    // The frame is looked up at each load, so it is the panel's parent at that moment. Resources
    // other than images keep Qt's own handling.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QTextDocument::loadResource(type, name);
        return LoadFramePicture(m_panel->ApplicationFrame(), name);
    }

private:
    TApplicationFrameMessage *m_panel;
};

// The pointer must not be null; taskFailed() checks that first. For exceptions of other classes
// what() is decoded with the local 8-bit encoding.
QString exceptionText(const std::exception *error)
{
    if (const auto *own = dynamic_cast<const QuelvarException *>(error))
        return own->message();
    return QString::fromLocal8Bit(error->what());
}

} // namespace

TApplicationFrameMessage::TApplicationFrameMessage(QWidget *owner)
    : TOwnerDrawPanel(owner)
{
    // Without tracking, move events arrive only while a button is held, and the cross highlight
    // and link cursor would not follow the pointer.
    setMouseTracking(true);
    setFixedHeight(45);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TApplicationFrameMessage::countdownTick);
    m_document = new PanelDocument(this);
    m_document->setDefaultFont(font());
    m_document->setDocumentMargin(0);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->hide();
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    m_abortButton = new TVistaButton(this);
    m_abortButton->setCaption(QStringLiteral("Abort"));
    m_abortButton->setImages(&glyphs);
    m_abortButton->setImageIndex(2);
    m_abortButton->setFlat(false);
    m_abortButton->hide();
    connect(m_abortButton, &TVistaButton::OnClick, this, &TApplicationFrameMessage::abortClicked);
    m_pauseButton = new TVistaButton(this);
    m_pauseButton->setCaption(QStringLiteral("Pause"));
    m_pauseButton->setImages(&glyphs);
    m_pauseButton->setImageIndex(38);
    m_pauseButton->setFlat(false);
    m_pauseButton->hide();
    connect(m_pauseButton, &TVistaButton::OnClick, this, &TApplicationFrameMessage::pauseClicked);
    m_listener = std::make_unique<TTaskListListener>();
    m_listener->OnStart = [this](TTaskList *) { setTitle(QStringLiteral("starting!")); };
    m_listener->OnUpdate = [this](TTaskList *, int percent, const QString &step) {
        m_progress->setValue(percent);
        setTitle(step);
    };
    m_listener->OnFinish = [this](TTaskList *) { taskFinished(); };
    m_listener->OnError = [this](TTaskList *, TTaskItem *, const std::exception *error) { taskFailed(error); };
    m_listener->OnStopped = [this](TTaskList *) { taskStopped(); };
    // Comes last because it runs relayout(), which dereferences the document, the progress bar and
    // both buttons created above.
    setMessageType(fmtWarning);
}

// The listener's callbacks capture this, so it is destroyed while the panel's members still exist.
// With m_painting off, relayout() and DrawPanel() return at once.
TApplicationFrameMessage::~TApplicationFrameMessage()
{
    m_painting = false;
    m_listener.reset();
}

// Takes an int so that the range can be checked before the cast. The check treats fmtWarning and
// fmtInvParam as the lowest and highest kinds, and it throws before any field has changed.
void TApplicationFrameMessage::setMessageType(int value)
{
    if (value < fmtWarning || value > fmtInvParam)
        throw QuelvarException(QStringLiteral("unknown message type"));
    m_messageType = TFrameMessageType(value);
    const KindLook look = lookOf(m_messageType);
    m_textColor = look.text;
    m_backColor = look.background;
    setBorderColor(look.border);
    m_icon = LoadJPGImageFromResource(QString::fromLatin1(look.icon));
    relayout();
}

void TApplicationFrameMessage::setTitle(const QString &value)
{
    m_title = value;
    relayout();
}

void TApplicationFrameMessage::setDescription(const QString &value)
{
    m_description = value;
    relayout();
}

// Splits the delay, in milliseconds, into 36 timer steps. The division drops the remainder: 5000
// gives an interval of 138, so the panel closes after about 4968 ms.
void TApplicationFrameMessage::setAutohideDelay(int value)
{
    m_autohideDelay = value;
    m_countdown = CountdownSteps;
    m_timer->setInterval(value / CountdownSteps);
    if (value > 0)
        m_timer->start();
    update();
}

int TApplicationFrameMessage::countdownInterval() const
{
    return m_timer->interval();
}

bool TApplicationFrameMessage::countdownRunning() const
{
    return m_timer->isActive();
}

void TApplicationFrameMessage::countdownTick()
{
    if (m_countdown > 0)
        --m_countdown;
    // The tick that reaches zero also closes the panel, so a full countdown takes exactly 36
    // ticks.
    if (m_countdown == 0) {
        m_timer->stop();
        release();
    }
    update();
}

TTaskList *TApplicationFrameMessage::TaskList() const
{
    return m_taskList.data();
}

void TApplicationFrameMessage::setTaskList(TTaskList *value)
{
    // Drops the link to the previous list first, so that its later destruction cannot close a
    // panel that follows another list.
    if (m_taskList)
        disconnect(m_taskList, &QObject::destroyed, this, nullptr);
    m_taskList = value;
    m_listener->SetTasklist(value);
    if (value) {
        connect(value, &QObject::destroyed, this, [this] {
            // Only a panel still in task mode closes with its list; one that already shows a
            // result stays open for reading.
            if (m_messageType == fmtTask)
                release();
        });
    }
}

void TApplicationFrameMessage::setCanCancel(bool value)
{
    m_canCancel = value;
    relayout();
}

TApplicationFrame *TApplicationFrameMessage::ApplicationFrame() const
{
    return qobject_cast<TApplicationFrame *>(parentWidget());
}

// The button is a child of the panel, which therefore owns it. An empty click function is accepted
// and does nothing. Buttons are laid out from the right edge, so the first one added stands
// rightmost.
TVistaButton *TApplicationFrameMessage::AddButton(const QString &cap, int appicon, std::function<void()> click)
{
    auto *button = new TVistaButton(this);
    button->resize(90, 23);
    button->setImages(&FormSharedComponents().ilApplicationGlyphs());
    button->setImageIndex(appicon);
    button->setCaption(cap);
    button->setTextAlign(taCenter);
    button->setGlyphPos(gpLeft);
    button->setFlat(false);
    connect(button, &TVistaButton::OnClick, this, [click = std::move(click)] {
        if (click)
            click();
    });
    button->show();
    m_buttons.append(button);
    relayout();
    return button;
}

// Deletion is deferred because this is called from the panel's own mouse handler, timer slot and
// listener callbacks, which must return before the object goes. The flag makes repeated calls
// harmless.
void TApplicationFrameMessage::release()
{
    if (m_released)
        return;
    m_released = true;
    m_timer->stop();
    hide();
    deleteLater();
}

// Title and description are inserted as HTML, so markup in them takes effect and plain text has to
// be escaped beforehand, as taskFailed() does.
QString TApplicationFrameMessage::documentHtml() const
{
    // A line break of the description starts a new line of the panel, as it would
    // in plain text: a list of problems stays a list.
    QString description = m_description;
    // The two-character break is replaced first; in the other order "a\r\nb" would keep a stray
    // carriage return before the tag.
    description.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<b>") + m_title + QStringLiteral("</b><br>") + description;
}

// The prefix is added on reading and not stored in m_title, so a step title arriving through
// setTitle() cannot erase it.
QString TApplicationFrameMessage::taskCaption() const
{
    if (m_taskList && m_taskList->Paused())
        return QStringLiteral("[** PAUSED! **] ") + m_title;
    return m_title;
}

void TApplicationFrameMessage::relayout()
{
    if (!m_painting)
        return;
    const bool isTask = m_messageType == fmtTask;
    m_progress->setVisible(isTask);
    m_abortButton->setVisible(isTask && m_canCancel);
    m_pauseButton->setVisible(isTask && m_canCancel);
    const int w = width();
    int height = 0;
    if (isTask) {
        m_progress->setGeometry(IconColumn, 13, 300, 21);
        m_abortButton->setGeometry(w - 100, 12, 80, 23);
        m_pauseButton->setGeometry(w - 185, 12, 80, 23);
        height = TaskHeight;
    } else {
        m_document->setDefaultFont(font());
        m_document->setHtml(documentHtml());
        // Leaves the icon column plus 20 pixels at the right. The lower bound of 1 matters because
        // QTextDocument takes a width of -1 as "do not wrap".
        m_document->setTextWidth(std::max(1, w - 82));
        const int h = int(std::ceil(m_document->size().height()));
        int offset = 0;
        int content = h;
        // Short text is centred in a minimum height of 38: h = 30 gives offset 4, content 38 and a
        // panel height of 48. Text of h = 60 starts at offset 0 and gives 70.
        if (h <= 37) {
            offset = (38 - h) / 2;
            content = 38;
        }
        if (!m_buttons.isEmpty()) {
            int total = 5;
            int buttonHeight = 0;
            for (const TVistaButton *button : std::as_const(m_buttons)) {
                total += button->width() + 5;
                buttonHeight = std::max(buttonHeight, button->height());
            }
            const int textWidth = int(std::ceil(m_document->idealWidth()));
            // Decides whether the buttons fit beside the text. Two buttons of width 90 make total
            // 195; at w = 600 a text width of 200 leaves 122, so they stay beside it, while 400
            // leaves -78 and they go below. With h = 30 and button height 23, beside means offset
            // 18 and panel height 53, below means offset 44 and height 81.
            if (w - total - textWidth - 83 < 0) {
                offset += h + 10;
                content += buttonHeight + 10;
            } else {
                offset += h - buttonHeight + 7;
                content += 5;
            }
            int right = w - 20;
            for (TVistaButton *button : std::as_const(m_buttons)) {
                button->move(right - button->width(), offset);
                right -= button->width() + 5;
            }
        }
        height = content + 10;
    }
    // Setting the height causes a resize event, which calls relayout() again. The comparison ends
    // that recursion once the height matches.
    if (this->height() != height)
        setFixedHeight(height);
    logAbortPlace();
    update();
}

void TApplicationFrameMessage::DrawPanel(QPainter &canvas)
{
    if (!m_painting)
        return;
    DrawParentImage(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    const QColor border = TColorToQColor(BorderColor());
    const QColor back = TColorToQColor(m_backColor);
    const QColor text = TColorToQColor(m_textColor);
    canvas.setPen(border);
    canvas.setBrush(back);
    // The half-pixel inset centres the one-pixel border on the pixel grid, so its straight edges
    // stay sharp under antialiasing.
    canvas.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 3, 3);
    if (!m_icon.isNull())
        canvas.drawImage((IconColumn - m_icon.width()) / 2, 5, m_icon);

    if (m_messageType == fmtTask) {
        canvas.setPen(text);
        // The caption starts 10 pixels after the bar, 62 + 300 + 10 = 372, and stops short of
        // Pause: at width 800 it ends at 610 and the button begins at 615. On narrow panels the
        // width is held at 0.
        canvas.drawText(QRect(372, 0, std::max(0, width() - 372 - 190), TaskHeight),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, taskCaption());
        return;
    }

    // This offset must match the one in anchorAt(), or links would react beside the place where
    // they are drawn.
    const int h = int(std::ceil(m_document->size().height()));
    const int offset = h > 37 ? 0 : (38 - h) / 2;
    // The translation applies to the document only; the arc and the cross below use panel
    // coordinates again.
    canvas.save();
    canvas.translate(IconColumn, 5 + offset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text);
    m_document->documentLayout()->draw(&canvas, context);
    canvas.restore();

    // The arc grows by 10 degrees a tick, from 0 with 36 steps left to 350 with one left.
    if (m_timer->isActive() && m_countdown > 0) {
        canvas.setPen(QPen(border, 3));
        canvas.setBrush(Qt::NoBrush);
        DrawArc(canvas, width() - 9, 9, 7, 0, countdownArcAngle());
    }
    QColor crossColor = border;
    if (m_hover) {
        const QColor dark(int(std::lround(border.red() * 0.8)), int(std::lround(border.green() * 0.8)),
                          int(std::lround(border.blue() * 0.8)));
        canvas.setPen(dark);
        canvas.setBrush(dark);
        canvas.drawRoundedRect(QRect(QPoint(width() - 15, 2), QPoint(width() - 2, 16)), 1, 1);
        // On the darkened plate the cross takes the background colour, since the border colour
        // would hardly stand out there.
        crossColor = back;
    }
    canvas.setPen(QPen(crossColor, 2));
    canvas.drawLine(width() - 5, 5, width() - 12, 12);
    canvas.drawLine(width() - 12, 5, width() - 5, 12);
}

bool TApplicationFrameMessage::overCross(const QPoint &pos) const
{
    return m_messageType != fmtTask && pos.x() > width() - 15 && pos.y() < 15;
}

QString TApplicationFrameMessage::anchorAt(const QPoint &pos) const
{
    if (m_messageType == fmtTask)
        return {};
    const int h = int(std::ceil(m_document->size().height()));
    const int offset = h > 37 ? 0 : (38 - h) / 2;
    return m_document->documentLayout()->anchorAt(QPointF(pos - QPoint(IconColumn, 5 + offset)));
}

void TApplicationFrameMessage::mouseMoveEvent(QMouseEvent *event)
{
    const bool over = overCross(event->position().toPoint());
    if (over) {
        // Hovering over the cross stops the countdown for good.
        m_timer->stop();
        // Zero does not close the panel here: that happens in countdownTick(), which the stopped
        // timer no longer calls.
        m_countdown = 0;
    }
    if (over != m_hover) {
        m_hover = over;
        update();
    }
    setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TApplicationFrameMessage::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && overCross(pos)) {
        release();
        return;
    }
    // Remembered so that mouseReleaseEvent() follows a link only when press and release hit the
    // same one.
    m_pressedAnchor = anchorAt(pos);
}

void TApplicationFrameMessage::mouseReleaseEvent(QMouseEvent *event)
{
    const QString anchor = anchorAt(event->position().toPoint());
    const bool clicked = !anchor.isEmpty() && anchor == m_pressedAnchor;
    m_pressedAnchor.clear();
    if (!clicked)
        return;
    if (TApplicationFrame *frame = ApplicationFrame())
        frame->followLink(anchor);
}

void TApplicationFrameMessage::leaveEvent(QEvent *)
{
    if (m_hover) {
        m_hover = false;
        update();
    }
}

void TApplicationFrameMessage::resizeEvent(QResizeEvent *)
{
    relayout();
}

// Moving the panel shifts Abort within the window without a new layout, so its place is checked
// here too.
void TApplicationFrameMessage::moveEvent(QMoveEvent *)
{
    logAbortPlace();
}

void TApplicationFrameMessage::logAbortPlace()
{
    // A run checked without the screen (the debug log) finds the button there.
    if (!m_abortButton->isVisibleTo(window()))
        return;
    // For a panel 600 wide at the window's origin, Abort starts at 500, 12 and measures 80 by 23,
    // so the logged centre is 539 23.
    const QPoint place = m_abortButton->mapTo(window(), m_abortButton->rect().center());
    if (place == m_loggedAbortPlace)
        return;
    m_loggedAbortPlace = place;
    DebugLog().Debug(QStringLiteral("TApplicationFrameMessage.abortAt: %1 %2").arg(place.x()).arg(place.y()));
}

// Only asks the list to stop; the panel changes its look when the listener reports the end.
void TApplicationFrameMessage::abortClicked()
{
    if (m_taskList)
        m_taskList->Stop();
}

void TApplicationFrameMessage::pauseClicked()
{
    if (!m_taskList || !m_taskList->Running())
        return;
    if (m_taskList->Paused()) {
        m_taskList->Resume();
        m_pauseButton->setCaption(QStringLiteral("Pause"));
        m_pauseButton->setImageIndex(38);
        m_progressPaused = false;
        m_progress->setStyleSheet(QString());
    } else {
        m_taskList->Pause();
        m_pauseButton->setCaption(QStringLiteral("Resume"));
        m_pauseButton->setImageIndex(37);
        m_progressPaused = true;
        m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #d04040; }"));
    }
    // The caption with its paused prefix is painted by the panel itself, so changing the child
    // widgets is not enough.
    update();
}

// Without a success title the panel simply closes. Otherwise it lets go of the list and shows the
// result; a delay of 0 starts no countdown.
void TApplicationFrameMessage::taskFinished()
{
    if (SuccessTitle.isEmpty()) {
        release();
        return;
    }
    setTaskList(nullptr);
    setMessageType(fmtSuccess);
    m_title = SuccessTitle;
    setDescription(SuccessText);
    setAutohideDelay(SuccessAutohideDelay);
}

void TApplicationFrameMessage::taskStopped()
{
    // Not a failure: the user ended the run, and the page keeps what it did.
    setMessageType(fmtWarning);
    // Assigned directly because setDescription() on the next line lays out both texts at once. The
    // list stays bound, but with the kind no longer fmtTask its destruction leaves the panel open.
    m_title = AbortTitle.isEmpty() ? QStringLiteral("Task aborted .. ") : AbortTitle;
    setDescription(AbortText.isEmpty() ? QStringLiteral("The task was canceled by the user.") : AbortText);
}

void TApplicationFrameMessage::taskFailed(const std::exception *error)
{
    // An error report without an exception is shown as a stopped run.
    if (!error) {
        taskStopped();
        return;
    }
    setMessageType(fmtError);
    m_title = ErrorTitle;
    // The message is plain text: it is escaped where it becomes HTML.
    setDescription(TextToHTML(exceptionText(error)));
}
