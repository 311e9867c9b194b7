// Drives a program's windows on an X display as a person would, for the
// whole-program window tests: it finds a window by its title, clicks at a
// place in it, types keys into it, drops files on it, asks it to close and
// photographs the screen. Events are sent with XSendEvent, which needs nothing
// beyond the core protocol; a drop is an XDND exchange with xdrive as its source.
//
//   xdrive window REGEX [TIMEOUT_MS]   print the id of the first shown window whose title matches
//   xdrive click WINDOW X Y [BUTTON]   click at X, Y of the window (its deepest shown child there)
//   xdrive focus WINDOW                give the window the keyboard focus
//   xdrive key WINDOW KEYS             type a key such as "ctrl+s", "F5", "Return" or "a"
//   xdrive type WINDOW TEXT [DELAY_MS] type plain Latin-1 text, with a pause after each key as a person types
//   xdrive drop WINDOW X Y PATH...     drag the files or folders onto X, Y of the window and drop them
//   xdrive close WINDOW                ask the window to close, as a window manager's close button does
//   xdrive shot FILE [WINDOW]          save the screen (or the window) as a PNG file once it has come to rest
//   xdrive grab FILE [WINDOW]          save the screen (or the window) as a PNG file as it is now
//   xdrive clipboard FILE              save the text the clipboard holds (as UTF-8) in the file
//
// DISPLAY names the display. Exit code 0 on success, 1 when a window is not
// found in time or a drop fails (the reason on standard error), 2 on bad use.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct XFreer
{
    void operator()(void *data) const { XFree(data); }
};

QString windowTitle(Display *display, Window window)
{
    // Qt writes the UTF-8 title to _NET_WM_NAME and a Latin-1 one to WM_NAME.
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, netName, 0, 4096, False, utf8, &type, &format, &count, &rest, &data)
            == Success
        && data) {
        const std::unique_ptr<unsigned char, XFreer> owner(data);
        if (type == utf8 && format == 8)
            return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count));
    }
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const std::unique_ptr<char, XFreer> owner(name);
        return QString::fromLatin1(name);
    }
    return {};
}

bool isShown(Display *display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Window> findWindow(Display *display, Window parent, const QRegularExpression &title)
{
    Window root = 0;
    Window parentOut = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return std::nullopt;
    const std::unique_ptr<Window, XFreer> owner(children);
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children[i];
        if (isShown(display, child) && title.match(windowTitle(display, child)).hasMatch())
            return child;
        if (const std::optional<Window> found = findWindow(display, child, title))
            return found;
    }
    return std::nullopt;
}

// Walks down from the window through the shown windows under a point, given in the
// window's coordinates, until stop holds for one below it; that window, or the
// deepest one, with the point in its coordinates.
Window descend(Display *display, Window window, int &x, int &y, const std::function<bool(Window)> &stop)
{
    Window current = window;
    for (;;) {
        Window child = None;
        int childX = 0;
        int childY = 0;
        if (!XTranslateCoordinates(display, current, current, x, y, &childX, &childY, &child) || child == None)
            return current;
        int inChildX = 0;
        int inChildY = 0;
        Window ignored = None;
        XTranslateCoordinates(display, current, child, x, y, &inChildX, &inChildY, &ignored);
        current = child;
        x = inChildX;
        y = inChildY;
        if (stop(current))
            return current;
    }
}

// The deepest shown window under a point of the given window, with the point in its coordinates.
Window deepestAt(Display *display, Window window, int &x, int &y)
{
    return descend(display, window, x, y, [](Window) { return false; });
}

void rootPoint(Display *display, Window window, int x, int y, int &rootX, int &rootY)
{
    Window ignored = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
}

void send(Display *display, Window window, long mask, XEvent &event)
{
    XSendEvent(display, window, True, mask, &event);
    XSync(display, False);
}

