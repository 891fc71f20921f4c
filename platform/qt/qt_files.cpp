// The open and save dialogs: Qt's own (never the desktop's), so that the
// answer script can play them and the look is the same everywhere.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include <memory>

#include "platform/ui/file_dialog_more.h"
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
  // Parts are taken in pairs, and a last part without a partner is dropped: "Text|*.txt;*.log|All"
  // gives just "Text (*.txt *.log)". An empty filter splits into one part and so gives an empty
  // list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description often shows its patterns already; Qt reads the last parentheses.
    out << parts[i].trimmed() + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  return out;
}

}  // namespace

// Runs choose_file on a request of its own, so path is written only when a file was chosen and
// keeps its value on cancel.
bool QtBackend::choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) {
  UiFileDialog dialog{title ? title : "", filter ? filter : "", 1, false, path, {}, nullptr, nullptr};
  if (!choose_file(owner, dialog)) return false;
  path = dialog.path;
  return true;
}

bool QtBackend::choose_file(WindowHandle owner, UiFileDialog& spec) {
  // Null for a folder request or one without a preview, so each use of more below tests it first.
  UiFileDialogMore* more = spec.preview && !spec.folder ? file_dialog_more() : nullptr;
  // Qt never changes the process's folder; kept to be sure of it.
  const QString current = QDir::currentPath();
  QFileDialog dialog(static_cast<QWidget*>(owner), qstr(spec.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Whether to replace a file is the caller's question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving needs AnyFile, since the name may not exist yet; ExistingFile would refuse it.
  dialog.setFileMode(spec.folder ? QFileDialog::Directory : spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (spec.folder) dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!spec.banner.empty()) dialog.setLabelText(QFileDialog::FileName, qstr(spec.banner));
  const QStringList filters = name_filters(spec.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filter_index counts from 1 and is pulled into range: with three filters, 0 selects the first
    // and 9 the third. The clamp must stay inside the emptiness test, as its upper bound would
    // otherwise be 0, below the lower one.
    dialog.selectNameFilter(filters.value(std::clamp(spec.filter_index, 1, static_cast<int>(filters.size())) - 1));
  }
  const QFileInfo offered(qstr(spec.path));
  // The starting folder is, in this order, the offered folder itself, the folder of an absolute
  // path, or the one remembered from the last accepted choice. A bare name such as "plan.txt"
  // falls through to the remembered one.
  if (spec.folder && offered.isDir()) {
    dialog.setDirectory(offered.absoluteFilePath());
  } else if (!spec.path.empty() && offered.isAbsolute()) {
    dialog.setDirectory(offered.absolutePath());
  } else if (!last_folder_.isEmpty()) {
    dialog.setDirectory(last_folder_);
  }
  // Only the name is passed, so this has to come after the folder has been set above.
  if (!spec.path.empty() && !spec.folder) dialog.selectFile(offered.fileName());
  if (spec.info_button || !spec.info_text.empty()) {
    // Qt's own dialog lays itself out in a grid, which is what lets extra controls be added; if
    // the cast fails, the button is left out and the dialog still works.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* info = new QPushButton(qstr(spec.info_text), &dialog);
      // The numeric object names, here and below, are how the play function finds a control.
      info->setObjectName(QStringLiteral("201"));
      // With a text but no callback the button is shown disabled, so the click handler below never
      // calls a null pointer.
      info->setEnabled(spec.info_button != nullptr);
      grid->addWidget(info, grid->rowCount(), 0);
      QObject::connect(info, &QPushButton::clicked, &dialog, [&spec] {
        call_guarded("scene information", [&spec] { spec.info_button(spec.info_context); });
      });
      // The button may ask which filter is shown: the request keeps the chosen one.
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&spec, filters](const QString& filter) {
        const qsizetype index = filters.indexOf(filter);
        // This is written at once, so the request keeps the new index even when the dialog is
        // cancelled afterwards.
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
      QCheckBox* preview_box = nullptr;
      QCheckBox* flag_box = nullptr;
      if (more && more->preview_switch) {
        preview_box = new QCheckBox(qstr(more->preview_switch_text), side);
        preview_box->setObjectName(QStringLiteral("432"));
        preview_box->setChecked(*more->preview_switch != 0);
        column->addWidget(preview_box);
      }
      if (more && more->type_flag) {
        flag_box = new QCheckBox(qstr(more->type_flag_text), side);
        flag_box->setObjectName(QStringLiteral("431"));
        flag_box->setChecked(*more->type_flag != 0);
        // Stays disabled until a file is shown for which type_flag_allowed agrees.
        flag_box->setEnabled(false);
        column->addWidget(flag_box);
      }
      if (more)
        for (const UiFileDialogMore::Check& check : more->checks) {
          auto* box = new QCheckBox(qstr(check.text), side);
          box->setObjectName(QString::number(check.id));
          box->setChecked(check.value && *check.value != 0);
          column->addWidget(box);
          // The pointer is copied into the handler, so the int it points to must outlive the
          // dialog. Each toggle is stored at once and Cancel does not take it back. A check
          // without a value starts unticked and stores nothing.
          int* to = check.value;
          if (to) QObject::connect(box, &QCheckBox::toggled, box, [to](bool on) { *to = on ? 1 : 0; });
        }
      if (more && more->resize) {
        auto* collapse = new QPushButton(qstr(more->collapse_text), side);
        collapse->setObjectName(QStringLiteral("202"));
        column->addWidget(collapse);
        QObject::connect(collapse, &QPushButton::clicked, &dialog, [more, &dialog, info, collapse] {
          // Starts as the present height, so a callback that leaves it alone keeps the dialog's
          // size. The callback also gets the y of the info label within the dialog, and what it
          // returns becomes the button's new caption.
          int height = dialog.height();
          const std::string caption = more->resize(dialog.height(), info->mapTo(&dialog, QPoint(0, 0)).y(), &height);
          collapse->setText(qstr(caption));
          dialog.resize(dialog.width(), height);
        });
      }
      column->addStretch(1);
      // Placed in a new column on the right, over all rows; the information button was added
      // earlier, so its row is counted too.
      grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
      // The handlers below each hold their own copy of show; sharing this string lets a toggled
      // box redraw the file that was last shown through another handler.
      auto shown_file = std::make_shared<QString>();
      const auto show = [&spec, more, pane, info, title, flag_box, shown_file](const QString& file) {
        *shown_file = file;
        // Clearing comes before the file test, so moving to a folder or a missing file leaves an
        // empty preview instead of the previous file's.
        title->clear(), info->clear();
        if (Surface2D* surface = ui().window_surface(pane))
          surface->fill_rect({0, 0, pane->width(), pane->height()}, ui().system_color(COLOR_BTNFACE));
        if (flag_box) flag_box->setEnabled(false);
        if (!QFileInfo(file).isFile()) return;
        const std::string path = cp1251(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
        if (flag_box && more->type_flag_allowed) flag_box->setEnabled(more->type_flag_allowed(path.c_str()));
        call_guarded("file preview", [&] { spec.preview(pane, info, title, path.c_str(), spec.preview_context); });
      };
      const auto store = [show, shown_file](QCheckBox* box, int* to) {
        // The value is stored before the preview is drawn again, so the preview callback already
        // sees the new setting.
        QObject::connect(box, &QCheckBox::toggled, box, [show, shown_file, to](bool on) {
          *to = on ? 1 : 0;
          show(*shown_file);
        });
      };
      // Connected only after setChecked has set the starting state, so opening the dialog neither
      // writes the settings nor draws a preview.
      if (preview_box) store(preview_box, more->preview_switch);
      if (flag_box) store(flag_box, more->type_flag);
      QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, show);
      // A name typed (or played by the answer script) is previewed as well.
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, &dialog, [&dialog, show](const QString& text) {
          // A relative name is looked up in the folder the dialog shows. Text that names no file
          // yet is ignored: on the way to "plan.txt", "plan.tx" leaves the present preview
          // standing.
          const QFileInfo typed(text);
          const QString file = typed.isAbsolute() ? text : dialog.directory().filePath(text);
          if (QFileInfo(file).isFile()) show(file);
        });
    }
  }
  // The answer script's steps on the dialog's own controls, played on them as a user would.
  if (more)
    more->play = [&dialog](int control, int value) {
      auto* widget = dialog.findChild<QAbstractButton*>(QString::number(control));
      const std::string id = std::to_string(control);
      if (!widget || !widget->isEnabled()) return id + ": not there or disabled";
      // A checkable control is clicked only when its state differs from the one asked for: value 1
      // on a ticked box does nothing. A plain button is clicked whatever the value.
      if (!widget->isCheckable() || widget->isChecked() != (value != 0)) send_click(widget);
      if (widget->isCheckable()) return id + " -> " + std::to_string(value);
      // Clicking this control can resize the dialog, so the reply gives its new caption and the
      // resulting height.
      if (control == 202) return id + " -> " + cp1251(widget->text()) + ", " + std::to_string(dialog.height());
      return id + " -> " + cp1251(widget->text());
    };
  if (more)
    more->grab = [&dialog](const std::string& path) {
      const bool saved = dialog.grab().save(QString::fromUtf8(path.c_str()), "PNG");
      return saved ? "grab: " + path : "grab failed: " + path;
    };
  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    // The scripted answer is filled into a copy. It reaches the request only through the dialog's
    // controls, and the result is read back below just as for a user's choice.
    UiFileDialog answer = spec;
    if (!headless_ui().choose_file(owner, answer)) return send_key(&dialog, Qt::Key_Escape);
    if (answer.filter_index >= 1 && answer.filter_index <= filters.size())
      dialog.selectNameFilter(filters[answer.filter_index - 1]);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return send_key(&dialog, Qt::Key_Escape);
    // A file that is not there comes back to the caller, which says so, as
    // headless: the dialog's own warning box would wait for a hand.
    const QString typed = qstr(answer.path);
    const QString file = QFileInfo(typed).isAbsolute() ? typed : dialog.directory().filePath(typed);
    if (!spec.save && !spec.folder && !QFileInfo::exists(file)) dialog.setFileMode(QFileDialog::AnyFile);
    send_click(name);
    // With everything selected, the typed path replaces the offered name instead of being added to
    // it.
    name->selectAll();
    send_text(name, qstr(answer.path));
    send_key(name, Qt::Key_Return);
  });
  // Both functions hold a reference to the local dialog, while more outlives this call; they must
  // be cleared on the way out, before any return below.
  if (more) more->play = nullptr, more->grab = nullptr;
  if (QDir::currentPath() != current) QDir::setCurrent(current);
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  // Choosing the file /a/b/c.txt remembers /a/b, and choosing the folder /a/b remembers /a/b
  // itself.
  last_folder_ = spec.folder ? QFileInfo(chosen).absoluteFilePath() : QFileInfo(chosen).absolutePath();
  spec.path = cp1251(QDir::toNativeSeparators(chosen));
  const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
  // Back to counting from 1; without filters the search gives -1 and the request keeps its index.
  if (index >= 0) spec.filter_index = static_cast<int>(index) + 1;
  return true;
}

}  // namespace plat::qtui
