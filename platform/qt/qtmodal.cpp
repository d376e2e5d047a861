// The Qt host's modal exchanges: message boxes with their icon, buttons and
// default button, the open and save dialogs, the help viewer for the
// program's help file, and the wait cursor.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "platform/qt/qthost.h"
#include "platform/userimpl.h"

namespace win::qt {
namespace {

struct ButtonKind {
  int id;
  QMessageBox::StandardButton qt;
};
constexpr ButtonKind kButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The platform's "*.*" is every name; other patterns are as written. Names
// match without regard to case (the dialog's filter is not case-sensitive).
QString QtFilter(const std::string& shown, const std::string& patterns) {
  QStringList list;
  for (const QString& p : Q(patterns).split(';', Qt::SkipEmptyParts)) {
    QString t = p.trimmed();
    list << (t == "*.*" ? QString("*") : t);
  }
  if (list.isEmpty()) list << "*";
  return Q(shown) + " (" + list.join(' ') + ")";
}

QPointer<QTextBrowser> g_help;
bool g_wait = false;

}  // namespace

int RunMessageBox(const host::MessageBoxRequest& request) {
  int answer = 0;
  if (host::ScriptAnswersBox(request.type, &answer)) return answer;
  QMessageBox box(IconOf(request.type), Q(request.caption), Q(request.text), QMessageBox::NoButton,
                  WidgetFor(request.owner));
  int wanted = user::DefaultButton(request.type);
  for (const ButtonKind& b : kButtons) {
    if (!user::BoxOffers(request.type, b.id)) continue;
    QPushButton* button = box.addButton(b.qt);
    if (b.id == wanted) box.setDefaultButton(button);
  }
  // Escape and the close box give Cancel where the box has one, else the
  // only button of a box with one.
  if (user::BoxOffers(request.type, IDCANCEL)) box.setEscapeButton(box.button(QMessageBox::Cancel));
  else if ((request.type & 0xF) == MB_OK) box.setEscapeButton(box.button(QMessageBox::Ok));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const ButtonKind& b : kButtons)
    if (clicked != nullptr && clicked == box.button(b.qt)) return b.id;
  return wanted;
}

bool RunFileDialog(const host::FileDialogRequest& request, host::FileDialogResult* result) {
  QFileDialog dialog(WidgetFor(request.owner));
  // Qt's own dialog, the same on every desktop (and the one the tests drive).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The layer asks about replacing a file, with the program's words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setWindowTitle(Q(request.title.empty() ? (request.save ? "Save As" : "Open") : request.title));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (request.save) dialog.setFileMode(QFileDialog::AnyFile);
  else if (request.multiSelect) dialog.setFileMode(QFileDialog::ExistingFiles);
  else dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  QStringList filters;
  for (const auto& [shown, patterns] : request.filters) filters << QtFilter(shown, patterns);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  QString folder = request.initialDir.empty() ? QDir::currentPath() : Q(request.initialDir);
  dialog.setDirectory(folder);
  if (!request.initialName.empty()) {
    QString name = Q(request.initialName);
    // A name holding patterns is a filter of the program's, not a file.
    if (!name.contains('*') && !name.contains('?')) dialog.selectFile(name);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  result->paths.clear();
  for (const QString& path : dialog.selectedFiles()) result->paths.push_back(U(QDir::cleanPath(path)));
  qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  result->filterIndex = chosen >= 0 ? int(chosen + 1) : 0;
  return !result->paths.empty();
}

void RunHelp(HWND owner, const std::string& hostPath, UINT command) {
  if (command == HELP_QUIT) {
    if (g_help) g_help->close();
    return;
  }
  if (!g_help) {
    g_help = new QTextBrowser(nullptr);
    g_help->setAttribute(Qt::WA_DeleteOnClose);
    g_help->setOpenExternalLinks(true);
    g_help->resize(640, 560);
  }
  QString path = Q(hostPath);
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    // The help file is HTML whatever its name says.
    g_help->setSearchPaths({QFileInfo(path).absolutePath()});
    g_help->setHtml(QString::fromUtf8(file.readAll()));
  } else {
    g_help->setPlainText(QString("The help file %1 cannot be read.").arg(path));
  }
  g_help->setWindowTitle(g_help->documentTitle().isEmpty() ? QString("Lantern Help") : g_help->documentTitle());
  if (QWidget* w = WidgetFor(owner)) g_help->move(w->frameGeometry().topRight() + QPoint(8, 0));
  g_help->show();
  g_help->raise();
}

void SetWaitCursor(bool wait) {
  if (wait == g_wait || QGuiApplication::instance() == nullptr) return;
  g_wait = wait;
  if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void ForgetModal() {
  if (g_help) delete g_help.data();
  SetWaitCursor(false);
}

QWidget* HelpViewer() { return g_help.data(); }

}  // namespace win::qt
