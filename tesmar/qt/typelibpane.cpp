/*
 * Lets a user browse type libraries: a modal picker lists the registered ones, and a docked pane
 * shows the types, members and declarations of one library. Ticked libraries go from the picker
 * into the pane's history, and choosing a history entry opens it. Opening fills the type list,
 * selecting a type fills the member list, and selecting a member writes its text into the
 * description. The pane keeps the open library and the current type between these steps, so each
 * selection handler checks that they are there. A hook on the frame creates the pane when its page
 * is asked for.
 */
#include "tesmar/qt/typelibpane.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"
#include "platform/ui/ui.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/seams.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

namespace {

// Kept apart from Qt::UserRole + 1, which holds the picture number. For a function the value is
// its index in the type, for a variable its member id.
constexpr int kItemData = Qt::UserRole + 7;

// Returns the pointer with its own type, so a control can be created, numbered and stored in one
// expression.
template <class W>
W* tlb_control(W* widget, int id) {
  widget->setProperty("ctlId", id);
  return widget;
}

}  // namespace

// Returned by reference so that the runner can be replaced; until then it shows the dialog
// modally.
std::function<int(CTlbAllDlg&)>& typelib_dialog_runner() {
  static std::function<int(CTlbAllDlg&)> runner = [](CTlbAllDlg& d) { return d.exec(); };
  return runner;
}

// --- picker ---

