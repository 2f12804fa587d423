// ping_probe: how long the interface thread of a running program leaves its windows without an
// answer, measured from outside. Every INTERVAL ms it sends the window manager's ping
// (_NET_WM_PING) to one window of the process PID that takes it, and waits for the answer,
// which the toolkit sends to the root window: the round trip is the time the thread was busy
// with something else. One line per answer on standard output:
//     <wall-clock ms when sent> <round trip ms>
// Windows are looked up again (the whole tree, by _NET_WM_PID) whenever none is known and after
// every answer that took longer than a second, since windows come and go.
//   ping_probe PID [INTERVAL_MS]        ends when the process ends
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static Atom wmProtocols, netWmPing, netWmPid;

static int IgnoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static long long NowMs(clockid_t which) {
    struct timespec ts;
    clock_gettime(which, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static int TakesPing(Display* d, Window w, unsigned long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    int match = 0;
    if (XGetWindowProperty(d, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        match = (*(unsigned long*)data == pid);
    if (data) XFree(data);
    if (!match) return 0;
    Atom* protocols = NULL;
    int n = 0, found = 0;
    if (XGetWMProtocols(d, w, &protocols, &n)) {
        for (int i = 0; i < n; ++i)
            if (protocols[i] == netWmPing) found = 1;
        XFree(protocols);
    }
    return found;
}

static Window Find(Display* d, Window top, unsigned long pid, int depth) {
    if (TakesPing(d, top, pid)) return top;
    if (depth == 0) return 0;
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, top, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = Find(d, children[i], pid, depth - 1);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: ping_probe PID [INTERVAL_MS]\n");
        return 2;
    }
    const unsigned long pid = strtoul(argv[1], NULL, 10);
    const int interval = argc > 2 ? atoi(argv[2]) : 20;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "ping_probe: no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    setvbuf(stdout, NULL, _IOLBF, 0);
    wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    netWmPing = XInternAtom(d, "_NET_WM_PING", False);
    netWmPid = XInternAtom(d, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, StructureNotifyMask);
    Window target = 0;
    unsigned long serial = 1;
    while (kill((pid_t)pid, 0) == 0) {
        if (!target) target = Find(d, root, pid, 3);
        if (!target) {
            usleep(50 * 1000);
            continue;
        }
        XEvent ping;
        memset(&ping, 0, sizeof ping);
        ping.xclient.type = ClientMessage;
        ping.xclient.window = target;
        ping.xclient.message_type = wmProtocols;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = (long)netWmPing;
        ping.xclient.data.l[1] = (long)++serial;  // the "timestamp" comes back as sent
        ping.xclient.data.l[2] = (long)target;
        const long long sentWall = NowMs(CLOCK_REALTIME);
        const long long sent = NowMs(CLOCK_MONOTONIC);
        XSendEvent(d, target, False, NoEventMask, &ping);
        XFlush(d);
        int answered = 0;
        while (!answered) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == ClientMessage && e.xclient.message_type == wmProtocols &&
                    (Atom)e.xclient.data.l[0] == netWmPing &&
                    (unsigned long)e.xclient.data.l[1] == serial)
                    answered = 1;
            }
            if (answered) break;
            if (kill((pid_t)pid, 0) != 0) return 0;
            if (NowMs(CLOCK_MONOTONIC) - sent > 30000) break;  // the window went: look again
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 5);
        }
        const long long took = NowMs(CLOCK_MONOTONIC) - sent;
        if (answered) printf("%lld %lld\n", sentWall, took);
        if (!answered || took > 1000) target = 0;
        if (took < interval) usleep((useconds_t)(interval - took) * 1000);
    }
    XCloseDisplay(d);
    return 0;
}
