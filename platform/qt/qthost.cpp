// The Qt host: the layer's windows on a real display through Qt 6 Widgets.
// It is the default host whenever a display is reachable. Waiting for input
// blocks in Qt's event loop until the user does something or the next timer
// of the layer falls due, so an idle program uses no processor time. It plays
// LANTERN_SCRIPT and writes LANTERN_LOG as the headless host does, on real
// time.
#include "platform/qt/qthost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/hostlog.h"
#include "platform/userimpl.h"

namespace win::qt {
namespace {

void SayNoDisplay() {
  std::fprintf(stderr,
               "lantern: cannot open a display (DISPLAY is not set or cannot be reached); "
               "LANTERN_HOST=headless runs Lantern without one\n");
  std::fflush(stderr);
}

// While the application starts, Qt's complaints about the display are
// replaced by the one line above; a failure to connect ends the process.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) {
    SayNoDisplay();
    std::_Exit(1);
  }
}

class QtHost : public host::Host {
 public:
  const char* Name() const override { return "qt"; }

  bool Start(int, char**) override {
    if (QApplication::instance() == nullptr) {
      const char* platform = std::getenv("QT_QPA_PLATFORM");
      const char* display = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
      if (!set(platform) && !set(display) && !set(wayland)) {
        SayNoDisplay();
        return false;
      }
      // One window pixel is one device pixel: no scaling of the framebuffers.
      setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
      unsetenv("QT_SCALE_FACTOR");
      unsetenv("QT_SCREEN_SCALE_FACTORS");
      QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
      // Qt takes options of its own from its arguments; the program's
      // arguments stay the program's.
      static int argc = 1;
      static char name[] = "lantern";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
      qInstallMessageHandler(previous);
      QApplication::setQuitOnLastWindowClosed(false);
      QApplication::setApplicationName("Lantern");
      QApplication::setDesktopFileName("lantern");
    }
    clock_.start();
    return host::LoadScriptFile();
  }

  void Stop(int) override {
    ForgetModal();
    ForgetDialogs();
    ForgetTopWindows();
  }

  void ScreenSize(int* width, int* height) override {
    *width = 1024;
    *height = 768;
    if (QGuiApplication::instance() == nullptr) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect r = screen->availableGeometry();
      if (r.width() > 0 && r.height() > 0) {
        *width = r.width();
        *height = r.height();
      }
    }
  }

  DWORD Now() override { return clock_.isValid() ? DWORD(clock_.elapsed()) : 0; }

  void WaitForInput(DWORD timeoutMs) override {
    FlushPixels();
    host::SnapshotIfChanged();
    host::ScriptTurn turn = host::ScriptIdle();
    switch (turn.kind) {
      case host::ScriptTurn::Ran:
        return;
      case host::ScriptTurn::Waiting: {
        // A `wait` of the script runs on real time: input and timers
        // inside it still arrive.
        DWORD left = turn.until - Now();
        if (int32_t(left) <= 0) return;
        Block(std::min(timeoutMs, left));
        return;
      }
      case host::ScriptTurn::Ended:
        host::UserLeaves();
        return;
      case host::ScriptTurn::None:
        break;
    }
    Block(timeoutMs);
  }

  void Poll() override {
    host::ScriptPoll();
    FlushPixels();
    // A drawing looks at its queue once a row: Qt takes the user's input
    // meanwhile, without waiting, every few milliseconds (each look costs
    // more than drawing a row).
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      sinceEvents_.start();
    }
  }

  void WindowCreated(HWND hwnd) override {
    host::WindowInfo info;
    if (!host::DescribeWindow(hwnd, &info)) return;
    if (info.topLevel && !info.isDialog) TopWindowCreated(hwnd);
    else if (!info.topLevel && info.parent != nullptr) DialogChanged(info.parent);
  }
  void WindowChanged(HWND hwnd) override {
    host::WindowInfo info;
    if (!host::DescribeWindow(hwnd, &info)) return;
    if (info.isDialog) DialogChanged(hwnd);
    else if (info.topLevel) TopWindowChanged(hwnd);
    else win::qt::ControlChanged(hwnd);
  }
  void WindowDestroyed(HWND hwnd) override {
    DialogDestroyed(hwnd);
    TopWindowDestroyed(hwnd);
  }
  void PixelsChanged(HWND hwnd, const RECT& rect) override {
    host::ScriptPixels(hwnd, rect);
    TopWindowPixels(hwnd, rect);
  }
  void MenuChanged(HWND hwnd) override { TopWindowMenuChanged(hwnd); }
  void ControlChanged(HWND hwnd) override { win::qt::ControlChanged(hwnd); }
  void CursorChanged(bool wait) override { SetWaitCursor(wait); }

  int ShowMessageBox(const host::MessageBoxRequest& request) override {
    FlushPixels();
    return RunMessageBox(request);
  }
  bool ShowFileDialog(const host::FileDialogRequest& request, host::FileDialogResult* result) override {
    FlushPixels();
    return RunFileDialog(request, result);
  }
  void ShowHelp(HWND owner, const std::string& hostPath, UINT command) override {
    RunHelp(owner, hostPath, command);
  }

  void InputArrived() {
    input_ = true;
    if (loop_ != nullptr) loop_->quit();
  }

 private:
  // Runs Qt's event loop until the user posts something or `ms` passed.
  void Block(DWORD ms) {
    input_ = false;
    if (ms == 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
    QEventLoop loop;
    QTimer timer;
    if (ms != host::kWaitForever) {
      timer.setSingleShot(true);
      timer.setTimerType(Qt::PreciseTimer);
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      timer.start(int(std::min<DWORD>(ms, 0x7FFFFFFF)));
    }
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }

  static constexpr qint64 kEventsEveryMs = 10;
  QElapsedTimer clock_;
  QElapsedTimer sinceEvents_;
  QEventLoop* loop_ = nullptr;
  bool input_ = false;
};

QtHost g_host;

}  // namespace

host::Host& Instance() { return g_host; }

void InputArrived() { g_host.InputArrived(); }

void RegisterQtHost() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  host::RegisterHost(&g_host);
}

}  // namespace win::qt

#ifdef LANTERN_SANITIZE_BUILD
// Qt and the libraries under it keep caches for the life of the process
// (fonts, the platform plugin, the style); the leak checker is told so for
// every program that links this host. The program's own memory is still
// checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\nleak:libxcb\nleak:libX11\n"
         "leak:libdbus\nleak:libgobject\n";
}
#endif
