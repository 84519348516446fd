/* Starts a program on the current X display and prints how long it took until it first drew
 * something of size on the screen, by the X server's own damage reports on the root window. A
 * window mapped with a plain background is not a frame: the damaged area must show at least two
 * colours.
 *
 *   first_frame_probe MIN_AREA TIMEOUT_MS PROGRAM [ARGS...]
 *
 * Prints "pid PID" as soon as the program runs, then "first-frame-ms MS" (or "first-frame-ms
 * none" when nothing that large was drawn in time), and leaves the program running. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double Seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s MIN_AREA TIMEOUT_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    long minArea = atol(argv[1]);
    double timeout = atof(argv[2]) / 1000.0;
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(dpy, &eventBase, &errorBase)) {
        fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    XDamageCreate(dpy, root, XDamageReportRawRectangles);
    XSync(dpy, False);
    /* Drop what was drawn before the start. */
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }

    double start = Seconds();
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        dup2(2, 1); /* the program's output goes with its errors, not into our report */
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    printf("pid %d\n", (int)pid);
    fflush(stdout);

    for (;;) {
        double left = start + timeout - Seconds();
        if (left <= 0) break;
        if (!XPending(dpy)) {
            struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, (int)(left * 1000) + 1);
            if (!XPending(dpy)) continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != eventBase + XDamageNotify) continue;
        XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
        if ((long)d->area.width * (long)d->area.height < minArea) continue;
        double at = Seconds();
        XImage* img = XGetImage(dpy, root, d->area.x, d->area.y, d->area.width, d->area.height,
                                AllPlanes, ZPixmap);
        if (!img) continue;
        unsigned long first = XGetPixel(img, 0, 0);
        int varied = 0;
        for (int y = 0; y < img->height && !varied; y += 3)
            for (int x = 0; x < img->width; x += 3)
                if (XGetPixel(img, x, y) != first) {
                    varied = 1;
                    break;
                }
        XDestroyImage(img);
        if (varied) {
            printf("first-frame-ms %.1f\n", (at - start) * 1000.0);
            return 0;
        }
    }
    printf("first-frame-ms none\n");
    return 0;
}
