// The Qt host's dialogs: each dialog of the layer is a Qt dialog whose
// controls sit at the template's dialog-unit places, converted with the
// dialog font's base units. The controls' state goes both ways: what the
// program sets is shown at once, and what the user types and clicks reaches
// the dialog procedure as the layer's notifications.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <map>
#include <strings.h>

#include "platform/qt/qthost.h"

namespace win::qt {
namespace {

// The layer keeps its dialogs at two pixels a dialog unit.
int UnitsOf(int layerPixels) { return layerPixels / 2; }

// Both edges are converted first and the size is their difference, so controls that touch in
// dialog units still touch after rounding. With baseX 7, left 20 and right 60 become 10 and 30
// units, then x = 17 and 52, a width of 35. An empty rectangle still gets one pixel.
QRect Place(const RECT& r, int baseX, int baseY) {
  int left = UnitsOf(r.left), top = UnitsOf(r.top), right = UnitsOf(r.right), bottom = UnitsOf(r.bottom);
  int x = left * baseX / 4, y = top * baseY / 8;
  return QRect(x, y, std::max(1, right * baseX / 4 - x), std::max(1, bottom * baseY / 8 - y));
}

// A static text shows "&" as the access letter's mark; "&&" is one "&".
QString WithoutMarks(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Steps onto the character after the mark, which is then copied whatever it is, so "&&" yields
    // "&". A mark at the very end has nothing after it and is dropped.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

// Class names of controls match without regard to case.
bool Is(const host::ControlInfo& c, const char* className) { return strcasecmp(c.className.c_str(), className) == 0; }

// Mirrors one layer dialog. Sync and Update pull state from the layer into the widgets; the event
// overrides and the signal handlers push input back, then call InputArrived to end the host's
// wait. The layer decides when the dialog hides or goes away.
class DialogWindow : public QDialog {
 public:
  DialogWindow(HWND hwnd, QWidget* owner) : QDialog(owner), hwnd_(hwnd) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    content_ = new QWidget(this);
  }

  HWND hwnd() const { return hwnd_; }
  QWidget* Control(HWND c) const {
    auto it = controls_.find(c);
    return it == controls_.end() ? nullptr : it->second.data();
  }

  // Safe to repeat: it reads the dialog's whole present state and touches mostly what differs.
  // Controls are added and filled before the dialog is shown.
  void Sync() {
    host::WindowInfo info;
    if (!host::DescribeWindow(hwnd_, &info)) return;
    if (windowTitle() != Q(info.text)) setWindowTitle(Q(info.text));
    // Disabling goes to the container, which takes the controls with it, while the QDialog itself
    // stays enabled.
    content_->setEnabled(info.enabled);
    int bx, by;
    DialogBaseUnits(&bx, &by);
    QRect client = Place(RECT{0, 0, info.clientWidth, info.clientHeight}, bx, by);
    if (size() != client.size()) {
      setFixedSize(client.size());
      content_->setGeometry(QRect(QPoint(0, 0), client.size()));
    }
    for (const host::ControlInfo& c : host::DescribeControls(hwnd_)) {
      // Add sets place, style and text; the Update after it brings enabled state, check, list
      // lines and selection. An existing control keeps the geometry it was added with.
      if (Control(c.handle) == nullptr) Add(c, bx, by);
      Update(c);
    }
    QPoint at(info.window.left, info.window.top);
    // Compared with the last place the layer gave, not with pos(), so a dialog the user has
    // dragged is not pulled back by the next Sync. The far-off initial value makes the first Sync
    // move it, even to (0, 0).
    if (at != placed_) {
      placed_ = at;
      move(at);
    }
    if (info.visible && !isVisible()) {
      show();
      raise();
      activateWindow();
    } else if (!info.visible && isVisible()) {
      hide();
    }
  }

  void Update(const host::ControlInfo& c) {
    QWidget* w = Control(c.handle);
    if (w == nullptr) return;
    // Without this, refilling a list or setting its row would emit currentRowChanged and return to
    // the layer as the user's selection.
    QSignalBlocker block(w);
    w->setEnabled(c.enabled);
    QString text = Q(c.text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // QLineEdit::setText moves the cursor to the end and drops the undo history, so text that
      // already matches, such as what was just typed, is left alone.
      if (edit->text() != text) edit->setText(text);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      bool same = list->count() == int(c.items.size());
      // Stops at the first differing line; the list is rebuilt only when the count or some line
      // differs, which keeps its scroll position otherwise.
      for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == Q(c.items[size_t(i)]);
      if (!same) {
        list->clear();
        for (const std::string& line : c.items) list->addItem(Q(line));
      }
      if (list->currentRow() != c.selection) list->setCurrentRow(c.selection);
      if (c.selection < 0) list->clearSelection();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      box->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->text() != text) button->setText(text);
      if (button->isCheckable()) button->setChecked(c.checked);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      // A QLabel without a buddy would draw "&" literally, whereas buttons and group boxes
      // interpret the mark themselves.
      label->setText(WithoutMarks(text));
    }
  }

