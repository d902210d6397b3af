#include "app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QString>

#include "ui/ui_string.h"

namespace tarn {
namespace {

std::function<std::string(bool, const FileFilter&)>& Hook() {
  static std::function<std::string(bool, const FileFilter&)> hook;
  return hook;
}

QString QtFilter(const FileFilter& filter) {
  // "Profile Files(*.json)" already names its pattern the way Qt reads it.
  return QString::fromUtf8(filter.description);
}

// Names and draws files by their names only. Qt's own provider reads the
// first bytes of a file without an extension to tell its type, and some
// files never answer a read (/proc/kmsg): a look into such a folder froze
// the dialog and the window under it.
class CNameOnlyIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }
};

// Where the next dialog opens: the folder of the last file chosen, at
// first the user's home.
QString& StartFolder() {
  static QString folder = QDir::homePath();
  return folder;
}

std::string RunDialog(QFileDialog& dialog) {
  static CNameOnlyIconProvider provider;
  dialog.setIconProvider(&provider);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().first();
  StartFolder() = QFileInfo(chosen).absolutePath();
  return chosen.toStdString();
}

}  // namespace

const FileFilter kProfileFilter = {"Profile Files(*.json)", "*.json;"};
const FileFilter kMacroFilter = {"Macro Files(*.mac)", "*.mac;"};
const FileFilter kShootFilter = {"Shoot Files(*.shoot)", "*.shoot;"};
const FileFilter kImageFilter = {"(*.png) (*.png);;(*.*) (*)", "*.png;"};

void SetFileDialogHook(std::function<std::string(bool, const FileFilter&)> hook) { Hook() = std::move(hook); }

std::string FilterExtension(const FileFilter& filter) {
  std::string pattern = filter.pattern;
  size_t end = pattern.find(';');
  if (end != std::string::npos) pattern.resize(end);
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 || pattern == "*.*") return {};
  return pattern.substr(1);
}

std::string WithFilterExtension(const std::string& path, const FileFilter& filter) {
  std::string extension = FilterExtension(filter);
  if (extension.empty() || path.empty()) return path;
  if (path.size() >= extension.size() &&
      EqualsNoCase(std::string_view(path).substr(path.size() - extension.size()), extension))
    return path;
  return path + extension;
}

bool AskOpenFile(const FileFilter& filter, QWidget* owner, std::string& path) {
  std::string chosen;
  if (Hook()) {
    chosen = Hook()(false, filter);
  } else {
    QFileDialog dialog(owner, QString(), StartFolder(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    chosen = RunDialog(dialog);
  }
  path = chosen;
  return !chosen.empty();
}

bool AskSaveFile(const FileFilter& filter, QWidget* owner, std::string& path) {
  std::string chosen;
  if (Hook()) {
    chosen = Hook()(true, filter);
  } else {
    QFileDialog dialog(owner, QString(), StartFolder(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before replacing a file; the suffix is added where none is typed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    std::string extension = FilterExtension(filter);
    if (!extension.empty()) dialog.setDefaultSuffix(QString::fromStdString(extension.substr(1)));
    chosen = RunDialog(dialog);
  }
  path = WithFilterExtension(chosen, filter);
  return !path.empty();
}

}  // namespace tarn
