/*
 * Runs the processes and the X connection that the window tests need. Xvfb::Start spawns a server
 * and blocks until it reports its display number, Child spawns the program under test with an
 * edited environment and its output in a log file, and XClient opens its own connection to look at
 * and drive the window. Child's waits poll the log file and the process state, with Reap as the
 * one place that collects the exit status. FindWindow must succeed before Grab, Click or
 * RequestClose, since these act on the window id it stores.
 */
#include "tests/app/desktop/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace xtest {
namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because a time point counted in double seconds doesn't convert implicitly to
// the clock's own integer ticks.
Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

::Display* D(void* display) {
    // The header holds the connection as void*, so files that include it don't pull in Xlib and
    // its macros.
    return static_cast<::Display*>(display);
}

}  // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    // An empty PATH entry, as in "/bin::/usr/bin", leaves just the name, which is then looked up
    // in the current directory.
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

Xvfb::~Xvfb() {
    Kill();
}

bool Xvfb::Start(std::string& error) {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
        error = "Xvfb is not installed";
        return false;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    // -displayfd: the server picks a free display and writes its number to the pipe when ready.
    std::vector<std::string> args = {program,     "-displayfd", std::to_string(pipeFds[1]),
                                     "-screen",   "0",          "1280x1024x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child drops the read end but inherits the write end under the same number, which is the
    // number passed after -displayfd.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the read below: while it stays open, a
    // server that dies without writing would never give end of file and the read would hang.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        error = "Xvfb did not start";
        return false;
    }
    // Stored before the display number is read, so that Kill can end and reap the server if none
    // comes.
    pid_ = pid;
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        error = "Xvfb gave no display number";
        Kill();
        return false;
    }
    // Reading "7" and a newline gives ":7", the form that DISPLAY and XOpenDisplay take.
    display_ = ":" + number;
    return true;
}

void Xvfb::Kill() {
    // Makes a second call harmless, such as the destructor's after a test has killed the server.
    // It also keeps -1 away from kill, which would signal every process it may reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the server has ended, so its connections are closed by the time Kill returns.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

Child::~Child() {
    // A child already reaped is left alone, because its pid may belong to another process by now.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
}

bool Child::Start(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& set, const std::vector<std::string>& unset,
                  const std::string& logFile) {
    logFile_ = logFile;
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : unset) drop = drop || u == name;
        // Inherited entries that `set` names are dropped too, so each has one value: with
        // "DISPLAY=:7" in `set`, an inherited "DISPLAY=:0" doesn't reach the child.
        for (const std::string& s : set) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating keeps lines of an earlier run from satisfying WaitForLog.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open, as file actions run in order. Both streams then share one file offset,
    // so neither overwrites the other's output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    pid_ = pid;
    return true;
}

std::string Child::Log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Child::Reap(bool block) {
    // The status can be collected once only; a later waitpid on the same pid would fail, so the
    // stored result answers from here on.
    if (ended_) return true;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (done != pid_) return false;
    ended_ = true;
    status_ = status;
    return true;
}

bool Child::WaitForLog(const std::string& text, double seconds) {
    const auto deadline = After(seconds);
    while (Clock::now() < deadline) {
        if (Log().find(text) != std::string::npos) return true;
        // The log is read again after the end is seen, since the child may have written the text
        // between the look above and its exit.
        if (Reap(false)) return Log().find(text) != std::string::npos;
        Pause();
    }
    return false;
}

int Child::WaitForExit(double seconds) {
    const auto deadline = After(seconds);
    while (!Reap(false) && Clock::now() < deadline) Pause();
    if (!ended_) {
        kill(pid_, SIGKILL);
        Reap(true);
        return -2;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XClient::~XClient() {
    if (display_) XCloseDisplay(D(display_));
}

bool XClient::FindWindow(const std::string& title) {
    ::Display* d = D(display_);
    Window root = DefaultRootWindow(d);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Forgets the earlier window, so a failed search leaves 0 and Grab and Click refuse to act.
    window_ = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return false;
    for (unsigned i = 0; i < count && !window_; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(d, children[i], &name) && name) {
            // Only direct children of the root are searched, which is where top-level windows sit
            // when no window manager reparents them. The window must also be viewable, because
            // XGetImage fails on an unmapped one.
            if (title == name && XGetWindowAttributes(d, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                window_ = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return window_ != 0;
}

Shot XClient::Grab() {
    Shot shot;
    ::Display* d = D(display_);
    XWindowAttributes attributes;
    if (!window_ || !XGetWindowAttributes(d, window_, &attributes)) return shot;
    XImage* image = XGetImage(d, window_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* out = &shot.rgb[(static_cast<std::size_t>(y) * shot.width + x) * 3];
            // The shifts rely on red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel
            // 0x336699 gives 0x33, 0x66, 0x99.
            out[0] = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<std::uint8_t>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    return shot;
}

bool XClient::Click(int x, int y) {
    ::Display* d = D(display_);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!window_ || !XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest moves the pointer in screen coordinates: with the window at (100, 50), its pixel (270,
    // 480) becomes (370, 530).
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
    // XSync sends the buffered requests and waits for the server to handle them, so the pauses
    // between move, press and release are counted from when each took effect.
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return true;
}

void XClient::RequestClose() {
    ::Display* d = D(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. It is a request, so the app still has to quit by itself, which WaitForExit can then
    // check.
    XSendEvent(d, window_, False, NoEventMask, &event);
    XSync(d, False);
}

}  // namespace xtest
