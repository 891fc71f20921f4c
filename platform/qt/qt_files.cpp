// The open and save dialogs: Qt's own (never the desktop's), so that the
// answer script can play them and the look is the same everywhere.
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include "platform/ui/guard.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui_headless.h"

namespace plat::qtui {
namespace {

// "Description|*.a;*.b|All|*" as Qt's name filters "Description (*.a *.b)".
QStringList name_filters(const std::string& filter) {
  const QStringList parts = qstr(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description often shows its patterns already; Qt reads the last parentheses.
    out << parts[i].trimmed() + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  return out;
}

}  // namespace

bool QtBackend::choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) {
  UiFileDialog dialog{title ? title : "", filter ? filter : "", 1, false, path, {}, nullptr, nullptr};
  if (!choose_file(owner, dialog)) return false;
  path = dialog.path;
  return true;
}

bool QtBackend::choose_file(WindowHandle owner, UiFileDialog& spec) {
  // Qt never changes the process's folder; kept to be sure of it.
  const QString current = QDir::currentPath();
  QFileDialog dialog(static_cast<QWidget*>(owner), qstr(spec.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Whether to replace a file is the caller's question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(spec.folder ? QFileDialog::Directory : spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (spec.folder) dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!spec.banner.empty()) dialog.setLabelText(QFileDialog::FileName, qstr(spec.banner));
  const QStringList filters = name_filters(spec.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(std::clamp(spec.filter_index, 1, static_cast<int>(filters.size())) - 1));
  }
  const QFileInfo offered(qstr(spec.path));
  if (spec.folder && offered.isDir()) {
    dialog.setDirectory(offered.absoluteFilePath());
  } else if (!spec.path.empty() && offered.isAbsolute()) {
    dialog.setDirectory(offered.absolutePath());
  } else if (!last_folder_.isEmpty()) {
    dialog.setDirectory(last_folder_);
  }
  if (!spec.path.empty() && !spec.folder) dialog.selectFile(offered.fileName());
  if (spec.info_button) {
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* info = new QPushButton(qstr(spec.info_text), &dialog);
      grid->addWidget(info, grid->rowCount(), 0);
      QObject::connect(info, &QPushButton::clicked, &dialog, [&spec] {
        call_guarded("scene information", [&spec] { spec.info_button(spec.info_context); });
      });
      // The button may ask which filter is shown: the request keeps the chosen one.
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&spec, filters](const QString& filter) {
        const qsizetype index = filters.indexOf(filter);
        if (index >= 0) spec.filter_index = static_cast<int>(index) + 1;
      });
    }
  }
  if (spec.preview && !spec.folder) {
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* side = new QWidget(&dialog);
      auto* column = new QVBoxLayout(side);
      column->setContentsMargins(0, 0, 0, 0);
      auto* title = new QLabel(side);
      auto* pane = new QLabel(side);
      auto* info = new QLabel(side);
      pane->setObjectName(QStringLiteral("previewPane"));
      pane->setFixedSize(168, 144);
      pane->setFrameShape(QFrame::Box);
      title->setWordWrap(true), info->setWordWrap(true);
      title->setMaximumWidth(168), info->setMaximumWidth(168);
      column->addWidget(title);
      column->addWidget(pane);
      column->addWidget(info);
      column->addStretch(1);
      grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
      const auto show = [&spec, pane, info, title](const QString& file) {
        title->clear(), info->clear();
        if (Surface2D* surface = ui().window_surface(pane))
          surface->fill_rect({0, 0, pane->width(), pane->height()}, ui().system_color(COLOR_BTNFACE));
        if (!QFileInfo(file).isFile()) return;
        const std::string path = cp1251(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
        call_guarded("file preview", [&] { spec.preview(pane, info, title, path.c_str(), spec.preview_context); });
      };
      QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, show);
      // A name typed (or played by the answer script) is previewed as well.
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, &dialog, [&dialog, show](const QString& text) {
          const QFileInfo typed(text);
          const QString file = typed.isAbsolute() ? text : dialog.directory().filePath(text);
          if (QFileInfo(file).isFile()) show(file);
        });
    }
  }
  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    UiFileDialog answer = spec;
    if (!headless_ui().choose_file(owner, answer)) return send_key(&dialog, Qt::Key_Escape);
    if (answer.filter_index >= 1 && answer.filter_index <= filters.size())
      dialog.selectNameFilter(filters[answer.filter_index - 1]);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return send_key(&dialog, Qt::Key_Escape);
    send_click(name);
    name->selectAll();
    send_text(name, qstr(answer.path));
    send_key(name, Qt::Key_Return);
  });
  if (QDir::currentPath() != current) QDir::setCurrent(current);
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  last_folder_ = spec.folder ? QFileInfo(chosen).absoluteFilePath() : QFileInfo(chosen).absolutePath();
  spec.path = cp1251(QDir::toNativeSeparators(chosen));
  const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
  if (index >= 0) spec.filter_index = static_cast<int>(index) + 1;
  return true;
}

}  // namespace plat::qtui
