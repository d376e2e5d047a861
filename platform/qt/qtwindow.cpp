// The Qt host's top-level windows: a caption with the system menu and the
// minimise box only (the program alone sizes its windows), the menu bar made
// from the window's menu, and the client area showing the window's
// framebuffer one window pixel per device pixel. Changed rows reach the
// screen each time the program looks at its queue, which a drawing does once
// a row, so a picture builds from the top down.
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <map>
#include <memory>

#include "platform/display.h"
#include "platform/qt/qthost.h"

namespace win::qt {
namespace {

// Each layer window has one TopWindow, found by its handle, which holds a menu bar and a Canvas.
// The layer owns the state: Sync and SyncMenu ask the host to describe the window and bring the
// widgets into line. Pixels go a separate way: TopWindowPixels only widens a dirty rectangle, and
// FlushPixels later copies that part of the framebuffer into the canvas's image and paints it.
// Input runs the other way, through host calls such as KeyStroke and MouseClick, with InputArrived
// called once the layer has taken it.
class TopWindow;

class Canvas : public QWidget {
 public:
  Canvas(TopWindow* top, QWidget* parent);
  QImage image;  // what the screen shows of the client area

 protected:
  // Painting reads `image` and not the framebuffer, so an uncovered window shows the rows of the
  // last flush, not half-reported ones.
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    QRect r = e->rect();
    p.drawImage(r.topLeft(), image, r);
    // Beyond the framebuffer (never, but for a window not yet sized): black.
    QRegion rest = QRegion(r) - QRegion(image.rect());
    for (const QRect& b : rest) p.fillRect(b, Qt::black);
  }
  void mousePressEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  // Qt sends moves only after the enter was accepted, so the checks of dragEnterEvent are not
  // repeated here.
  void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
  void dropEvent(QDropEvent* e) override;

 private:
  TopWindow* top_;
};

// The local files among dropped addresses, in the order of the drop.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> out;
  if (data == nullptr || !data->hasUrls()) return out;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) out.push_back(U(url.toLocalFile()));
  return out;
}

// A key as the program sees it: a virtual key and the character it gives.
bool VirtualKey(const QKeyEvent* e, WPARAM* vk, char* ch) {
  // False only when a key gives neither a virtual key nor a character. Shift+1 on a US layout
  // arrives as "!", which no range or table entry matches: it passes with *vk 0 and *ch '!'.
  int key = e->key();
  QString text = e->text();
  *ch = 0;
  // Characters beyond ASCII leave *ch at 0. A key giving "é" therefore has neither value, and the
  // function returns false.
  if (text.size() == 1 && text[0].unicode() < 0x80) *ch = char(text[0].unicode());
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    *vk = WPARAM('A' + (key - Qt::Key_A));
  } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    *vk = WPARAM('0' + (key - Qt::Key_0));
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    *vk = WPARAM(0x70 + (key - Qt::Key_F1));
  } else {
    static const std::pair<int, WPARAM> kKeys[] = {
        {Qt::Key_Space, VK_SPACE}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},
        {Qt::Key_Home, 0x24},        {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},
        {Qt::Key_Right, 0x27},       {Qt::Key_Down, 0x28},      {Qt::Key_Insert, 0x2D},
        {Qt::Key_Delete, 0x2E},
    };
    *vk = 0;
    for (const auto& k : kKeys)
      if (k.first == key) *vk = k.second;
    if (*vk == 0 && *ch == 0) return false;
  }
  return true;
}

