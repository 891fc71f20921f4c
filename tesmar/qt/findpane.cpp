/*
 * Searches the files of a folder for a text and shows the hits in a list that can be sorted and
 * previewed. The constructor takes the controls out of a form template, or makes plain ones, and
 * wires them to the methods. A search runs in the calling thread: start_or_stop hands FindWalk a
 * set of callbacks, and its pump handles waiting events, so a second click re-enters start_or_stop
 * while the first call is still inside the walk. The flags running_ and stop_ carry the message
 * between the two calls. Text is held in Windows-1251 and converted for Qt and the file system.
 */
#include "tesmar/qt/findpane.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyleOptionHeader>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QUiLoader>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/files/paths.h"
#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "tesmar/core/bind.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/frame.h"

namespace tesmar::qt {
namespace {

using plat::qtui::cp1251;
using plat::qtui::qstr;

enum : int { kFolder = 1018, kText = 1050, kClear = 1001, kInFiles = 1066, kKinds = 1020, kNoCase = 1043, kGo = 1015,
             kList = 1027, kStatus = 1065, kPreview = 1000 };

// The cast to unsigned char matters: Cyrillic letters lie above 127 in Windows-1251 and would be
// negative where char is signed.
std::string lower_1251(std::string text) {
  for (char& c : text) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return text;
}

// Finds a control by its "ctlId" property. Gives null both when no control has the id and when the
// one that has it is of another class, so the caller must have a substitute.
template <class T>
T* by_id(QWidget* form, int id) {
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->property("ctlId").toInt() == id) return qobject_cast<T*>(w);
  return nullptr;
}

// The entries of a folder as the file system gives them, through Qt.
std::vector<FolderEntry> list_with_qt(const std::string& folder) {
  std::vector<FolderEntry> out;
  QDirIterator it(QString::fromStdString(plat::path_to_native(plat::cp1251_to_utf8(folder))),
                  QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    it.next();
    out.push_back({plat::utf8_to_cp1251(it.fileName().toStdString()), it.fileInfo().isDir()});
  }
  return out;
}

// The list's header: a column's picture stands right of its text.
class ArrowHeader final : public QHeaderView {
 public:
  explicit ArrowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  // The base fills in the whole option first; set earlier, the alignment could be overwritten.
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const override {
    QHeaderView::initStyleOptionForIndex(option, logical_index);
    option->iconAlignment = Qt::AlignRight | Qt::AlignVCenter;
  }
};

}  // namespace

void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

