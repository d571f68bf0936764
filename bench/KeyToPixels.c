// Key press to pixels, as a person sees it: presses a key with XTest and polls one pixel of the
// screen every half millisecond until it shows the colour expected, printing the milliseconds.
//   [RATE_KEYSYM=3] key-to-pixels press X Y KEYSYM GAP_MS R,G,B [R,G,B...]
//       for each colour: waits until GAP_MS after the previous press (or until the previous picture
//       showed, if later), presses KEYSYM, and times the pixel at X Y turning to the colour
//   key-to-pixels wait X Y R,G,B
//       times the pixel at X Y turning to the colour, from now
//   key-to-pixels start X Y R,G,B COMMAND [ARG...]
//       starts COMMAND and times the pixel at X Y turning to the colour; the program keeps running
//   key-to-pixels start-anywhere R,G,B COMMAND [ARG...]
//       the same for a window whose place is not known before it shows: the time until some
//       row of the screen (every 50th) has kMinRun pixels of the colour (more than a thumbnail)
// A time of -1 is a picture that did not show within five seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int got[3];

static int Near(Display* d, int x, int y, const int want[3]) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    got[0] = (int)((p >> 16) & 255);
    got[1] = (int)((p >> 8) & 255);
    got[2] = (int)(p & 255);
    for (int i = 0; i < 3; ++i)
        if (abs(got[i] - want[i]) > 40) return 0;
    return 1;
}

// Whether some row of the screen (every 50th, one request each) has at least kMinRun pixels of
// the colour: a picture shown somewhere, not a stray icon.
enum { kRowStep = 50, kMinRun = 150 };
static int SomewhereOnScreen(Display* d, const int want[3]) {
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    for (int y = kRowStep; y < height; y += kRowStep) {
        XImage* row = XGetImage(d, DefaultRootWindow(d), 0, y, (unsigned)width, 1, AllPlanes, ZPixmap);
        if (!row) continue;
        int count = 0;
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(row, x, 0);
            const int c[3] = {(int)((p >> 16) & 255), (int)((p >> 8) & 255), (int)(p & 255)};
            if (abs(c[0] - want[0]) <= 40 && abs(c[1] - want[1]) <= 40 && abs(c[2] - want[2]) <= 40) ++count;
        }
        XDestroyImage(row);
        if (count >= kMinRun) return 1;
    }
    return 0;
}

// Polls until the pixel shows the colour; the milliseconds from `from`, or -1.
static double WaitFor(Display* d, int x, int y, const int want[3], double from) {
    while (Now() - from < 5000) {
        if (Near(d, x, y, want)) return Now() - from;
        usleep(500);
    }
    fprintf(stderr, "key-to-pixels: at %d,%d %d,%d,%d, not %d,%d,%d\n", x, y, got[0], got[1], got[2], want[0], want[1],
            want[2]);
    return -1;
}

static void Colour(const char* text, int out[3]) {
    if (sscanf(text, "%d,%d,%d", &out[0], &out[1], &out[2]) != 3) {
        fprintf(stderr, "not a colour: %s\n", text);
        exit(2);
    }
}

// Starts the command, which keeps running; its output is not ours (the caller reads ours to its end).
static void Launch(char** command) {
    if (fork() == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(command[0], command);
        _exit(127);
    }
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: key-to-pixels press X Y KEYSYM GAP_MS R,G,B...\n"
                        "       key-to-pixels start X Y R,G,B COMMAND [ARG...]\n"
                        "       key-to-pixels start-anywhere R,G,B COMMAND [ARG...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) return 2;
    if (strcmp(argv[1], "start-anywhere") == 0) {
        int want[3];
        Colour(argv[2], want);
        const double from = Now();
        Launch(argv + 3);
        while (Now() - from < 5000) {
            if (SomewhereOnScreen(d, want)) {
                printf("%.2f\n", Now() - from);
                return 0;
            }
            usleep(1000);
        }
        printf("-1\n");
        return 0;
    }
    if (argc < 5) return 2;
    const int x = atoi(argv[2]), y = atoi(argv[3]);
    if (strcmp(argv[1], "wait") == 0) {
        int want[3];
        Colour(argv[4], want);
        printf("%.2f\n", WaitFor(d, x, y, want, Now()));
        return 0;
    }
    if (strcmp(argv[1], "start") == 0) {
        int want[3];
        Colour(argv[4], want);
        const double from = Now();
        Launch(argv + 5);
        printf("%.2f\n", WaitFor(d, x, y, want, from));
        return 0;
    }
    const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[4]));
    const double gap = atof(argv[5]);
    // With RATE_KEYSYM set, Ctrl and that key are pressed half a gap after each picture showed
    // (a rating given to every picture while browsing), unmeasured.
    const char* rate = getenv("RATE_KEYSYM");
    const KeyCode rateKey = rate ? XKeysymToKeycode(d, XStringToKeysym(rate)) : 0;
    const KeyCode control = XKeysymToKeycode(d, XStringToKeysym("Control_L"));
    double last = Now() - gap;
    for (int i = 6; i < argc; ++i) {
        int want[3];
        Colour(argv[i], want);
        const double wait = last + gap - Now();
        if (wait > 0) usleep((useconds_t)(wait * 1000));
        last = Now();
        XTestFakeKeyEvent(d, key, True, 0);
        XTestFakeKeyEvent(d, key, False, 0);
        XFlush(d);
        printf("%.2f\n", WaitFor(d, x, y, want, last));
        fflush(stdout);
        if (rateKey) {
            usleep((useconds_t)(gap * 500));
            XTestFakeKeyEvent(d, control, True, 0);
            XTestFakeKeyEvent(d, rateKey, True, 0);
            XTestFakeKeyEvent(d, rateKey, False, 0);
            XTestFakeKeyEvent(d, control, False, 0);
            XFlush(d);
        }
    }
    XCloseDisplay(d);
    return 0;
}