class TopWindow : public QWidget {
 public:
  explicit TopWindow(HWND hwnd) : hwnd_(hwnd) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout holds the window at its size hint, the fixed canvas plus the menu bar, so it
    // follows setFixedSize on the canvas and the user cannot drag it larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    bar_ = new QMenuBar(this);
    // Keeps the bar inside the window even on desktops that have a shared menu bar of their own.
    bar_->setNativeMenuBar(false);
    bar_->hide();
    layout->setMenuBar(bar_);
    canvas_ = new Canvas(this, this);
    layout->addWidget(canvas_);
    // Focus given to the window lands on the canvas. The canvas handles no keys, so Qt hands them
    // up to this class's keyPressEvent.
    setFocusProxy(canvas_);
  }

  HWND hwnd() const { return hwnd_; }
  Canvas* canvas() const { return canvas_; }
  QMenuBar* bar() const { return bar_; }
  // Client pixels reported but not yet copied to the canvas's image. FlushPixels empties it.
  QRect dirty;

  // Can be called at any time and repeatedly: it reads the whole description again and changes
  // title, icon, size and place only where they differ from what was last applied.
  void Sync() {
    host::WindowInfo info;
    if (!host::DescribeWindow(hwnd_, &info)) return;
    if (windowTitle() != Q(info.text)) setWindowTitle(Q(info.text));
    // The icon is compared by address, so the picture is converted again only when the layer hands
    // over another template.
    if (info.icon != nullptr && info.icon != icon_) {
      icon_ = info.icon;
      if (icon_->width > 0 && icon_->height > 0 && icon_->width <= 256 && icon_->height <= 256) {
        // This QImage only borrows the template's pixels; copy() gives the conversion memory of
        // its own.
        QImage picture(reinterpret_cast<const uchar*>(icon_->pixels), icon_->width, icon_->height,
                       icon_->width * 4, QImage::Format_ARGB32);
        QIcon icon(QPixmap::fromImage(picture.copy()));
        setWindowIcon(icon);
        if (QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
          if (app->windowIcon().isNull()) app->setWindowIcon(icon);
      }
    }
    bar_->setEnabled(info.enabled);
    canvas_->setEnabled(info.enabled);
    // Must come before showMinimized and showNormal below. changeEvent compares the new state with
    // this field, and a change made here would otherwise go back to the layer as the user's
    // command.
    minimized_ = info.minimized;
    // A minimised window keeps its canvas size and image, so they are still there when it is
    // restored.
    if (!info.minimized) {
      QSize size(info.clientWidth, info.clientHeight);
      if (canvas_->size() != size || canvas_->minimumSize() != size) canvas_->setFixedSize(size);
      if (canvas_->image.size() != size) {
        // A new image has none of the framebuffer's pixels yet, so all of it is marked dirty and
        // the next flush fills it.
        canvas_->image = QImage(size, QImage::Format_RGB32);
        canvas_->image.fill(Qt::black);
        dirty = QRect(QPoint(0, 0), size);
      }
    }
    QPoint at(info.window.left, info.window.top);
    // Compared with the last place the layer gave, not with where the widget is now. A window the
    // user has dragged therefore stays put until the layer itself moves it.
    if (at != placed_) {
      placed_ = at;
      move(at);
    }
    if (info.visible != isVisible() && !info.visible) hide();
    if (info.visible) {
      if (info.minimized && !isMinimized()) {
        showMinimized();
      } else if (!info.minimized && (isMinimized() || !isVisible())) {
        // Reached only when the window was hidden or minimised, so a Sync for a new title, say,
        // does not bring a window that is already showing to the front.
        showNormal();
        raise();
        activateWindow();
      }
    }
  }

  // Actions are made anew only when texts, ids or structure changed; otherwise just their states
  // are set. `shown_` has to keep the old menu until the comparison is done.
  void SyncMenu() {
    std::vector<host::MenuInfo> menu = host::DescribeMenuBar(hwnd_);
    if (!SameShape(menu, shown_)) Build(menu);
    ApplyStates(menu, 0);
    shown_ = std::move(menu);
    bar_->setVisible(!shown_.empty());
  }

  // The popups show the items' states as they are when they open.
  void RefreshMenuStates() {
    std::vector<host::MenuInfo> menu = host::DescribeMenuBar(hwnd_);
    if (SameShape(menu, shown_)) ApplyStates(menu, 0);
    else SyncMenu();
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the program decides whether its window goes
    if (host::SystemCommand(hwnd_, SC_CLOSE)) InputArrived();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    bool min = isMinimized();
    // Tells the layer only of changes it does not know about. `minimized_` follows only when the
    // command was taken.
    if (min != minimized_ && host::SystemCommand(hwnd_, min ? SC_MINIMIZE : SC_RESTORE)) {
      minimized_ = min;
      InputArrived();
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    WPARAM vk;
    char ch;
    // Keys with Ctrl, Alt or Meta are left to Qt. Shift is let through because its effect is
    // already in the character. VirtualKey must run before KeyStroke, since it fills vk and ch.
    if ((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 &&
        VirtualKey(e, &vk, &ch) && host::KeyStroke(vk, ch)) {
      InputArrived();
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  // Grey and check marks are left out on purpose: they change often and ApplyStates can set them
  // on the existing actions.
  static bool SameShape(const std::vector<host::MenuInfo>& a, const std::vector<host::MenuInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].text != b[i].text || a[i].id != b[i].id || a[i].separator != b[i].separator ||
          !SameShape(a[i].items, b[i].items))
        return false;
    return true;
  }

  // Fills `actions_` parent first, then its children. A menu File (Open, separator, Exit) followed
  // by Help gives File 0, Open 1, separator 2, Exit 3, Help 4. ApplyStates walks the same order,
  // so the two must change together.
  void Build(const std::vector<host::MenuInfo>& menu) {
    bar_->clear();
    actions_.clear();
    for (const host::MenuInfo& item : menu) {
      if (!item.items.empty()) {
        QMenu* popup = bar_->addMenu(Q(item.text));
        actions_.push_back(popup->menuAction());
        // Connected for the bar's own popups only; one refresh covers their submenus too, as
        // ApplyStates goes through the whole tree.
        QObject::connect(popup, &QMenu::aboutToShow, this, [this] { RefreshMenuStates(); });
        Fill(popup, item.items);
      } else {
        actions_.push_back(AddCommand(bar_, item));
      }
    }
  }

  void Fill(QMenu* menu, const std::vector<host::MenuInfo>& items) {
    for (const host::MenuInfo& item : items) {
      if (item.separator) {
        actions_.push_back(menu->addSeparator());
      } else if (!item.items.empty()) {
        QMenu* sub = menu->addMenu(Q(item.text));
        actions_.push_back(sub->menuAction());
        Fill(sub, item.items);
      } else {
        actions_.push_back(AddCommand(menu, item));
      }
    }
  }

  // The item's text keeps its access letter ("&") and the shortcut text
  // after a tab, which the menu shows at the right.
  QAction* AddCommand(QWidget* menu, const host::MenuInfo& item) {
    auto* action = new QAction(Q(item.text), menu);
    // The id is captured by value because `item` belongs to a vector that the next SyncMenu
    // replaces.
    UINT id = item.id;
    QObject::connect(action, &QAction::triggered, this, [this, id] {
      if (host::ChooseMenuCommand(hwnd_, id) == host::MenuChoice::Posted) InputArrived();
    });
    menu->addAction(action);
    return action;
  }

  // Grey and check marks onto the actions, in the order Build made them.
  size_t ApplyStates(const std::vector<host::MenuInfo>& items, size_t at) {
    // `at` is the index of this level's first action. The result is the index after the last one
    // used, from which the caller goes on past a submenu.
    for (const host::MenuInfo& item : items) {
      if (at >= actions_.size()) return at;
      QAction* action = actions_[at++];
      if (!item.separator) {
        action->setEnabled(!item.grey);
        if (item.items.empty()) {
          // Qt flips a checkable action when it is chosen. The mark is put back to the program's
          // own state the next time states are applied.
          action->setCheckable(item.checked);
          action->setChecked(item.checked);
        }
      }
      at = ApplyStates(item.items, at);
    }
    return at;
  }

  HWND hwnd_;
  QMenuBar* bar_;
  Canvas* canvas_;
  // Not owned; kept only to notice a change of icon.
  const IconTemplate* icon_ = nullptr;
  bool minimized_ = false;
  // Starts far off any screen so that the first Sync moves the window to its real place.
  QPoint placed_{-100000, -100000};
  std::vector<host::MenuInfo> shown_;
  // One entry for each item of `shown_`, separators and popups included, in Build's order.
  std::vector<QAction*> actions_;
};

Canvas::Canvas(TopWindow* top, QWidget* parent) : QWidget(parent), top_(top) {
  // paintEvent covers the whole exposed area, with image or black, so Qt need not erase it first;
  // erasing would make the row-by-row drawing flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
}

// The position is relative to the canvas, which is the client area without the menu bar, so it can
// go to the layer unchanged.
void Canvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return QWidget::mousePressEvent(e);
  QPoint at = e->position().toPoint();
  if (host::MouseClick(top_->hwnd(), e->button() == Qt::RightButton, at.x(), at.y())) InputArrived();
}

// Whether the window takes files is asked when they come (DragAcceptFiles
// tells the host nothing).
void Canvas::dragEnterEvent(QDragEnterEvent* e) {
  host::WindowInfo info;
  if (host::DescribeWindow(top_->hwnd(), &info) && info.acceptsFiles && !LocalFiles(e->mimeData()).empty())
    e->acceptProposedAction();
}

void Canvas::dropEvent(QDropEvent* e) {
  std::vector<std::string> files = LocalFiles(e->mimeData());
  if (files.empty()) return;
  QPoint at = e->position().toPoint();
  // The drop is accepted only if the layer takes the files, so the source is not told of a success
  // that did not happen.
  if (host::DropFiles(top_->hwnd(), files, POINT{at.x(), at.y()})) {
    e->acceptProposedAction();
    InputArrived();
  }
}

// The pointers become null if Qt deletes a widget by another way. An entry may thus outlive its
// window, and users of the map check for null.
std::map<HWND, QPointer<TopWindow>>& Windows() {
  static std::map<HWND, QPointer<TopWindow>> windows;
  return windows;
}

TopWindow* Find(HWND hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.data();
}

// The framebuffer's pixels inside `r` into the shown image, as a viewer
// sees them (through the system palette on the 8-bit display).
void CopyPixels(HWND hwnd, QImage& image, const QRect& r) {
  auto& buffers = gdi::S().windows;
  auto it = buffers.find(hwnd);
  if (it == buffers.end()) return;
  const gdi::Surface& s = it->second.surface;
  // Clipped to both sizes, because surface and image need not match while a resize is under way.
  QRect area = r & QRect(0, 0, std::min(s.width, image.width()), std::min(s.height, image.height()));
  if (area.isEmpty()) return;
  uint32_t palette[256];
  if (s.bytesPerPixel == 1)
    for (int i = 0; i < 256; ++i) {
      // The palette is read afresh for each copy, so a changed colour reaches only the pixels that
      // are copied again.
      const PALETTEENTRY& e = gdi::S().system[i];
      palette[i] = 0xFF000000u | gdi::PackXrgb(e.peRed, e.peGreen, e.peBlue);
    }
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uint8_t* in = s.Row(y);
    uint32_t* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      switch (s.bytesPerPixel) {
        case 1:
          out[x] = palette[in[x]];
          break;
        case 2: {
          // Two bytes, low one first, hold 5 bits of red, 6 of green and 5 of blue. Repeating the
          // top bits below makes full scale reach 255: red 31 gives 248 | 7 = 255, red 16 gives
          // 128 | 4 = 132.
          uint32_t v = uint32_t(in[2 * x]) | (uint32_t(in[2 * x + 1]) << 8);
          uint32_t red = (v >> 11) & 31, green = (v >> 5) & 63, blue = v & 31;
          out[x] = 0xFF000000u |
                   gdi::PackXrgb((red << 3) | (red >> 2), (green << 2) | (green >> 4), (blue << 3) | (blue >> 2));
          break;
        }
        default: {
          // Copied by memcpy so that the row need not be aligned for 32-bit reads. The top byte is
          // set because RGB32 expects it to be 0xFF.
          uint32_t v;
          std::memcpy(&v, in + 4 * x, 4);
          out[x] = 0xFF000000u | v;
          break;
        }
      }
    }
  }
}

}  // namespace

