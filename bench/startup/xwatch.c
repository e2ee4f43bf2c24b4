// SPDX-License-Identifier: MIT
// Starts a program and reports, from outside it, when its top-level window
// is first painted and when the banner colour shows at a point of it, with
// its memory at first paint and a while later.
//
// usage: xwatch [--banner-at X,Y --banner-colour RRGGBB] [--timeout MS] [--later MS] -- PROGRAM ARGS...
// X,Y is a point of the window's client area.
// Prints one line: first_paint_ms banner_ms rss_paint_kb pss_paint_kb rss_later_kb
// pss_later_kb helpers_pss_kb (banner_ms -1 when not asked or not seen).
#define _GNU_SOURCE
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Rss and Pss of one process, in kB, from smaps_rollup.
static void memory_of(pid_t pid, long* rss, long* pss) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
    *rss = *pss = 0;
    FILE* f = fopen(path, "r");
    if (!f) return;
    while (fgets(line, sizeof line, f)) {
        sscanf(line, "Rss: %ld kB", rss);
        sscanf(line, "Pss: %ld kB", pss);
    }
    fclose(f);
}

static pid_t parent_of(pid_t pid) {
    char path[64], buffer[512];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    char* end = strrchr(buffer, ')');
    int ppid = 0;
    if (end) sscanf(end + 2, "%*c %d", &ppid);
    return ppid;
}

// Pss of every descendant of `root`: the browser engine's helper processes.
static long helpers_pss(pid_t root) {
    long total = 0;
    DIR* proc = opendir("/proc");
    struct dirent* entry;
    while (proc && (entry = readdir(proc))) {
        pid_t pid = atoi(entry->d_name);
        if (pid <= 0 || pid == root) continue;
        for (pid_t p = parent_of(pid); p > 1; p = parent_of(p)) {
            if (p == root) {
                long rss, pss;
                memory_of(pid, &rss, &pss);
                total += pss;
                break;
            }
        }
    }
    if (proc) closedir(proc);
    return total;
}

static unsigned pixel_at(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)x, (int16_t)y, 1, 1, ~0u), NULL);
    unsigned value = 0;
    if (image && xcb_get_image_data_length(image) >= 4) memcpy(&value, xcb_get_image_data(image), 4);
    free(image);
    return value & 0xFFFFFF;
}

int main(int argc, char** argv) {
    int bx = -1, by = -1, timeout = 20000, later = 3000;
    unsigned colour = 0;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (!strcmp(argv[i], "--banner-at") && i + 1 < argc) sscanf(argv[++i], "%d,%d", &bx, &by);
        else if (!strcmp(argv[i], "--banner-colour") && i + 1 < argc) colour = (unsigned)strtoul(argv[++i], NULL, 16);
        else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--later") && i + 1 < argc) later = atoi(argv[++i]);
    }
    if (i + 1 >= argc) {
        fprintf(stderr, "usage: xwatch [options] -- PROGRAM ARGS...\n");
        return 2;
    }

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "xwatch: cannot open the display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL);
    const xcb_query_extension_reply_t* damage_ext = xcb_get_extension_data(c, &xcb_damage_id);
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }

    double first_paint = -1, banner = -1;
    long rss_paint = 0, pss_paint = 0;
    xcb_window_t window = 0;
    while (now_ms() - start < timeout) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(c))) {
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_MAP_NOTIFY && !window) {
                xcb_map_notify_event_t* map = (xcb_map_notify_event_t*)event;
                xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), NULL);
                // The program's main window, not Qt's helper windows.
                if (g && g->width >= 300 && g->height >= 200) {
                    window = map->window;
                    xcb_damage_damage_t damage = xcb_generate_id(c);
                    xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(c);
                }
                free(g);
            } else if (damage_ext && type == damage_ext->first_event + XCB_DAMAGE_NOTIFY && first_paint < 0) {
                first_paint = now_ms() - start;
                memory_of(pid, &rss_paint, &pss_paint);
            }
            free(event);
        }
        if (first_paint >= 0 && bx >= 0 && banner < 0) {
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, window, screen->root, (int16_t)bx, (int16_t)by), NULL);
            if (at && pixel_at(c, screen->root, at->dst_x, at->dst_y) == colour) banner = now_ms() - start;
            free(at);
        }
        const bool banner_done = bx < 0 || banner >= 0;
        if (first_paint >= 0 && banner_done && now_ms() - start >= first_paint + later) break;
        // Until the first paint, wake on the server's next event alone, so
        // that the time is not rounded up to a polling step; after it, look
        // at the banner's pixel every 2 ms.
        struct pollfd server = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
        const int wait_ms = first_paint < 0 ? (int)(timeout - (now_ms() - start)) + 1 : 2;
        poll(&server, 1, wait_ms > 0 ? wait_ms : 0);
    }
    long rss_later, pss_later;
    memory_of(pid, &rss_later, &pss_later);
    const long helpers = helpers_pss(pid);
    printf("%.1f %.1f %ld %ld %ld %ld %ld\n", first_paint, banner, rss_paint, pss_paint, rss_later, pss_later, helpers);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    xcb_disconnect(c);
    return first_paint >= 0 ? 0 : 1;
}