FindPane::FindPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindPane"));
  std::string xml;
  QWidget* form = nullptr;
  // Without the template the form stays null and the controls are created plain below.
  if (plat::tmpl_find("#233", xml)) {
    QByteArray bytes(xml.data(), static_cast<qsizetype>(xml.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    form = loader.load(&buffer, this);
  }
  // Fills one slot from the form, or with a new control. Making the pane its parent moves the
  // control out of the form, so it survives the form's deletion.
  const auto take = [&]<class T>(T*& slot, int id) {
    slot = form ? by_id<T>(form, id) : nullptr;
    if (!slot) slot = new T(this);
    slot->setParent(this);
    slot->setProperty("ctlId", id);
  };
  take(folder_, kFolder);
  QPushButton* clear = nullptr;
  take(clear, kClear);
  QLabel* in_files = nullptr;
  take(in_files, kInFiles);
  take(kinds_, kKinds);
  take(nocase_, kNoCase);
  take(go_, kGo);
  take(list_, kList);
  take(status_, kStatus);
  take(preview_, kPreview);
  // Must come after the last take: whatever still belongs to the form dies here.
  delete form;
  // The history combo box stands where the form's combo box was.
  text_ = new HistoryCombo(this);
  text_->setProperty("ctlId", kText);
  text_->max_items = 25;
  text_->LoadHistory("HistoryFindsWord", "FindsWord");

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(folder_, 0, 0, 1, 4);
  grid->addWidget(text_, 1, 0, 1, 3);
  grid->addWidget(clear, 1, 3);
  grid->addWidget(in_files, 2, 0);
  grid->addWidget(kinds_, 2, 1);
  grid->addWidget(nocase_, 2, 2);
  grid->addWidget(go_, 2, 3);
  grid->addWidget(list_, 3, 0, 1, 4);
  grid->addWidget(status_, 4, 0, 1, 4);
  grid->addWidget(preview_, 5, 0, 1, 4);
  // Spare height is shared three to one between the list and the preview.
  grid->setRowStretch(3, 3);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(0, 1);

  for (const char* k : {"*.js", "*.vbs", "*.mdb", "*.txt", "*.html", "*.htm"}) kinds_->addItem(QString::fromLatin1(k));
  kinds_->setCurrentIndex(0);
  list_->setHeader(new ArrowHeader(list_));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Файлы / Строки:"), QStringLiteral("Номер строки.")});
  list_->setColumnWidth(0, 544);
  list_->setColumnWidth(1, 100);
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  QPalette colours = list_->palette();
  colours.setColor(QPalette::Text, QColor(0, 0, 92));
  list_->setPalette(colours);
  list_->header()->setSectionsClickable(true);
  set_root(plat::utf8_to_cp1251(QDir::homePath().toStdString()));

  connect(go_, &QPushButton::clicked, this, [this] { guarded("find", [&] { start_or_stop(); }); });
  connect(clear, &QPushButton::clicked, this, [this] { text_->ClearHistory(); });
  connect(folder_, &QPushButton::clicked, this, [this] { choose_folder(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { sort_by(column); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { preview(row); });
}

void FindPane::set_root(const std::string& folder) {
  root_ = folder;
  folder_->setText(qstr(folder));
}

void FindPane::choose_folder() {
  plat::UiFileDialog dialog;
  dialog.title = "Каталог для поиска";
  dialog.banner = "Каталог:";
  dialog.folder = true;
  dialog.path = root_;
  if (plat::ui().choose_file(this, dialog) && !dialog.path.empty()) set_root(dialog.path);
}

void FindPane::idle() {
  go_->setText(QStringLiteral("Искать"));
  running_ = false;
}

// The line number is shown padded, 42 as 000042, and kept as an integer in the item's data, where
// sort_by reads it back.
void FindPane::add_row(const FindHit& hit) {
  auto* row = new QTreeWidgetItem(QStringList{qstr(hit.text), QString::asprintf("%.6d", hit.line)});
  row->setData(1, Qt::UserRole, hit.line);
  list_->addTopLevelItem(row);
}

// The same button starts and stops. The click that stops arrives through the walk's pump, inside
// the first call: it flips running_ back to false, sets stop_ and returns, and the first call then
// ends its walk and tidies up.
void FindPane::start_or_stop() {
  running_ = !running_;
  if (!running_) {
    // A search is going on in an outer call: it stops at its next entry.
    stop_ = true;
    go_->setText(QStringLiteral("Искать"));
    return;
  }
  go_->setText(QStringLiteral("Остановить"));
  stop_ = false;
  std::string kind = cp1251(kinds_->currentText());
  // The kind becomes a plain ending: "*.js" turns into ".js".
  if (!kind.empty() && kind.front() == '*') kind.erase(0, 1);
  std::string text = cp1251(text_->currentText());
  text_->AddToHistory(text);
  if (text.empty()) {
    ShowMessage("Строка поиска пуста,\nвведите ёё.");
    return idle();
  }
  text_->SaveHistory();
  const bool ignore_case = nocase_->isChecked();
  // The search text is lowered once here; the flag passed to the walk tells it that case is to be
  // ignored.
  if (ignore_case) text = lower_1251(text);
  list_->clear();
  if (root_.empty()) return idle();
  FindWalk walk;
  walk.list_folder = list_with_qt;
  // Events are handled before stop_ is read, so a click on the button counts at once.
  walk.pump = [this] {
    PumpMessages();
    return stop_;
  };
  walk.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
  walk.on_file = [this](const std::string& name) { status_->setText(qstr(name)); };
  walk.on_hit = [this](const FindHit& hit) { add_row(hit); };
  walk.run({root_, kind, text, ignore_case});
  status_->clear();
  list_->setFocus();
  idle();
}

// The key is the column number plus one, as zero could carry no sign; negative means descending.
// toggle_ starts false and is shared by the columns: a first click on column 0 gives -1, a second
// +1, and a click on column 1 after that -2.
void FindPane::sort_by(int column) {
  const int key = toggle_ ? column + 1 : -(column + 1);
  sort_state_ = key;
  std::vector<FindHit> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* r = list_->topLevelItem(i);
    rows.push_back({cp1251(r->text(0)), r->data(1, Qt::UserRole).toInt()});
  }
  // Rows that compare equal keep the order they had, so an earlier sort shows through.
  std::stable_sort(rows.begin(), rows.end(), [key](const FindHit& a, const FindHit& b) { return compare_hits(a, b, key) < 0; });
  list_->clear();
  for (const FindHit& h : rows) add_row(h);
  // Every header takes the clicked one's alignment; only the clicked one shows
  // its arrow, right of its text (bitmap 235 ascending, 234 descending).
  static const QIcon ascending(QPixmap::fromImage(resource_picture("235", 0xFFFFFF)));
  static const QIcon descending(QPixmap::fromImage(resource_picture("234", 0xFFFFFF)));
  QTreeWidgetItem* header = list_->headerItem();
  const QVariant alignment = header->data(column, Qt::TextAlignmentRole);
  for (int c = 0; c < list_->columnCount(); ++c) {
    header->setData(c, Qt::TextAlignmentRole, alignment);
    header->setIcon(c, c == column ? (key > 0 ? ascending : descending) : QIcon());
  }
  toggle_ = !toggle_;
}

// The row's text is appended to the folder as it stands. When that names no file that can be
// opened, the box is left with a single space instead of the previous file's text.
void FindPane::preview(QTreeWidgetItem* row) {
  if (!row) return;
  const std::string path = root_ + cp1251(row->text(0));
  preview_->setPlainText(QStringLiteral(" "));
  std::ifstream in(plat::path_to_native(plat::cp1251_to_utf8(path)), std::ios::binary);
  if (!in) return;
  // The whole file is read into memory and taken as Windows-1251, whatever its real encoding.
  std::ostringstream all;
  all << in.rdbuf();
  preview_->setPlainText(QString::fromStdString(plat::cp1251_to_utf8(all.str())));
}

}  // namespace tesmar::qt