  bool HasDefaultButton() const {
    for (const auto& [h, w] : controls_)
      if (auto* b = qobject_cast<QPushButton*>(w.data()); b != nullptr && b->isDefault()) return true;
    return false;
  }

 protected:
  // Escape is the dialog's Cancel; the close box is its system menu's Close.
  void reject() override {
    // QDialog::reject is not called, so the dialog stays open until the program answers the posted
    // IDCANCEL and the layer reports the change.
    PostMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    InputArrived();
  }
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps Qt from hiding the dialog. QDialog's own closeEvent would go
    // through reject and turn a Close into a Cancel.
    e->ignore();
    if (host::SystemCommand(hwnd_, SC_CLOSE)) InputArrived();
  }
  void keyPressEvent(QKeyEvent* e) override {
    bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && e->modifiers() == Qt::NoModifier && !HasDefaultButton()) {
      // Enter without a default button is the dialog's OK.
      PostMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      InputArrived();
      return;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  void Add(const host::ControlInfo& c, int bx, int by) {
    QWidget* w = nullptr;
    // The handlers below outlive this call, so they capture the handle by value rather than the
    // reference c.
    HWND handle = c.handle;
    QString text = Q(c.text);
    if (Is(c, "BUTTON")) {
      // The low four bits hold the button's type and the rest are other style flags: 0x50010009
      // gives 9, BS_AUTORADIOBUTTON.
      DWORD type = c.style & 0xF;
      if (type == BS_GROUPBOX) {
        w = new QGroupBox(text, content_);
      } else {
        QAbstractButton* b;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
          auto* r = new QRadioButton(text, content_);
          r->setAutoExclusive(false);  // the layer keeps the group's one check
          b = r;
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
          b = new QCheckBox(text, content_);
        } else {
          auto* p = new QPushButton(text, content_);
          // An auto-default button becomes the default when it gets focus, which would change what
          // Enter does and what HasDefaultButton answers.
          p->setAutoDefault(false);
          p->setDefault(type == BS_DEFPUSHBUTTON);
          b = p;
        }
        QObject::connect(b, &QAbstractButton::clicked, b, [this, handle] {
          if (host::ClickControl(handle)) InputArrived();
          // The layer decides the check; until it says, the old one stays.
          for (const host::ControlInfo& now : host::DescribeControls(hwnd_))
            if (now.handle == handle) Update(now);
        });
        w = b;
      }
    } else if (Is(c, "EDIT")) {
      auto* e = new QLineEdit(text, content_);
      // textEdited fires for the user's edits but not for setText, so text set by the program does
      // not come back as typing.
      QObject::connect(e, &QLineEdit::textEdited, e, [handle](const QString& typed) {
        if (host::TypeControlText(handle, U(typed))) InputArrived();
      });
      w = e;
    } else if (Is(c, "LISTBOX")) {
      auto* l = new QListWidget(content_);
      QObject::connect(l, &QListWidget::currentRowChanged, l, [handle](int row) {
        // Row -1 means that no line is current, which is not a choice to report. The last argument
        // tells a double click (true) from a plain selection.
        if (row >= 0 && host::SelectListLine(handle, row, false)) InputArrived();
      });
      QObject::connect(l, &QListWidget::itemDoubleClicked, l, [handle, l](QListWidgetItem* item) {
        if (host::SelectListLine(handle, l->row(item), true)) InputArrived();
      });
      w = l;
    } else {
      auto* label = new QLabel(WithoutMarks(text), content_);
      // The low two bits choose the alignment: 1 is centred, 2 is right, and both 0 and 3 fall to
      // left.
      int align = int(c.style & 0x3);
      label->setAlignment((align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignTop);
      label->setWordWrap(true);
      w = label;
    }
    w->setGeometry(Place(c.rect, bx, by));
    w->setObjectName(QString("control-%1").arg(c.id));
    // A group box is a sibling of the controls drawn inside it, so it must lie beneath them or it
    // would cover them and take their clicks.
    if (qobject_cast<QGroupBox*>(w) != nullptr) w->lower();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    w->show();
    controls_[handle] = w;
  }

  HWND hwnd_;
  QWidget* content_;
  QPoint placed_{-100000, -100000};
  std::map<HWND, QPointer<QWidget>> controls_;
};

// The QPointers matter because Qt deletes an owned dialog along with its owner widget; the entry
// then reads as null instead of dangling.
std::map<HWND, QPointer<DialogWindow>>& Dialogs() {
  static std::map<HWND, QPointer<DialogWindow>> dialogs;
  return dialogs;
}

DialogWindow* Find(HWND hwnd) {
  auto it = Dialogs().find(hwnd);
  return it == Dialogs().end() ? nullptr : it->second.data();
}

}  // namespace