void click(Display *display, Window window, int x, int y, unsigned int button)
{
    int targetX = x;
    int targetY = y;
    const Window target = deepestAt(display, window, targetX, targetY);
    int rootX = 0;
    int rootY = 0;
    rootPoint(display, target, targetX, targetY, rootX, rootY);

    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = target;
    motion.xmotion.root = DefaultRootWindow(display);
    motion.xmotion.x = targetX;
    motion.xmotion.y = targetY;
    motion.xmotion.x_root = rootX;
    motion.xmotion.y_root = rootY;
    motion.xmotion.same_screen = True;
    motion.xmotion.time = CurrentTime;
    send(display, target, PointerMotionMask, motion);

    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = target;
    press.xbutton.root = DefaultRootWindow(display);
    press.xbutton.x = targetX;
    press.xbutton.y = targetY;
    press.xbutton.x_root = rootX;
    press.xbutton.y_root = rootY;
    press.xbutton.button = button;
    press.xbutton.same_screen = True;
    press.xbutton.time = CurrentTime;
    send(display, target, ButtonPressMask, press);

    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    release.xbutton.state = Button1Mask << (button - 1);
    send(display, target, ButtonReleaseMask, release);
}

void focus(Display *display, Window window)
{
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// "ctrl+shift+s" → modifier mask and key symbol; NoSymbol when unknown.
KeySym parseKeys(const QString &keys, unsigned int &modifiers)
{
    modifiers = 0;
    const QStringList parts = keys.split(QLatin1Char('+'));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString modifier = parts.at(i).toLower();
        if (modifier == QLatin1String("ctrl"))
            modifiers |= ControlMask;
        else if (modifier == QLatin1String("shift"))
            modifiers |= ShiftMask;
        else if (modifier == QLatin1String("alt"))
            modifiers |= Mod1Mask;
        else
            return NoSymbol;
    }
    return XStringToKeysym(parts.constLast().toLatin1().constData());
}

bool typeKey(Display *display, Window window, KeySym symbol, unsigned int modifiers)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        return false;
    // An upper-case letter or a shifted sign needs Shift when its key's first symbol differs.
    if (XkbKeycodeToKeysym(display, code, 0, 0) != symbol && XkbKeycodeToKeysym(display, code, 0, 1) == symbol)
        modifiers |= ShiftMask;
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = code;
    event.xkey.state = modifiers;
    event.xkey.same_screen = True;
    event.xkey.time = CurrentTime;
    send(display, window, KeyPressMask, event);
    event.xkey.type = KeyRelease;
    send(display, window, KeyReleaseMask, event);
    return true;
}

void closeWindow(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    send(display, window, NoEventMask, event);
}

QImage grab(Display *display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            line[x] = qRgb(static_cast<int>((pixel & image->red_mask) >> 16),
                           static_cast<int>((pixel & image->green_mask) >> 8), static_cast<int>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return picture;
}

// Whether two pictures differ in more than a blinking text cursor's few pixels.
bool differs(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return true;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (lineA[x] != lineB[x] && ++changed > 100)
                return true;
        }
    }
    return false;
}

bool isOneColour(const QImage &picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

// Saves the picture once something is drawn and nothing changed for two seconds
// (a load or a run has come to rest), or after 30 seconds as it is then.
bool shot(Display *display, Window window, const QString &fileName)
{
    QElapsedTimer clock;
    clock.start();
    QImage last = grab(display, window);
    QElapsedTimer unchanged;
    unchanged.start();
    while (clock.elapsed() < 30000) {
        QThread::msleep(100);
        const QImage now = grab(display, window);
        if (now.isNull())
            return false;
        if (differs(now, last) || isOneColour(now)) {
            last = now;
            unchanged.restart();
        } else if (unchanged.elapsed() >= 2000) {
            break;
        }
    }
    return !last.isNull() && last.save(fileName, "PNG");
}

// ---------------------------------------------------------------- drag and drop

// The XDND protocol version this source speaks.
constexpr long XdndVersion = 5;

// The XDND version a window announces through its XdndAware property; 0 when it takes no drops.
long xdndAwareVersion(Display *display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "XdndAware", False), 0, 1, False, XA_ATOM, &type,
                           &format, &count, &rest, &data)
            != Success
        || !data)
        return 0;
    const std::unique_ptr<unsigned char, XFreer> owner(data);
    if (type != XA_ATOM || format != 32 || count < 1)
        return 0;
    return *reinterpret_cast<const long *>(data);
}

