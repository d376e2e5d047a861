// The Qt host's tests run their body as the program would run: through
// RunGuiProgram on the Qt host, here on Qt's offscreen platform. The body
// makes windows through the layer and plays the user on the Qt widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/host.h"
#include "platform/qt/qthost.h"
#include "platform/testing.h"
#include "platform/win.h"

namespace qt_test {

inline std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}

inline int RunBody(int, char**) {
  Body()();
  return 0;
}

// Qt's offscreen platform says what it cannot do (raise a window, ...) on
// every window: not the tests' business.
inline void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg || text.startsWith("This plugin does not support")) return;
  std::fprintf(stderr, "%s\n", qPrintable(text));
}

class QtHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LANTERN_HOST", "qt", 1);
    win::qt::RegisterQtHost();
    qInstallMessageHandler(QuietQt);
    win::testing::ResetLayer();
  }
  void TearDown() override {
    win::testing::ResetLayer();
    setenv("LANTERN_HOST", "headless", 1);
    unsetenv("LANTERN_DISPLAY_BPP");
  }
  // Runs `body` on the Qt host.
  void OnQt(std::function<void()> body) {
    Body() = std::move(body);
    char name[] = "test_qt";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(win::host::RunGuiProgram(1, argv, RunBody), 0);
    Body() = nullptr;
  }
};

// Takes the program's messages and Qt's events until `done` holds (or a
// few seconds passed, so that a fault fails the test instead of hanging it).
inline bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  win::MSG m;
  while (!done()) {
    if (clock.elapsed() > 5000) return false;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      if (m.message == win::WM_QUIT) continue;
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Runs `step` from Qt's loop once `ready` holds: the user acting while the
// program waits inside a modal exchange.
inline void WhenReady(std::function<bool()> ready, std::function<void()> step) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, step] {
    if (!ready()) return;
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start(5);
}

}  // namespace qt_test
