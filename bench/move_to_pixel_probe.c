/* How long a pointer move takes to reach the screen: with the left button held (through the X
 * test extension), the pointer is moved along a zigzag inside a box, one step at a time, and each
 * step is timed from the move to the X server's first damage report that covers the pointer's new
 * place (the painted pixel under it). The program drawing there must already be running.
 *
 *   move_to_pixel_probe X0 Y0 X1 Y1 STEP COUNT INTERVAL_MS
 *
 * Prints "move-to-pixel-ms median MS p90 MS shown N missed M": the steps whose place was not
 * damaged within half a second count as missed. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void Sleep(double s) {
    struct timespec t = {(time_t)s, (long)((s - (double)(time_t)s) * 1e9)};
    nanosleep(&t, NULL);
}

static int Compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static void Drain(Display* dpy) {
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
}

/* Waits until a damage report covers (x, y); the seconds it took from `since`, or -1. */
static double WaitForDamageAt(Display* dpy, int eventBase, int x, int y, double since) {
    for (;;) {
        double left = since + 0.5 - Seconds();
        if (left <= 0) return -1;
        if (!XPending(dpy)) {
            struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, (int)(left * 1000) + 1);
            if (!XPending(dpy)) continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != eventBase + XDamageNotify) continue;
        XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
        if (x >= d->area.x && x < d->area.x + d->area.width && y >= d->area.y &&
            y < d->area.y + d->area.height)
            return Seconds() - since;
    }
}

int main(int argc, char** argv) {
    if (argc < 8) {
        fprintf(stderr, "usage: %s X0 Y0 X1 Y1 STEP COUNT INTERVAL_MS\n", argv[0]);
        return 2;
    }
    int x0 = atoi(argv[1]), y0 = atoi(argv[2]), x1 = atoi(argv[3]), y1 = atoi(argv[4]);
    int step = atoi(argv[5]), count = atoi(argv[6]);
    double interval = atof(argv[7]) / 1000.0;
    if (step < 1 || count < 1 || count > 100000) return 2;
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0, xtest = 0;
    if (!XDamageQueryExtension(dpy, &eventBase, &errorBase) ||
        !XTestQueryExtension(dpy, &xtest, &xtest, &major, &minor)) {
        fprintf(stderr, "the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    XDamageCreate(dpy, root, XDamageReportRawRectangles);
    XTestFakeMotionEvent(dpy, -1, x0, y0, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XFlush(dpy);
    Sleep(0.3); /* past a press's own delay (Brackwen confirms a stroke after 0.04 s) */
    XSync(dpy, False);
    Drain(dpy);

    double* took = malloc(sizeof(double) * (size_t)count);
    int shown = 0, missed = 0;
    int x = x0, y = y0, dx = step;
    for (int i = 0; i < count; ++i) {
        int nx = x + dx;
        if (nx > x1 || nx < x0) {
            dx = -dx;
            y += step;
            if (y > y1) y = y0;
        } else {
            x = nx;
        }
        Drain(dpy);
        double t0 = Seconds();
        XTestFakeMotionEvent(dpy, -1, x, y, 0);
        XFlush(dpy);
        double t = WaitForDamageAt(dpy, eventBase, x, y, t0);
        if (t < 0)
            ++missed;
        else
            took[shown++] = t * 1000.0;
        double rest = t0 + interval - Seconds();
        if (rest > 0) Sleep(rest);
    }
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    qsort(took, (size_t)shown, sizeof(double), Compare);
    if (shown)
        printf("move-to-pixel-ms median %.2f p90 %.2f shown %d missed %d\n", took[shown / 2],
               took[(shown * 9) / 10], shown, missed);
    else
        printf("move-to-pixel-ms median none p90 none shown 0 missed %d\n", missed);
    free(took);
    XCloseDisplay(dpy);
    return 0;
}