// The XDND-aware window under a point of the root window: the outermost one on the
// way down from the root to the deepest shown window there, as a window manager's
// frame holds the program's window.
std::optional<Window> dropTargetAt(Display *display, int rootX, int rootY)
{
    const auto aware = [display](Window window) { return xdndAwareVersion(display, window) > 0; };
    int x = rootX;
    int y = rootY;
    const Window found = descend(display, DefaultRootWindow(display), x, y, aware);
    if (found == DefaultRootWindow(display) || !aware(found))
        return std::nullopt;
    return found;
}

// "text/uri-list" for the paths: absolute file URIs, each line ended by CR LF.
QByteArray uriList(const QStringList &paths)
{
    QByteArray list;
    for (const QString &path : paths)
        list += QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toEncoded() + "\r\n";
    return list;
}

// One drag of files from a hidden window of xdrive's own to the target window.
class DropSource
{
public:
    DropSource(Display *display, Window target, long version, QByteArray uris)
        : m_display(display), m_target(target), m_version(version), m_uris(std::move(uris))
    {
        const Window root = DefaultRootWindow(display);
        m_window = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display, m_window, PropertyChangeMask);
        m_selection = XInternAtom(display, "XdndSelection", False);
        m_uriListType = XInternAtom(display, "text/uri-list", False);
        m_copy = XInternAtom(display, "XdndActionCopy", False);
    }
    ~DropSource() { XDestroyWindow(m_display, m_window); }
    DropSource(const DropSource &) = delete;
    DropSource &operator=(const DropSource &) = delete;

    // Runs the exchange up to the target's XdndFinished; the reason it failed, empty on success.
    QString drop(int rootX, int rootY)
    {
        m_time = serverTime();
        XSetSelectionOwner(m_display, m_selection, m_window, m_time);
        if (XGetSelectionOwner(m_display, m_selection) != m_window)
            return QStringLiteral("could not own the XdndSelection");

        sendToTarget("XdndEnter", {long(m_window), m_version << 24, long(m_uriListType), 0, 0});
        sendToTarget("XdndPosition", {long(m_window), 0, (long(rootX) << 16) | (long(rootY) & 0xffff), long(m_time),
                                      long(m_copy)});
        const std::optional<XClientMessageEvent> status = waitForMessage("XdndStatus", 10000);
        if (!status)
            return leave(QStringLiteral("the target sent no XdndStatus within 10 s"));
        if (!(status->data.l[1] & 1))
            return leave(QStringLiteral("the target refused the drop"));

        sendToTarget("XdndDrop", {long(m_window), 0, long(m_time), 0, 0});
        // The target asks for the data while it handles the drop, and may open a page
        // before it reports the drop finished.
        const std::optional<XClientMessageEvent> finished = waitForMessage("XdndFinished", 45000);
        if (!finished)
            return QStringLiteral("the target sent no XdndFinished within 45 s");
        if (m_version >= 5 && !(finished->data.l[1] & 1))
            return QStringLiteral("the target did not accept the dropped data");
        if (!m_dataSent)
            return QStringLiteral("the target finished without asking for the dropped data");
        return {};
    }