void TopWindowCreated(HWND hwnd) {
  if (Find(hwnd) != nullptr) return;
  auto* w = new TopWindow(hwnd);
  Windows()[hwnd] = w;
  w->Sync();
  w->SyncMenu();
}

void TopWindowChanged(HWND hwnd) {
  if (TopWindow* w = Find(hwnd)) w->Sync();
}

void TopWindowDestroyed(HWND hwnd) {
  auto it = Windows().find(hwnd);
  if (it == Windows().end()) return;
  // Deleting is harmless when the widget is already gone, as the pointer is then null.
  delete it->second.data();
  Windows().erase(it);
}

void TopWindowMenuChanged(HWND hwnd) {
  if (TopWindow* w = Find(hwnd)) w->SyncMenu();
}

void TopWindowPixels(HWND hwnd, const RECT& rect) {
  TopWindow* w = Find(hwnd);
  if (w == nullptr) return;
  // RECT excludes its right and bottom edges while QRect's corners are inside it: (0, 5, 100, 6)
  // becomes columns 0 to 99 of row 5.
  w->dirty |= QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

void FlushPixels() {
  for (auto& [hwnd, window] : Windows()) {
    TopWindow* w = window.data();
    if (w == nullptr || w->dirty.isEmpty()) continue;
    QRect r = w->dirty & w->canvas()->image.rect();
    w->dirty = QRect();
    if (r.isEmpty()) continue;
    CopyPixels(hwnd, w->canvas()->image, r);
    // repaint() draws at once, where update() would wait for the event loop while the program is
    // still drawing. Hidden and minimised windows have had their pixels copied all the same, so
    // they are current when shown.
    if (w->isVisible() && !w->isMinimized()) w->canvas()->repaint(r);
  }
}

void ForgetTopWindows() {
  for (auto& [hwnd, window] : Windows()) delete window.data();
  Windows().clear();
}

// Looks among top-level windows first and then dialogs, so either kind can be the parent of a
// message box or file dialog.
QWidget* WidgetFor(HWND hwnd) {
  if (TopWindow* w = Find(hwnd)) return w;
  return DialogWidgetFor(hwnd);
}

QWidget* CanvasFor(HWND hwnd) {
  TopWindow* w = Find(hwnd);
  return w ? w->canvas() : nullptr;
}

QWidget* MenuBarFor(HWND hwnd) {
  TopWindow* w = Find(hwnd);
  return w ? w->bar() : nullptr;
}

}  // namespace win::qt