// The horizontal unit is the average width of the 52 letters, rounded: a width of 390 gives 390 /
// 26 = 15, then (15 + 1) / 2 = 8. Neither unit goes below 1, so Place never multiplies by zero.
void DialogBaseUnits(int* x, int* y) {
  QFontMetrics metrics(QApplication::font("QDialog"));
  static const QString kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  *x = std::max(1, (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2);
  *y = std::max(1, metrics.height());
}

// Controls created before the dialog is first visible need no widget yet; the first Sync adds them
// together.
void DialogChanged(HWND dialog) {
  host::WindowInfo info;
  if (!host::DescribeWindow(dialog, &info) || !info.isDialog) return;
  DialogWindow* d = Find(dialog);
  if (d == nullptr) {
    if (!info.visible) return;  // made when it is first shown, with its controls
    d = new DialogWindow(dialog, WidgetFor(info.parent));
    Dialogs()[dialog] = d;
  }
  d->Sync();
}

// The host calls this for any destroyed window, so finding no entry is normal. Deleting a null
// pointer is harmless if Qt removed the dialog first.
void DialogDestroyed(HWND dialog) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end()) return;
  delete it->second.data();
  Dialogs().erase(it);
}

void ControlChanged(HWND control) {
  host::WindowInfo info;
  if (!host::DescribeWindow(control, &info)) return;
  DialogWindow* d = Find(info.parent);
  // A dialog not made yet misses nothing, since its first Sync reads the current state.
  if (d == nullptr) return;
  for (const host::ControlInfo& c : host::DescribeControls(info.parent))
    if (c.handle == control) d->Update(c);
}

QWidget* DialogWidgetFor(HWND dialog) { return Find(dialog); }

QWidget* ControlWidgetFor(HWND control) {
  host::WindowInfo info;
  if (!host::DescribeWindow(control, &info)) return nullptr;
  DialogWindow* d = Find(info.parent);
  return d ? d->Control(control) : nullptr;
}

void ForgetDialogs() {
  // Deleting an owner may delete a dialog further along in the map; its QPointer is null by the
  // time the loop reaches it, so nothing is deleted twice.
  for (auto& [h, d] : Dialogs()) delete d.data();
  Dialogs().clear();
}

}  // namespace win::qt
