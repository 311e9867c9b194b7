// Drives a program's windows on an X display as a person would, for the
// whole-program window tests: it finds a window by its title, clicks at a
// place in it, types keys into it, asks it to close and photographs the screen.
// Events are sent with XSendEvent, which needs nothing beyond the core protocol.
//
//   xdrive window REGEX [TIMEOUT_MS]   print the id of the first shown window whose title matches
//   xdrive click WINDOW X Y [BUTTON]   click at X, Y of the window (its deepest shown child there)
//   xdrive focus WINDOW                give the window the keyboard focus
//   xdrive key WINDOW KEYS             type a key such as "ctrl+s", "F5", "Return" or "a"
//   xdrive type WINDOW TEXT            type plain Latin-1 text
//   xdrive close WINDOW                ask the window to close, as a window manager's close button does
//   xdrive shot FILE [WINDOW]          save the screen (or the window) as a PNG file once it has come to rest
//
// DISPLAY names the display. Exit code 0 on success, 1 when a window is not
// found in time, 2 on bad use.
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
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

// The deepest shown window under a point of the given window, with the point in its coordinates.
Window deepestAt(Display *display, Window window, int &x, int &y)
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
    }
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
        if (now != last || isOneColour(now)) {
            last = now;
            unchanged.restart();
        } else if (unchanged.elapsed() >= 2000) {
            break;
        }
    }
    return !last.isNull() && last.save(fileName, "PNG");
}

int usage()
{
    std::fputs("usage: xdrive window REGEX [TIMEOUT_MS] | click WINDOW X Y [BUTTON] | focus WINDOW |\n"
               "       key WINDOW KEYS | type WINDOW TEXT | close WINDOW | shot FILE [WINDOW]\n",
               stderr);
    return 2;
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

    if (command == QLatin1String("shot")) {
        Window window = DefaultRootWindow(display.get());
        bool ok = true;
        if (argc > 3)
            window = windowArgument(argv[3], ok);
        if (!ok)
            return usage();
        return shot(display.get(), window, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }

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
        for (const QChar c : QString::fromLatin1(argv[3])) {
            if (!typeKey(display.get(), window, static_cast<KeySym>(c.unicode()), 0))
                return 2;
        }
        return 0;
    }
    if (command == QLatin1String("close")) {
        closeWindow(display.get(), window);
        return 0;
    }
    return usage();
}
