// Inside the Qt host only: what its parts (the host itself, top-level
// windows, dialogs, the modal exchanges) share, and the hooks its tests use.
#pragma once

#include <QWidget>
#include <string>

#include "platform/host.h"

class QEventLoop;

namespace win::qt {

void RegisterQtHost();

// The host after RegisterQtHost (also when another host is current).
host::Host& Instance();

// The user did something that posted a message: a wait in progress ends.
void InputArrived();

// --- Top-level windows (qtwindow.cpp) ------------------------------------------------------------
void TopWindowCreated(HWND hwnd);
void TopWindowChanged(HWND hwnd);
void TopWindowDestroyed(HWND hwnd);
void TopWindowMenuChanged(HWND hwnd);
void TopWindowPixels(HWND hwnd, const RECT& rect);
// Brings the changed rows of every window to the screen.
void FlushPixels();
void ForgetTopWindows();
// The Qt window showing a layer window (a top-level window or a dialog);
// null when it has none.
QWidget* WidgetFor(HWND hwnd);
// The canvas showing a top-level window's client area, and its menu bar.
QWidget* CanvasFor(HWND hwnd);
QWidget* MenuBarFor(HWND hwnd);

// --- Dialogs (qtdialog.cpp) -----------------------------------------------------------------------
void DialogChanged(HWND dialog);
void DialogDestroyed(HWND dialog);
void ControlChanged(HWND control);
QWidget* DialogWidgetFor(HWND dialog);
QWidget* ControlWidgetFor(HWND control);
void ForgetDialogs();
// The dialog font's base units in pixels (average character width, height).
void DialogBaseUnits(int* x, int* y);

// --- Modal exchanges (qtmodal.cpp) -----------------------------------------------------------------
int RunMessageBox(const host::MessageBoxRequest& request);
bool RunFileDialog(const host::FileDialogRequest& request, host::FileDialogResult* result);
void RunHelp(HWND owner, const std::string& hostPath, UINT command);
void SetWaitCursor(bool wait);
void ForgetModal();
// The help viewer while it is open (tests).
QWidget* HelpViewer();

// Text between the layer (UTF-8) and Qt.
inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string U(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace win::qt
