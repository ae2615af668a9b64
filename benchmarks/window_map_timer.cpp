// window_map_timer COMMAND [ARGS...]
// Starts COMMAND on the X display of $DISPLAY and prints, on one line,
//   map_ms=<ms from fork to the first top-level window mapped> maxrss_kb=<peak RSS>
// The program is left running for 300 ms after its window maps (so the peak
// includes its first paint), then ended with SIGTERM.  Exit status 1 when no
// window maps within 10 s.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_map_timer COMMAND [ARGS...]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "window_map_timer: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes_checked(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double mapped = -1;
    pollfd pfd{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (mapped < 0 && NowMs() - start < 10000) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0)
                mapped = NowMs() - start;
            free(event);
        }
        if (mapped < 0)
            poll(&pfd, 1, 50);
    }
    if (mapped >= 0)
        usleep(300 * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(connection);
    if (mapped < 0) {
        std::fprintf(stderr, "window_map_timer: no window mapped\n");
        return 1;
    }
    std::printf("map_ms=%.2f maxrss_kb=%ld\n", mapped, usage.ru_maxrss);
    return 0;
}
