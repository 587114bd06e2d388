#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Test helpers around an X server of the test's own: Xvfb on a free display, a child process with
// its log in a file, and X input and screenshots through the server (XTest and XGetImage).
namespace xtest {

// Where a program is on the PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

class Xvfb {
  public:
    Xvfb() = default;
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Starts Xvfb on a display number it picks itself (free, so tests can run side by side).
    bool Start(std::string& error);
    void Kill();
    const std::string& Display() const { return display_; }

  private:
    int pid_ = -1;
    std::string display_;
};

class Child {
  public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts `program` with `arguments`, the environment changed by `set` ("NAME=value") and
    // `unset` (names), stdout and stderr into `logFile`.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& set, const std::vector<std::string>& unset,
               const std::string& logFile);
    std::string Log() const;
    // Waits until the log holds `text`; false after `seconds` or when the child ended without it.
    bool WaitForLog(const std::string& text, double seconds);
    // The exit status once it ended by itself within `seconds`; -1 when killed by a signal, -2 when
    // it was still running (it is then killed).
    int WaitForExit(double seconds);

  private:
    int pid_ = -1;
    std::string logFile_;
    int status_ = 0;
    bool ended_ = false;
    bool Reap(bool block);
};

// An RGB image, top row first, as the X server holds it.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint8_t At(int x, int y, int c) const {
        return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c];
    }
};

// A connection to the X server, acting on the top-level window of a title.
class XClient {
  public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool Connected() const { return display_ != nullptr; }

    bool FindWindow(const std::string& title);
    // The window's contents as the server has them.
    Shot Grab();
    // A left click at window pixel (x, y), top-left origin, through XTest: the server makes real
    // motion and button events, which the app reads from its own connection.
    bool Click(int x, int y);
    // What a window manager sends when the user closes the window.
    void RequestClose();

  private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace xtest
