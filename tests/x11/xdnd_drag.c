/* A Linux program dragging files onto a window by the X drag-and-drop protocol (XDND), as
 * a Linux file manager does: it offers the files as text/uri-list with the copy action only,
 * waits until the window answers, then (once told to go on) drops them.
 *
 *   xdnd_drag TITLE RESULT GO FILE...
 *
 * TITLE: part of the target window's title. RESULT: a file it writes as it goes:
 * "status <accepted> <action>" once the window has answered over it, then "finished" after
 * the drop. GO: a file whose appearance lets it drop (the caller looks at the window while
 * the files are held). Gives up after twenty seconds. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <libgen.h>
#include <sys/inotify.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static Atom aAware, aEnter, aPosition, aStatus, aDrop, aFinished, aLeave, aSelection, aCopy,
    aUriList, aNetName, aUtf8;

static int TitleHas(Window w, const char* part) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* name = NULL;
  int found = 0;
  if (XGetWindowProperty(dpy, w, aNetName, 0, 4096, False, aUtf8, &type, &format, &n, &after,
                         &name) == Success && name) {
    found = strstr((const char*)name, part) != NULL;
    XFree(name);
  }
  return found;
}

static Window Find(Window w, const char* part) {
  if (TitleHas(w, part)) return w;
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  Window hit = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !hit; ++i) hit = Find(children[i], part);
    if (children) XFree(children);
  }
  return hit;
}

static void Send(Window target, Window source, Atom type, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.display = dpy;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)source;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(dpy, target, False, NoEventMask, &e);
  XFlush(dpy);
}

static void Write(const char* path, const char* text) {
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.part", path);
  FILE* f = fopen(temp, "w");
  if (!f) return;
  fputs(text, f);
  fclose(f);
  rename(temp, path);
}

/* Waits until the X server sends something or, with `watch` (an inotify descriptor, or -1),
 * a name changes in the folder watched; at most until `deadline`. 0 once it is past. */
static int Await(int watch, time_t deadline) {
  XFlush(dpy);
  if (XPending(dpy)) return 1;
  const time_t now = time(NULL);
  if (now >= deadline) return 0;
  fd_set in;
  FD_ZERO(&in);
  const int x = ConnectionNumber(dpy);
  FD_SET(x, &in);
  if (watch >= 0) FD_SET(watch, &in);
  struct timeval left = {deadline - now, 0};
  if (select((watch > x ? watch : x) + 1, &in, NULL, NULL, &left) < 0) return 0;
  if (watch >= 0 && FD_ISSET(watch, &in)) {
    char events[4096];
    if (read(watch, events, sizeof events) < 0) return 0;
  }
  return 1;
}

static void AppendUri(char* out, size_t size, const char* path) {
  size_t len = strlen(out);
  len += snprintf(out + len, size - len, "file://");
  for (const unsigned char* p = (const unsigned char*)path; *p && len + 4 < size; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
        strchr("/-_.~", *p))
      out[len++] = (char)*p;
    else
      len += snprintf(out + len, size - len, "%%%02X", *p);
  }
  snprintf(out + len, size - len, "\r\n");
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: xdnd_drag TITLE RESULT GO FILE...\n");
    return 2;
  }
  const char *title = argv[1], *result = argv[2], *go = argv[3];
  static char uris[1 << 16];
  for (int i = 4; i < argc; ++i) AppendUri(uris, sizeof uris, argv[i]);
  dpy = XOpenDisplay(NULL);
  if (!dpy) return 1;
  aAware = XInternAtom(dpy, "XdndAware", False);
  aEnter = XInternAtom(dpy, "XdndEnter", False);
  aPosition = XInternAtom(dpy, "XdndPosition", False);
  aStatus = XInternAtom(dpy, "XdndStatus", False);
  aDrop = XInternAtom(dpy, "XdndDrop", False);
  aFinished = XInternAtom(dpy, "XdndFinished", False);
  aLeave = XInternAtom(dpy, "XdndLeave", False);
  aSelection = XInternAtom(dpy, "XdndSelection", False);
  aCopy = XInternAtom(dpy, "XdndActionCopy", False);
  aUriList = XInternAtom(dpy, "text/uri-list", False);
  aNetName = XInternAtom(dpy, "_NET_WM_NAME", False);
  aUtf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Window root = DefaultRootWindow(dpy);
  const time_t deadline = time(NULL) + 20;
  /* A window not there yet is looked for again as windows come and go. */
  XSelectInput(dpy, root, SubstructureNotifyMask);
  Window target = 0;
  while (!(target = Find(root, title))) {
    if (!Await(-1, deadline)) return 1;
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
    }
  }
  XSelectInput(dpy, root, NoEventMask);
  char goFolder[4096];
  snprintf(goFolder, sizeof goFolder, "%s", go);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, dirname(goFolder), IN_CREATE | IN_MOVED_TO) < 0) return 1;
  /* The drop goes to the window that says it takes XDND: the found one or an ancestor. */
  for (Window w = target;;) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* version = NULL;
    if (XGetWindowProperty(dpy, w, aAware, 0, 1, False, AnyPropertyType, &type, &format, &n,
                           &after, &version) == Success && version) {
      XFree(version);
      target = w;
      break;
    }
    Window r, parent, *children = NULL;
    unsigned int count;
    if (!XQueryTree(dpy, w, &r, &parent, &children, &count)) return 1;
    if (children) XFree(children);
    if (parent == r || parent == 0) break;
    w = parent;
  }
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy, target, &attrs);
  int x, y;
  Window child;
  XTranslateCoordinates(dpy, target, root, attrs.width / 2, attrs.height / 2, &x, &y, &child);
  const Window source = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(dpy, aSelection, source, CurrentTime);
  Send(target, source, aEnter, 5L << 24, (long)aUriList, 0, 0);
  Send(target, source, aPosition, 0, ((long)x << 16) | y, CurrentTime, (long)aCopy);
  int answered = 0, dropped = 0;
  while (Await(watch, deadline)) {
    if (answered && !dropped && access(go, F_OK) == 0) {
      Send(target, source, aDrop, 0, CurrentTime, 0, 0);
      dropped = 1;
    }
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == SelectionRequest) {
        XSelectionRequestEvent* r = &e.xselectionrequest;
        XEvent reply;
        memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r->requestor;
        reply.xselection.selection = r->selection;
        reply.xselection.target = r->target;
        reply.xselection.time = r->time;
        reply.xselection.property = None;
        if (r->target == aUriList) {
          const Atom property = r->property ? r->property : r->target;
          XChangeProperty(dpy, r->requestor, property, aUriList, 8, PropModeReplace,
                          (const unsigned char*)uris, (int)strlen(uris));
          reply.xselection.property = property;
        }
        XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
        XFlush(dpy);
      } else if (e.type == ClientMessage && e.xclient.message_type == aStatus && !answered) {
        char text[256], *name = e.xclient.data.l[4] ? XGetAtomName(dpy, (Atom)e.xclient.data.l[4]) : NULL;
        snprintf(text, sizeof text, "status %ld %s\n", e.xclient.data.l[1] & 1, name ? name : "None");
        if (name) XFree(name);
        Write(result, text);
        answered = 1;
      } else if (e.type == ClientMessage && e.xclient.message_type == aFinished) {
        Write(result, "finished\n");
        XCloseDisplay(dpy);
        return 0;
      }
    }
  }
  if (!dropped) Send(target, source, aLeave, 0, 0, 0, 0);
  XCloseDisplay(dpy);
  return 1;
}
