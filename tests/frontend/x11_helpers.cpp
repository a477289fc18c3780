// Screenshots and drops through Xlib. The drop plays the source's part of
// XDND version 5: it owns the XdndSelection, sends the target XdndEnter
// (offering text/uri-list), XdndPosition until the target answers XdndStatus,
// then XdndDrop, serves the target's request for the selection with the
// file's URI, and waits for XdndFinished.
#include "x11_helpers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// An X error (a window partly off the screen cannot be read) fails the call
// it came from instead of ending the test program.
bool x_error_seen = false;
// Installed only while take_screenshot reads the image. Xlib ignores the returned value, so the
// flag is the only way the failure reaches the caller.
int note_x_error(Display*, XErrorEvent*)
{
    x_error_seen = true;
    return 0;
}

// Opens a connection as the member is initialised and closes it on scope exit, so the early
// returns below need no cleanup of their own. d is null when the display cannot be opened, and
// each user checks that first.
struct DisplayHandle {
    Display* d = XOpenDisplay(nullptr);
    ~DisplayHandle()
    {
        if (d) XCloseDisplay(d);
    }
};

// Waits for the next event, up to `deadline`.
bool next_event(Display* d, XEvent& e, Clock::time_point deadline)
{
    // XPending comes before poll because events may already sit in Xlib's own queue, where the
    // socket would no longer show them; it also flushes pending requests. The 20 ms slices let the
    // deadline be checked again while nothing arrives. An event already queued is returned even
    // after the deadline.
    while (!XPending(d)) {
        if (Clock::now() > deadline) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 20);
    }
    XNextEvent(d, &e);
    return true;
}

// Format 32 data is passed to Xlib as longs, though only 32 bits of each travel. With an empty
// event mask the server delivers the event to the client that created the window.
void send_message(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

} // namespace

bool take_screenshot(const std::string& window, Screenshot& shot, std::string& why)
{
    DisplayHandle h;
    if (!h.d) {
        why = "cannot open the display";
        return false;
    }
    const Window w = std::strtoul(window.c_str(), nullptr, 10);
    XWindowAttributes a;
    if (!XGetWindowAttributes(h.d, w, &a)) {
        why = "no such window";
        return false;
    }
    x_error_seen = false;
    XErrorHandler old = XSetErrorHandler(note_x_error);
    XImage* image = XGetImage(h.d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                              ZPixmap);
    // Errors arrive asynchronously. Waiting for the server here makes any error from the read
    // arrive while note_x_error is still installed; the handler is process-wide, so the old one is
    // put back straight after.
    XSync(h.d, False);
    XSetErrorHandler(old);
    if (!image || x_error_seen) {
        if (image) XDestroyImage(image);
        why = "the window cannot be read (is it all on the screen?)";
        return false;
    }
    shot.width = a.width;
    shot.height = a.height;
    shot.pixels.resize(static_cast<size_t>(a.width) * a.height);
    // The index matches Screenshot::at: in a window 256 wide, x 3 of row 2 is entry 515. The mask
    // drops anything above the 24 colour bits, so 0xFF102030 is stored as 0x102030.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            shot.pixels[static_cast<size_t>(y) * a.width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return true;
}

bool drop_file(const std::string& window, const std::string& path, int x, int y, double seconds, std::string& why)
{
    DisplayHandle h;
    Display* d = h.d;
    if (!d) {
        why = "cannot open the display";
        return false;
    }
    const Window target = std::strtoul(window.c_str(), nullptr, 10);
    const Window root = DefaultRootWindow(d);
    // Never mapped: it exists to own the selection and to be the address the target answers to.
    const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom aware = XInternAtom(d, "XdndAware", False);
    const Atom enter = XInternAtom(d, "XdndEnter", False);
    const Atom position = XInternAtom(d, "XdndPosition", False);
    const Atom status = XInternAtom(d, "XdndStatus", False);
    const Atom drop = XInternAtom(d, "XdndDrop", False);
    const Atom finished = XInternAtom(d, "XdndFinished", False);
    const Atom leave = XInternAtom(d, "XdndLeave", False);
    const Atom selection = XInternAtom(d, "XdndSelection", False);
    const Atom copy = XInternAtom(d, "XdndActionCopy", False);
    const Atom uri_list = XInternAtom(d, "text/uri-list", False);
    const std::string data = "file://" + path + "\r\n";

    // The target must say it takes drops.
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* prop = nullptr;
    // A missing property still returns Success, with no items, so both tests are needed. One
    // 32-bit unit is enough to show that it exists.
    if (XGetWindowProperty(d, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &left, &prop) !=
            Success ||
        items == 0) {
        if (prop) XFree(prop);
        why = "the window does not take drops (no XdndAware)";
        XDestroyWindow(d, source);
        return false;
    }
    XFree(prop);
    // Owned before XdndEnter goes out, since the target may ask for the data as soon as it knows
    // of the drag.
    XSetSelectionOwner(d, selection, source, CurrentTime);
    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(d, target, root, x, y, &root_x, &root_y, &child);

    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The top byte of the second value is the protocol version. Its low bit stays 0, meaning that
    // the types offered all fit in the last three values.
    send_message(d, target, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uri_list), 0, 0);
    // The position is in root coordinates, x in the high half: 100, 50 is sent as 6553650.
    send_message(d, target, position, static_cast<long>(source), 0, (long{root_x} << 16) | root_y, CurrentTime,
                 static_cast<long>(copy));
    bool accepted = false, dropped = false, done = false;
    XEvent e;
    while (!done) {
        if (!next_event(d, e, deadline)) {
            // A refusal returns at once, so accepted still being false here means that no status
            // came.
            why = !accepted ? "no XdndStatus from the window" : "no XdndFinished from the window";
            if (!dropped) send_message(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
            XDestroyWindow(d, source);
            return false;
        }
        // Later status messages are ignored once dropped is set, so XdndDrop is sent only once.
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            accepted = (e.xclient.data.l[1] & 1) != 0;
            if (!accepted) {
                why = "the window refused the drop";
                send_message(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
                XDestroyWindow(d, source);
                return false;
            }
            send_message(d, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused; it stays so for any type
            // but text/uri-list.
            reply.xselection.property = None;
            if (r.target == uri_list) {
                // Older clients may name no property; the convention is then to use the target
                // atom as the property.
                const Atom into = r.property != None ? r.property : r.target;
                // Written before the notify is sent, because the requestor reads the property on
                // receiving it.
                XChangeProperty(d, r.requestor, into, uri_list, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = into;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            done = true;
        }
    }
    // Destroying the window also gives up the selection, so it waits until the target has
    // finished.
    XDestroyWindow(d, source);
    XFlush(d);
    return true;
}

bool close_window(const std::string& window, std::string& why)
{
    DisplayHandle h;
    if (!h.d) {
        why = "cannot open the display";
        return false;
    }
    const Window w = std::strtoul(window.c_str(), nullptr, 10);
    const Atom protocols = XInternAtom(h.d, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(h.d, "WM_DELETE_WINDOW", False);
    // This is a request the program may answer as it likes: true means the message was sent, not
    // that the window closed.
    send_message(h.d, w, protocols, static_cast<long>(delete_window), CurrentTime, 0, 0, 0);
    return true;
}