private:
    // A timestamp of the server: the time of a property change on our window.
    Time serverTime()
    {
        const Atom stamp = XInternAtom(m_display, "XDRIVE_TIMESTAMP", False);
        XChangeProperty(m_display, m_window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event{};
        XWindowEvent(m_display, m_window, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    void sendToTarget(const char *type, std::array<long, 5> data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        event.xclient.window = m_target;
        event.xclient.message_type = XInternAtom(m_display, type, False);
        event.xclient.format = 32;
        std::copy(data.begin(), data.end(), event.xclient.data.l);
        send(m_display, m_target, NoEventMask, event);
    }

    QString leave(const QString &reason)
    {
        sendToTarget("XdndLeave", {long(m_window), 0, 0, 0, 0});
        return reason;
    }

    // Handles the events for our window until a client message of the type comes;
    // selection requests are answered on the way.
    std::optional<XClientMessageEvent> waitForMessage(const char *type, int timeoutMs)
    {
        const Atom wanted = XInternAtom(m_display, type, False);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (!XPending(m_display)) {
                QThread::msleep(5);
                continue;
            }
            XEvent event{};
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
            else if (event.type == ClientMessage && event.xclient.message_type == wanted)
                return event.xclient; // only this one drag is under way: whichever window of the target answers
        }
        return std::nullopt;
    }

    // Gives the uri-list (or the list of the types on offer) to the window that asked for the selection.
    void answer(const XSelectionRequestEvent &request)
    {
        const Atom targets = XInternAtom(m_display, "TARGETS", False);
        const Atom property = request.property == None ? request.target : request.property;
        bool given = false;
        if (request.selection == m_selection && request.target == m_uriListType) {
            XChangeProperty(m_display, request.requestor, property, m_uriListType, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(m_uris.constData()), int(m_uris.size()));
            given = true;
            m_dataSent = true;
        } else if (request.selection == m_selection && request.target == targets) {
            const std::array<Atom, 2> offered = {targets, m_uriListType};
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered.data()), int(offered.size()));
            given = true;
        }
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = m_display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = given ? property : None;
        reply.xselection.time = request.time;
        send(m_display, request.requestor, NoEventMask, reply);
    }

    Display *m_display;
    Window m_target;
    long m_version;
    QByteArray m_uris;
    Window m_window = None;
    Atom m_selection = None;
    Atom m_uriListType = None;
    Atom m_copy = None;
    Time m_time = CurrentTime;
    bool m_dataSent = false;
};

// Drags the paths onto X, Y of the window and drops them there; the reason it failed, empty on success.
QString drop(Display *display, Window window, int x, int y, const QStringList &paths)
{
    int rootX = 0;
    int rootY = 0;
    rootPoint(display, window, x, y, rootX, rootY);
    const std::optional<Window> target = dropTargetAt(display, rootX, rootY);
    if (!target)
        return QStringLiteral("no window that takes drops (XdndAware) is under %1, %2").arg(rootX).arg(rootY);
    const long version = std::min(xdndAwareVersion(display, *target), XdndVersion);
    if (version < 3)
        return QStringLiteral("the window under the point speaks XDND version %1, older than 3").arg(version);
    DropSource source(display, *target, version, uriList(paths));
    return source.drop(rootX, rootY);
}

int usage()
{
    std::fputs("usage: xdrive window REGEX [TIMEOUT_MS] | click WINDOW X Y [BUTTON] | focus WINDOW |\n"
               "       key WINDOW KEYS | type WINDOW TEXT [DELAY_MS] | drop WINDOW X Y PATH... | close WINDOW |\n"
               "       shot FILE [WINDOW] | grab FILE [WINDOW] | clipboard FILE\n",
               stderr);
    return 2;
}

// Asks the clipboard's owner for its text as UTF-8 and saves it in the file;
// false when there is none or the owner does not answer within 10 s.
bool saveClipboard(Display *display, const QString &file)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom target = XInternAtom(display, "XDRIVE_CLIPBOARD", False);
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, clipboard, utf8, target, requestor, CurrentTime);
    XFlush(display);
    QElapsedTimer clock;
    clock.start();
    bool saved = false;
    bool answered = false;
    while (!answered && clock.elapsed() < 10000) {
        if (!XPending(display)) {
            QThread::msleep(10);
            continue;
        }
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type != SelectionNotify || event.xselection.requestor != requestor)
            continue;
        answered = true;
        if (event.xselection.property == None)
            break;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, requestor, target, 0, 1L << 24, True, AnyPropertyType, &type, &format, &count,
                               &rest, &data)
                == Success
            && data) {
            const std::unique_ptr<unsigned char, XFreer> owner(data);
            QFile out(file);
            saved = format == 8 && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && out.write(reinterpret_cast<const char *>(data), static_cast<qint64>(count)) == qint64(count);
        }
    }
    XDestroyWindow(display, requestor);
    return saved;
}