CTlbAllDlg::CTlbAllDlg(QWidget* parent) : QDialog(parent), libs_(ReadRegisteredTypeLibraries()) {
  setWindowTitle(qstr("Зарегистрированные объекты"));
  list_ = tlb_control(new QListWidget(this), 1027);
  // Sorting means that a row number says nothing about the position in libs_, so lines are matched
  // back to their library by display text.
  list_->setSortingEnabled(true);
  guid_ = tlb_control(new QLineEdit(this), 1000);
  guid_->setReadOnly(true);
  major_ = tlb_control(new QLineEdit(this), 1012);
  minor_ = tlb_control(new QLineEdit(this), 1013);
  major_->setEnabled(false);
  minor_->setEnabled(false);
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel("CLSID:", this), 0, 0);
  fields->addWidget(guid_, 0, 1, 1, 3);
  fields->addWidget(new QLabel("Hi Version:", this), 1, 0);
  fields->addWidget(major_, 1, 1);
  fields->addWidget(new QLabel("LoVersion:", this), 1, 2);
  fields->addWidget(minor_, 1, 3);
  auto* ok = tlb_control(new QPushButton("OK", this), 1);
  auto* cancel = tlb_control(new QPushButton(qstr("Отмена"), this), 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  for (const CTypeLibraryData& d : libs_) {
    auto* item = new QListWidgetItem(qstr(d.display), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Connected after the list is filled, so adding the lines does not trigger it.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { show_selected(); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Any other id gives null.
QLineEdit* CTlbAllDlg::edit(int id) const { return id == 1000 ? guid_ : id == 1012 ? major_ : id == 1013 ? minor_ : nullptr; }

// With no current line, or a text that matches no library, the boxes keep what they showed.
void CTlbAllDlg::show_selected() {
  if (!list_->currentItem()) return;
  if (const CTypeLibraryData* d = FindTypeLibrary(libs_, cp1251(list_->currentItem()->text()))) {
    guid_->setText(qstr(d->guid));
    major_->setText(QString::number(d->major));
    minor_->setText(QString::number(d->minor));
  }
}

void CTlbAllDlg::accept() {
  // Starts afresh, so accepting the dialog twice does not list a library twice.
  chosen_.clear();
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->checkState() != Qt::Checked) continue;
    if (const CTypeLibraryData* d = FindTypeLibrary(libs_, cp1251(list_->item(i)->text())))
      chosen_.push_back({d->display, d->guid});
  }
  show_selected();
  QDialog::accept();
}

// --- pane ---

CTlbSelectedDlg::CTlbSelectedDlg(QWidget* parent) : QWidget(parent), libs_(ReadRegisteredTypeLibraries()) {
  history_ = tlb_control(new HistoryCombo(this), 1020);
  history_->max_items = 25;
  history_->LoadHistory("LastSelectedObjects", "Objects");
  auto* file = tlb_control(new QPushButton("...", this), 1018);
  auto* registered = tlb_control(new QPushButton("!", this), 1001);
  auto* clear = tlb_control(new QPushButton("x", this), 1015);
  int tip = 0;
  for (QPushButton* b : {file, registered, clear}) {
    // String 146 holds the tips separated by '~', and the counter walks them in the order of this
    // loop: 0 for the file button, 1 for the registered ones, 2 for clearing. Reordering the
    // buttons needs the string reordered too.
    b->setToolTip(qstr(item_of(146, tip++)));
    b->setFixedWidth(24);
  }
  types_ = tlb_control(new IconListBox(this), 1027);
  types_->set_images(resource_picture("244", 0xFFFFFF));  // one picture a type kind
  members_ = tlb_control(new IconListBox(this), 1026);
  members_->set_images(resource_picture("245", 0xFFFFFF));  // none, function, variable
  description_ = tlb_control(new QTextEdit(this), 1069);
  description_->setReadOnly(true);

  auto* top = new QHBoxLayout;
  top->addWidget(history_, 1);
  top->addWidget(file);
  top->addWidget(registered);
  top->addWidget(clear);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(types_);
  split->addWidget(members_);
  split->addWidget(description_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top);
  layout->addWidget(split, 1);
  // A docked page: the dock decides the size, the controls do not widen it.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(1, 1);

  connect(file, &QPushButton::clicked, this, [this] { OnPickFile(); });
  connect(registered, &QPushButton::clicked, this, [this] { OnPickRegistered(); });
  connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
  // The activated signal comes only from a user's choice, so entries added to the history by code
  // are not opened by themselves.
  connect(history_, &QComboBox::activated, this, [this] { OnOpenLibrary(cp1251(history_->currentText())); });
  connect(types_, &QListWidget::currentRowChanged, this, [this] { OnTypeSelected(); });
  connect(members_, &QListWidget::currentRowChanged, this, [this] { OnMemberSelected(); });
}

CTlbSelectedDlg::~CTlbSelectedDlg() = default;

void CTlbSelectedDlg::OnPickRegistered() {
  CTlbAllDlg picker(this);
  {
    // The cover lasts for this block only: it is gone when the picker closes, on the early return
    // as well.
    FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
    if (typelib_dialog_runner()(picker) != QDialog::Accepted) return;
  }
  // The ticked libraries are only remembered here; none is opened until it is chosen in the combo
  // box.
  for (const _NVX_TLB_SELECTED& s : picker.chosen()) history_->AddToHistory(s.display);
  history_->SaveHistory(false);
}

void CTlbSelectedDlg::OnPickFile() {
  plat::UiFileDialog dialog;
  dialog.filter = std::string("Type Library Files (*.tlb;*.olb;*.dll;*.ocx;*.exe)|") +
                  "*.tlb;*.olb;*.dll;*.ocx;*.exe|" + "All Files (*.*)|*.*|";
  if (!plat::ui().choose_file(this, dialog)) return;
  history_->AddToHistory(dialog.path);
}

void CTlbSelectedDlg::OnClear() {
  history_->ClearHistory();
  history_->SaveHistory(false);
}

// The type goes before the library it was taken from.
void CTlbSelectedDlg::release() {
  type_ = {};
  lib_ = {};
}

void CTlbSelectedDlg::OnOpenLibrary(const std::string& text) {
  // Everything of the previous library is dropped before the new one is tried, so a failed load
  // leaves an empty pane and not a stale list.
  types_->clear();
  members_->clear();
  description_->clear();
  release();
  if (const CTypeLibraryData* d = FindTypeLibrary(libs_, text)) {
    const std::optional<plat::GUID> guid = plat::guid_from_text(d->guid);
    // A GUID text that cannot be parsed is treated like a failed load, with E_INVALIDARG, so
    // error_ then ends in 80070057.
    const HRESULT hr = guid ? plat::LoadRegTypeLib(*guid, d->major, d->minor, 0, lib_.put()) : E_INVALIDARG;
    if (FAILED(hr)) {
      // Only recorded, without a message box, unlike the failure of a path below.
      error_ = plat::c_format("LoadRegTypeLib returned a HRESULT of %x", static_cast<unsigned>(hr));
      return;
    }
    plat::TypeDocumentation doc;
    // Index -1 asks for the documentation of the library itself, not of one of its types.
    lib_->GetDocumentation(-1, &doc);
    const std::string help = doc.has_doc ? doc.doc : "No Help string available";
    const std::string file = doc.has_help_file ? doc.help_file : "No Help File available";
    description_->setPlainText(qstr(help + "\r\nHelp in: " + file));
  } else {
    // The pane's texts are Windows-1251, while the loader is given the path in UTF-8.
    const HRESULT hr = plat::LoadTypeLib(plat::cp1251_to_utf8(text), lib_.put());
    if (FAILED(hr)) {
      const plat::ComError error(hr);
      plat::ui().message_box(nullptr, error.error_message().c_str(), "Tesmar", plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
  }
  // Lines are added in index order, and OnTypeSelected uses the row as the type index, so this
  // list must not be sorted or filtered. The type kind doubles as the picture number.
  for (std::uint32_t i = 0; i < lib_->GetTypeInfoCount(); ++i) {
    plat::TypeDocumentation doc;
    plat::TYPEKIND kind = plat::TKIND_ENUM;
    lib_->GetDocumentation(static_cast<int>(i), &doc);
    lib_->GetTypeInfoType(i, &kind);
    types_->add_item(qstr(doc.name), kind);
  }
}

void CTlbSelectedDlg::OnTypeSelected() {
  members_->clear();
  const int row = types_->currentRow();
  // The row is -1 when the list is emptied or nothing is current.
  if (!lib_ || row < 0) return;
  plat::TYPEKIND kind;
  plat::ComPtr<plat::ITypeLibInfo> info;
  if (FAILED(lib_->GetTypeInfoType(static_cast<std::uint32_t>(row), &kind)) ||
      FAILED(lib_->GetTypeInfo(static_cast<std::uint32_t>(row), info.put())))
    return;
  kind_name_ = TypeKindName(kind);
  plat::TypeDocumentation doc;
  info->GetDocumentation(plat::MEMBERID_NIL, &doc);
  // Kept for OnMemberSelected, which reads declarations and values from it.
  type_ = info;
  plat::TypeAttr attr;
  type_->GetTypeAttr(&attr);
  for (std::uint32_t i = 0; i < attr.functions; ++i) {
    plat::FuncDesc f;
    type_->GetFuncDesc(i, &f);
    std::vector<std::string> names;
    type_->GetNames(f.memid, &names, 1);
    const int line = members_->add_item(qstr(names.empty() ? std::string() : names[0]), 1);
    members_->item(line)->setData(kItemData, static_cast<int>(i));
  }
  for (std::uint32_t i = 0; i < attr.variables; ++i) {
    plat::VarDesc v;
    type_->GetVarDesc(i, &v);
    std::vector<std::string> names;
    type_->GetNames(v.memid, &names, 1);
    const int line = members_->add_item(qstr(names.empty() ? std::string() : names[0]), 2);
    members_->item(line)->setData(kItemData, v.memid);
  }
  description_->setPlainText(qstr(doc.has_doc ? doc.doc : "No Help string available"));
}

void CTlbSelectedDlg::OnMemberSelected() {
  QListWidgetItem* item = members_->currentItem();
  if (!type_ || !item) return;
  // Picture 1 marks a function, whose stored index leads straight to its declaration; the other
  // lines are variables.
  if (item->data(Qt::UserRole + 1).toInt() == 1) {
    description_->setPlainText(qstr(FunctionDeclaration(type_.get(), item->data(kItemData).toUInt())));
    return;
  }
  plat::TypeAttr attr;
  type_->GetTypeAttr(&attr);
  const std::string name = cp1251(item->text());
  // The variable is found by its shown name, and the first match wins. When none matches, the
  // description stays as it was.
  for (std::uint32_t i = 0; i < attr.variables; ++i) {
    plat::VarDesc v;
    std::vector<std::string> names;
    type_->GetVarDesc(i, &v);
    type_->GetNames(v.memid, &names, 1);
    if (!names.empty() && names[0] == name) {
      description_->setPlainText(qstr(VariableValueText(v)));
      return;
    }
  }
}

void InstallTypeLibPane() {
  static bool installed = false;
  // A second run would only wrap the hook around itself again.
  if (installed) return;
  installed = true;
  // The earlier hook is copied before it is replaced, so requests for other panes still reach it.
  // It may be empty, and calling an empty std::function throws, hence the test before the call.
  auto previous = frame_seams().pane_page;
  frame_seams().pane_page = [previous](int pane, QWidget* parent) -> QWidget* {
    if (pane == kPaneObjects) return new CTlbSelectedDlg(parent);
    return previous ? previous(pane, parent) : nullptr;
  };
}

}  // namespace tesmar::qt
