// The folder chooser: a tree of the file system's folders above an edit
// field holding the path; OK hands the typed path to the caller's check,
// which decides whether the chooser ends.
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_headless.h"

namespace plat::qtui {

// The edit field holds the answer and the tree only fills it in, so a path the tree does not list
// can be typed as well. The caller's path changes only after an accepted OK.
bool QtBackend::choose_folder(WindowHandle owner, const char* caption, const char* title, std::string& path,
                              const FolderAccept& accept) {
  QDialog dialog(static_cast<QWidget*>(owner));
  if (caption && *caption) dialog.setWindowTitle(qstr(caption));
  auto* layout = new QVBoxLayout(&dialog);
  if (title && *title) layout->addWidget(new QLabel(qstr(title), &dialog));
  auto* model = new QFileSystemModel(&dialog);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QStringLiteral("/"));
  auto* tree = new QTreeView(&dialog);
  tree->setModel(model);
  tree->setHeaderHidden(true);
  // Column 0 holds the names; the model's further columns are hidden.
  for (int column = 1; column < model->columnCount(); ++column) tree->hideColumn(column);
  layout->addWidget(tree, 1);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName(QStringLiteral("folderEdit"));
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  dialog.resize(420, 460);

  const QString offered = path.empty() ? QDir::currentPath() : qstr(path);
  edit->setText(offered);
  // The index is invalid for a folder that does not exist; the tree then has no current row, but
  // the offered text stays in the field.
  const QModelIndex start = model->index(offered);
  if (start.isValid()) {
    tree->setCurrentIndex(start);
    tree->scrollTo(start);
  }
  ok->setEnabled(!offered.isEmpty());
  QObject::connect(edit, &QLineEdit::textChanged, &dialog,
                   [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
  // Connected after the starting row is set, so that step does not overwrite the offered text with
  // the model's form of the path.
  QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, &dialog,
                   [model, edit](const QModelIndex& current) {
                     edit->setText(current.isValid() ? model->filePath(current) : QString());
                   });
  std::string accepted;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const std::string typed = cp1251(edit->text());
    bool ok_to_end = true;
    // Without a check any path is accepted.
    call_guarded("folder chooser", [&] { ok_to_end = !accept || accept(typed); });
    if (!ok_to_end) {
      edit->setFocus();
      return;
    }
    // Keeps the very text that passed the check, apart from path, so refused attempts followed by
    // Cancel leave the caller's value alone.
    accepted = typed;
    dialog.accept();
  });

  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    // Each scripted path is typed and confirmed; one the check refuses leaves
    // the chooser open for the next.
    while (dialog.isVisible()) {
      std::optional<std::string> answer;
      // Escape cancels the chooser both when the script has no answer left and when its answer is
      // an empty optional; without it the loop would have no way to end.
      if (!headless_ui().take_folder_answer(answer) || !answer) return send_key(&dialog, Qt::Key_Escape);
      headless_ui().journal(std::string(caption && *caption ? caption : title ? title : "") + ": " + path +
                            " -> " + *answer);
      send_click(edit);
      // The offered path, or one just refused, is replaced as a whole.
      edit->selectAll();
      send_text(edit, qstr(*answer));
      // The key reaches the dialog through the edit field and presses OK, which runs the check
      // before this returns.
      send_key(edit, Qt::Key_Return);
      // Lets events posted by this attempt be handled before the visibility test and the next
      // answer.
      pump_pending();
    }
  });
  if (result != QDialog::Accepted) return false;
  path = accepted;
  return true;
}

}  // namespace plat::qtui