Window windowArgument(const char *text, bool &ok)
{
    return static_cast<Window>(QString::fromLatin1(text).toULong(&ok, 0));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("xdrive: cannot open the display\n", stderr);
        return 2;
    }
    const QString command = QString::fromLatin1(argv[1]);

    if (command == QLatin1String("window")) {
        const QRegularExpression title(QString::fromUtf8(argv[2]));
        if (!title.isValid())
            return usage();
        const int timeout = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 30000;
        QElapsedTimer clock;
        clock.start();
        do {
            if (const std::optional<Window> found = findWindow(display.get(), DefaultRootWindow(display.get()), title)) {
                std::printf("%lu\n", *found);
                return 0;
            }
            QThread::msleep(50);
        } while (clock.elapsed() < timeout);
        std::fputs("xdrive: no such window\n", stderr);
        return 1;
    }

    if (command == QLatin1String("shot") || command == QLatin1String("grab")) {
        Window window = DefaultRootWindow(display.get());
        bool ok = true;
        if (argc > 3)
            window = windowArgument(argv[3], ok);
        if (!ok)
            return usage();
        const QString file = QString::fromLocal8Bit(argv[2]);
        if (command == QLatin1String("grab")) {
            const QImage now = grab(display.get(), window);
            return !now.isNull() && now.save(file, "PNG") ? 0 : 1;
        }
        return shot(display.get(), window, file) ? 0 : 1;
    }

    if (command == QLatin1String("clipboard"))
        return saveClipboard(display.get(), QString::fromLocal8Bit(argv[2])) ? 0 : 1;

    bool ok = false;
    const Window window = windowArgument(argv[2], ok);
    if (!ok)
        return usage();
    if (command == QLatin1String("click") && argc >= 5) {
        const unsigned int button = argc > 5 ? QString::fromLatin1(argv[5]).toUInt() : 1;
        if (button < 1 || button > 5)
            return usage();
        click(display.get(), window, QString::fromLatin1(argv[3]).toInt(), QString::fromLatin1(argv[4]).toInt(), button);
        return 0;
    }
    if (command == QLatin1String("focus")) {
        focus(display.get(), window);
        return 0;
    }
    if (command == QLatin1String("key") && argc >= 4) {
        unsigned int modifiers = 0;
        const KeySym symbol = parseKeys(QString::fromLatin1(argv[3]), modifiers);
        if (symbol == NoSymbol)
            return usage();
        return typeKey(display.get(), window, symbol, modifiers) ? 0 : 2;
    }
    if (command == QLatin1String("type") && argc >= 4) {
        const unsigned long delay = argc > 4 ? QString::fromLatin1(argv[4]).toULong() : 0;
        for (const QChar c : QString::fromLatin1(argv[3])) {
            if (!typeKey(display.get(), window, static_cast<KeySym>(c.unicode()), 0))
                return 2;
            if (delay > 0)
                QThread::msleep(delay);
        }
        return 0;
    }
    if (command == QLatin1String("drop") && argc >= 6) {
        QStringList paths;
        for (int i = 5; i < argc; ++i)
            paths << QString::fromLocal8Bit(argv[i]);
        const QString failure = drop(display.get(), window, QString::fromLatin1(argv[3]).toInt(),
                                     QString::fromLatin1(argv[4]).toInt(), paths);
        if (failure.isEmpty())
            return 0;
        std::fprintf(stderr, "xdrive: drop failed: %s\n", failure.toLocal8Bit().constData());
        return 1;
    }
    if (command == QLatin1String("close")) {
        closeWindow(display.get(), window);
        return 0;
    }
    return usage();
}
