/*
 * Runs the dialog that shows a compound library as a tree with a preview, and does the library
 * work behind it: adding, exporting, renaming, deleting, moving and copying. TakeValues brings the
 * library, paths and flags in, Run shows the template, and GiveBack hands paths and flags out.
 * Menu choices, tree keys and drops are posted as command numbers, which command() carries out on
 * the selected item. Tree items hold node pointers as their data, so a change to the library is
 * followed by a refill through select_path; a rename only sets the label. The tree's drag
 * callbacks reach the running dialog through g_cw_active.
 */
#include "ui/dialogs/compound_work.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/files/filetest.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "core/text/strtools.h"
#include "frame/help.h"
#include "frame/language.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/tree_drag.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlg_place.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/library_tree_pics.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

namespace {

constexpr const char* kWorkTemplate = "#10018";
constexpr int kWorkTree = 701, kWorkFrame = 471, kWorkSize = 101, kWorkPreview = 431, kWorkTop = 472,
              kWorkHelp = 80, kWorkStyledA = 201, kWorkStyledB = 202;
// Text resources by number; cw_text picks one field of them.
constexpr int kWorkMenu = 5408, kWorkTitles = 5409, kWorkNotes = 5410, kWorkNameNotes = 13936;
// A name over 31 characters is refused with a message, an edited label is first cut at 254, and a
// parent path with its name must stay below 256.
constexpr int kWorkNameMax = 31, kWorkLabelMax = 254, kWorkPathMax = 256, kWorkLabelColour = 28;
constexpr const char* kWorkPlace = "CompoundWork.Dlg";
constexpr const char* kWorkAddExt = "JCF.ADDEXT";
// The file kinds of the add dialog in the order of its filter. add_file appends kind 0 as a ninth,
// and filter numbers count from 1, so the limits of 1..9 elsewhere in the code depend on these
// eight.
constexpr int kWorkAddKinds[] = {1, 27, 30, 31, 38, 50, 3, 23};
constexpr int kWorkChunk = 1 << 16;
constexpr unsigned kWorkKeyF2 = 0x71;
// The order is bound to the menu text: popup gives field i the number CMD_EXPAND + i, so field 5
// becomes 1006, CMD_NEW_LIBRARY. CMD_NONE_A and CMD_NONE_B hold places and do nothing in
// command(). CMD_DROP stays last, as proc tests the range up to it.
enum : int {
  CMD_EXPAND = 1001, CMD_EXPAND_LEVEL, CMD_COLLAPSE, CMD_COLLAPSE_LEVEL, CMD_NONE_A, CMD_NEW_LIBRARY,
  CMD_OPEN_LIBRARY, CMD_COPY_LIBRARY, CMD_REPORT, CMD_NONE_B, CMD_NEW_FOLDER, CMD_ADD_FILE, CMD_EXPORT,
  CMD_DELETE, CMD_DROP
};

// A missing field gives an empty string, so the result can be used without a test.
std::string cw_text(int id, int field) {
  const char* t = txt_res_field(id, field);
  return t ? t : "";
}

// The result is cut at 1023 bytes. The format is resource text, so the arguments must match its
// placeholders in order and type: strings go in as c_str() and byte sizes as long long where the
// text expects them.
std::string cw_format(const std::string& format, ...) {
  char out[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, sizeof out, format.c_str(), args);
  va_end(args);
  return out;
}

plat::WindowHandle g_cw_owner = nullptr;  // the running dialog, owner of its boxes

// The box belongs to the running dialog, or to the main window when none runs, since the library
// functions below can report without a dialog.
int cw_box(const std::string& text, unsigned type) {
  return ui_message_box(g_cw_owner ? g_cw_owner : plat::ui().main_window(), text.c_str(), "", type, 1);
}
void cw_error(const std::string& text) { cw_box(text, plat::MB_OK | plat::MB_ICONERROR); }

// A byte count as the preview shows it: grouped by blanks in Russian.
std::string cw_bytes(long long n) {
  std::string text = std::to_string(n);
  if (app_is_mode_25()) text_group_digits(text, ' ');
  return text;
}

// The current item's bytes, read in pieces; false when it cannot be opened,
// its size is unusable or the memory is not there.
bool cw_read_item(CCompoundLibVrt& lib, const std::string& path, std::vector<char>& out) {
  // On success the item is left open; show_preview, export_item and compound_copy_branch close it
  // themselves once they have the bytes.
  out.clear();
  if (!lib.OpenItem(path.c_str())) return false;
  const std::int32_t length = lib.GetLength();
  if (length < 0) return false;
  try {
    out.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    // Each piece is at most 65536 bytes: an item of 150000 is asked for as 65536, 65536 and 18928,
    // if each read returns all it was asked for.
    const auto want = static_cast<std::int32_t>(std::min<std::size_t>(kWorkChunk, out.size() - done));
    const std::int32_t got = lib.Read(out.data() + done, want);
    // Nothing read before the full length is reached counts as failure, which also keeps the loop
    // from running on for ever.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// A new item of that path holding the bytes (nothing written when empty).
bool cw_write_item(CCompoundLibVrt& lib, const std::string& path, const std::vector<char>& bytes) {
  if (!lib.AddFile(path.c_str(), 1)) return false;
  if (!bytes.empty() && lib.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())) != 1) return false;
  // A failed close counts as a failed write.
  return lib.CloseItem() != 0;
}

// The climb starts at the node itself, so a node is below itself. compound_copy_node relies on
// that to refuse a folder dropped on itself as well as on one of its descendants.
bool cw_is_below(VRT_NODE* node, const VRT_NODE* ancestor) {
  for (; node; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

// A folder's path ends with the separator and the root's is empty, so callers append a name
// directly to get a child's path.
std::string cw_path(CCompoundLibVrt& lib, const VRT_NODE* node) {
  std::string path;
  lib.GetNodePath(node, path);
  return path;
}

// Copies one node, with everything below it, under target in the same library. With the separator
// '|', folder b dropped on x| is added as x|b and its children go to x|b|. The first failure ends
// the copy with 0, and what was copied before it stays.
int cw_copy_into(CCompoundLibVrt& lib, VRT_NODE* target, VRT_NODE* source) {
  const std::string into = cw_path(lib, target), from = cw_path(lib, source);
  const std::string path = into + source->data.name;
  if (lib.IsFile(source)) {
    std::vector<char> bytes;
    if (!cw_read_item(lib, from, bytes)) return cw_error(cw_format(cw_text(kWorkTitles, 13), from.c_str())), 0;
    if (!cw_write_item(lib, path, bytes)) return cw_error(cw_format(cw_text(kWorkTitles, 12), path.c_str())), 0;
    return 1;
  }
  if (!lib.AddFolder(path.c_str(), 1)) return cw_error(cw_format(cw_text(kWorkTitles, 12), path.c_str())), 0;
  // AddFolder takes the path without the closing separator, while the lookup needs it to find the
  // folder just made, which is the target for the children.
  VRT_NODE* made = lib.FindNode((path + lib.separator).c_str());
  if (!made) return 0;
  // The children are listed before the first is copied, because copying adds nodes to the library
  // being walked.
  std::vector<VRT_NODE*> children;
  for (VRT_NODE* c = lib.GetFirstChild(source); c; c = lib.GetNextSibling(c)) children.push_back(c);
  for (VRT_NODE* c : children)
    if (!cw_copy_into(lib, made, c)) return 0;
  return 1;
}

// The item is opened just to learn its length. One that cannot be opened, or has a negative
// length, counts as 0, so totals and reports go on without it.
long long cw_item_size(CCompoundLibVrt& lib, const VRT_NODE* node) {
  if (!lib.OpenItem(cw_path(lib, node).c_str())) return 0;
  const std::int32_t n = lib.GetLength();
  lib.CloseItem();
  return std::max<std::int32_t>(n, 0);
}

// The library's name where a node path is empty.
std::string cw_display_name(CCompoundLibVrt& lib) {
  const VRT_NODE* root = lib.GetLibraryRoot();
  if (root && !root->data.name.empty()) return root->data.name;
  // Without a root name the file name serves: all that follows the last slash of either kind, or
  // the whole path when it has none.
  const std::size_t slash = lib.path.find_last_of("/\\");
  return slash == std::string::npos ? lib.path : lib.path.substr(slash + 1);
}

// Goes depth first, with one tab of indent for each level. Items are printed with their size,
// folders in square brackets.
void cw_report_lines(CCompoundLibVrt& lib, VRT_NODE* node, std::vector<std::string>& lines, int depth) {
  const std::string path = cw_path(lib, node);
  std::string name = node->data.name;
  if (path.empty()) name = cw_display_name(lib);
  const std::string indent(static_cast<std::size_t>(depth), '\t');
  if (lib.IsFile(node))
    lines.push_back(cw_format(cw_text(kWorkNotes, 5), indent.c_str(), name.c_str(), cw_item_size(lib, node)));
  else
    lines.push_back(indent + "[" + name + "]");
  for (VRT_NODE* c = lib.GetFirstChild(node); c; c = lib.GetNextSibling(c)) cw_report_lines(lib, c, lines, depth + 1);
}

// The tree control's items as the dialog added them, with their parents.
struct CwItems {
  // Relies on the tree numbering its items from 1, the root being added first. The root's parent
  // is 0, which ends each climb through parent().
  std::vector<int> parents;  // by item - 1
  bool pictures = false;     // the tree has its picture list
  void reset(plat::TmplDialog& d) {
    d.tree_reset(kWorkTree);
    parents.clear();
  }
  // The picture list made anew; without it items show none. Folders and the
  // root show the folder picture, items the item picture.
  void load_pictures(plat::TmplDialog& d) { pictures = library_tree_load_pictures(d, kWorkTree); }
  // Records the parent only when the tree gave a number above 0. The node pointer becomes the
  // item's data, which node_of reads back.
  int add(plat::TmplDialog& d, int parent, const std::string& text, VRT_NODE* node) {
    const int item = d.tree_add(kWorkTree, parent, text.c_str(), reinterpret_cast<std::intptr_t>(node));
    if (item > 0) {
      // A number past the end grows the list; any gap is filled with 0, meaning no parent.
      if (parents.size() < static_cast<std::size_t>(item)) parents.resize(static_cast<std::size_t>(item), 0);
      parents[static_cast<std::size_t>(item - 1)] = parent;
      if (pictures)
        library_tree_set_picture(d, kWorkTree, item, node && node->data.is_file ? LIBRARY_TREE_ITEM : LIBRARY_TREE_FOLDER);
    }
    return item;
  }
  // Scans all items and returns the children in the order they were added, which is the library's
  // sibling order. delete_selected needs that order to find the neighbour.
  std::vector<int> children(int item) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < parents.size(); ++i)
      if (parents[i] == item) out.push_back(static_cast<int>(i + 1));
    return out;
  }
  // Gives 0 for the root and for a number out of range.
  int parent(int item) const {
    return item >= 1 && static_cast<std::size_t>(item) <= parents.size() ? parents[static_cast<std::size_t>(item - 1)] : 0;
  }
  int root() const { return parents.empty() ? 0 : 1; }
};

// Made with new in compound_work_install and freed by Destroy. TakeValues must come before Run,
// which fails without a library.
class CCompoundWorkDlg final : public DlgEntryObject {
 public:
  // Expects five values: the library slot, the title, the library path, the result path and the
  // flags. With fewer nothing is taken and Run fails; a null one counts as empty or 0.
  void TakeValues(void* const* values, int count) override {
    if (count < 5) return;
    slot_ = static_cast<CFileLibVRT**>(values[0]);
    title_ = values[1] ? static_cast<const char*>(values[1]) : "";
    library_path_ = values[2] ? static_cast<const char*>(values[2]) : "";
    result_path_ = values[3] ? static_cast<const char*>(values[3]) : "";
    flags_ = values[4] ? *static_cast<std::int32_t*>(values[4]) : 0;
    // A slot holding another kind of library leaves this null, and Run then returns
    // DLG_END_FAILED.
    library_ = slot_ ? dynamic_cast<CCompoundLibVrt*>(*slot_) : nullptr;
  }
  int Run() override {
    if (!library_) return DLG_END_FAILED;
    return dlg_run_template(kWorkTemplate, plat::ui().main_window(), &proc, this, 1);
  }
  // Both path buffers must hold PATH_BUFFER_SIZE bytes; a longer text is cut and closed with a
  // zero. The library path can differ from the one taken, since the user may have switched
  // libraries.
  void GiveBack(void* const* values, int count) override {
    if (count < 5) return;
    auto copy = [](void* to, const std::string& text) {
      if (!to) return;
      const std::size_t n = std::min<std::size_t>(text.size(), PATH_BUFFER_SIZE - 1);
      std::memcpy(to, text.data(), n);
      static_cast<char*>(to)[n] = '\0';
    };
    copy(values[2], library_path_);
    copy(values[3], result_path_);
    if (values[4]) *static_cast<std::int32_t*>(values[4]) = flags_;
  }
  void Destroy() override { delete this; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  void init();
  void fill_tree();
  void fill_below(VRT_NODE* node, int item);
  void reload_tree() {
    // The pictures come before the refill, because CwItems::add gives an item its picture only
    // when the list is already there.
    items_.load_pictures(*d_);
    select_path(result_path_, true);
  }
  void select_path(const std::string& path, bool refill);
  void show_item(int item);
  void sel_changed();
  void show_preview(bool show);
  // The pointer holds only as long as the library keeps the node, so it must not be used across a
  // delete or a change of library.
  VRT_NODE* node_of(int item) { return reinterpret_cast<VRT_NODE*>(d_->tree_data(kWorkTree, item)); }
  VRT_NODE* selected_node() { return node_of(d_->tree_selection(kWorkTree)); }
  bool command(int id);
  void popup();
  void expand(int item, bool on);
  void switch_library(bool create);
  void copy_library();
  void report();
  void new_folder();
  void add_file();
  void export_item();
  void delete_selected();
  void drop();
  int end_label_edit(const plat::TreeLabelNotify& n);
  void ok();

 public:
  // Item 0, which is no item, takes no drop. An item without a node passes here, and drop() then
  // does nothing with it.
  bool can_drop(int target) {
    VRT_NODE* node = d_ ? node_of(target) : nullptr;
    return target && (!node || !library_->IsFile(node));
  }
  void on_drop(int dragged, int target, bool ctrl) {
    // The drop is only noted and then posted, so the tree is done with its drag notification
    // before drop() throws its items away and refills it.
    drag_item_ = dragged, drop_item_ = target, drop_copy_ = ctrl;
    d_->post(plat::WM_COMMAND, CMD_DROP, 0);
  }

 private:
  // Set anew by proc and tree_hook on each message, before anything else uses it.
  plat::TmplDialog* d_ = nullptr;
  CFileLibVRT** slot_ = nullptr;
  CCompoundLibVrt* library_ = nullptr;
  std::string title_, library_path_, result_path_;
  std::int32_t flags_ = 0;
  // library_fixed_ greys the menu entries that switch libraries; choose_item_ makes OK need an
  // item and greys the menu entries that change the contents. selected_is_folder_ starts at 1 so
  // that a paint before the first selection shows no preview. add_filter_ counts from 1.
  int library_fixed_ = 0, choose_item_ = 0, selected_is_folder_ = 1, add_filter_ = 9;
  // The label as editing began; end_label_edit returns to it when the new name comes out empty.
  std::string old_label_;
  // The latest drop, kept from on_drop until CMD_DROP is handled.
  int drag_item_ = 0, drop_item_ = 0;
  bool drop_copy_ = false;
  CwItems items_;
  DlgAnchors anchors_;
};

CCompoundWorkDlg* g_cw_active = nullptr;  // the tree's callbacks find the dialog here

// A static callback that finds its object through context. A result of 1 mostly means handled, but
// some tree notifications give it a meaning of their own, such as refusing an edit or accepting a
// drop target.
std::intptr_t CCompoundWorkDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam, void* context) {
  auto* self = static_cast<CCompoundWorkDlg*>(context);
  self->d_ = &d;
  switch (message) {
    case plat::WM_INITDIALOG: self->init(); return 1;
    case plat::WM_GETMINMAXINFO:
    case plat::WM_SIZE: return self->anchors_.on_size_message(d, message, lparam);
    // The preview is drawn straight onto the frame's surface, so nothing else restores it and each
    // paint must draw it again.
    case plat::WM_PAINT: self->show_preview(!self->selected_is_folder_); return 0;
    case plat::WM_DESTROY:
      dlg_placement_save(d, kWorkPlace);
      // Cleared only if it is still this dialog; from here on the tree callbacks answer 0.
      if (g_cw_active == self) g_cw_active = nullptr;
      g_cw_owner = nullptr;
      return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || h->id != kWorkTree) return 0;
      if (h->code == plat::TVN_SELCHANGED) {
        self->sel_changed();
        return 1;
      }
      if (h->code == plat::TVN_BEGINLABELEDIT) {
        const auto* n = reinterpret_cast<const plat::TreeLabelNotify*>(lparam);
        if (n->item == self->items_.root()) return 1;  // the root keeps its name
        self->old_label_ = d.tree_text(kWorkTree, n->item);
        return 0;
      }
      if (h->code == plat::TVN_ENDLABELEDIT) return self->end_label_edit(*reinterpret_cast<const plat::TreeLabelNotify*>(lparam));
      // Drags: any item may be dragged; a folder (or the root) takes the drop.
      if (h->code == plat::TVN_BEGINDRAG) return 0;
      // Asked while the mouse moves over the tree; the answer tells whether the item under it
      // would take the drop.
      if (h->code == plat::TVN_DRAGOVER)
        return compound_tree_can_drop(reinterpret_cast<const plat::TreeDragNotify*>(lparam)->target);
      if (h->code == plat::TVN_ENDDRAG) {
        const auto* n = reinterpret_cast<const plat::TreeDragNotify*>(lparam);
        compound_tree_on_drop(n->item, n->target, n->copy ? 1 : 0, n->accepted ? 1 : 0);
        return 1;
      }
      if (h->code == plat::NM_DBLCLK) {
        // A double click acts as OK only when an item is to be chosen and one is selected; on a
        // folder it does nothing here.
        if (self->choose_item_ && !self->selected_is_folder_ && self->selected_node()) self->ok();
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id >= CMD_EXPAND && id <= CMD_DROP) return self->command(id) ? 1 : 0;
      switch (id) {
        // The switch is read when drawing, so a repaint is enough to show or clear the preview.
        case kWorkPreview: d.invalidate(); return 1;
        case kWorkHelp: help_show_topic(0); return 1;
        case plat::IDOK: self->ok(); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// The tree's own keys and right button.
std::intptr_t CCompoundWorkDlg::tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                          std::intptr_t lparam, void* context) {
  // A result of 0 leaves the message to the tree, 1 keeps it from the tree.
  auto* self = static_cast<CCompoundWorkDlg*>(context);
  self->d_ = &d;
  if (message == plat::WM_KEYDOWN) {
    const int item = d.tree_selection(kWorkTree);
    switch (wparam) {
      case kWorkKeyF2:
        // The host opens the label in place (TVN_BEGINLABELEDIT keeps the old one); never the root's.
        return item && item != self->items_.root() ? 0 : 1;
      // Posted and not called directly, as deleting refills the tree that is still handling this
      // key.
      case plat::VK_DELETE: d.post(plat::WM_COMMAND, CMD_DELETE, 0); return 1;
      case plat::VK_INSERT: d.post(plat::WM_COMMAND, CMD_ADD_FILE, 0); return 1;
      default: return 0;
    }
  }
  if (message == plat::WM_RBUTTONDOWN) {
    if (!self->library_ || !self->library_->open) return 1;
    const int item = d.tree_item_at(kWorkTree, static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam))),
                                    static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam))));
    if (!item) return 1;
    // Commands act on the selection, so the item under the mouse is selected first. sel_changed is
    // called directly because popup greys its entries by selected_is_folder_, which must be
    // current by then.
    d.tree_select(kWorkTree, item);
    self->sel_changed();
    self->popup();
    return 1;
  }
  return 0;
}

// The order matters: buttons are shifted before their anchors are taken, anchors are taken before
// the saved placement is restored from their width and height, and the preview box is checked
// before the first selection wants to draw.
void CCompoundWorkDlg::init() {
  g_cw_active = this;
  g_cw_owner = d_->handle();
  for (int id : {kWorkStyledA, kWorkStyledB}) d_->show(id, false);
  if (!title_.empty()) d_->set_caption(title_.c_str());
  // Bit 0 fixes the library and bit 1 asks for an item, so flags of 3 set both.
  library_fixed_ = flags_ & 1;
  choose_item_ = (flags_ >> 1) & 1;
  // The options' dialog-box switches: no Help button (OK and Cancel, left of
  // it, move half a step right to stay centred), and hints over the buttons.
  if (reg_settings.reg_work_no_help_button)
    dlg_item_hide_shift(*d_, kWorkHelp, 1, int(plat::IDOK), int(plat::IDCANCEL), 0);
  if (reg_settings.reg_work_button_hint)
    for (int id : {int(plat::IDOK), kWorkHelp}) d_->set_tooltip(id, dlg_button_hint(id).c_str());
  anchors_.take(*d_, {{plat::IDOK, 50, 100, 50, 100},
                      {plat::IDCANCEL, 50, 100, 50, 100},
                      {kWorkHelp, 50, 100, 50, 100},
                      {kWorkPreview, 100, 0, 100, 0},
                      {kWorkFrame, 100, 0, 100, 0},
                      {kWorkSize, 100, 0, 100, 0},
                      {kWorkTop, 100, 0, 100, 0},
                      {kWorkTree, 0, 0, 100, 100}});
  dlg_placement_restore(*d_, kWorkPlace, anchors_.width(), anchors_.height());
  d_->set_hook(kWorkTree, &tree_hook, this);
  d_->set_check(kWorkPreview, 1);
  reload_tree();
  add_filter_ = compound_add_filter_index();
  const int item = d_->tree_selection(kWorkTree);
  // Opens everything below the starting selection; the folders above it were opened while
  // selecting.
  if (item) expand(item, true);
}

// A folder is added before its contents, because its item number is the parent they are added
// under.
void CCompoundWorkDlg::fill_below(VRT_NODE* node, int item) {
  for (VRT_NODE* c = library_->GetFirstChild(node); c; c = library_->GetNextSibling(c)) {
    const int child = items_.add(*d_, item, c->data.name, c);
    if (!library_->IsFile(c)) fill_below(c, child);
  }
}

// A closed library, or one without a root, leaves the tree empty and root() at 0.
void CCompoundWorkDlg::fill_tree() {
  items_.reset(*d_);
  VRT_NODE* root = library_->open ? library_->GetLibraryRoot() : nullptr;
  if (!root) return;
  const int item = items_.add(*d_, 0, cw_display_name(*library_), root);
  fill_below(root, item);
}

void CCompoundWorkDlg::show_item(int item) {
  // Opens the folders above the item so that it can be seen, then brings the dialog's state in
  // line without depending on a notification from the tree.
  for (int p = items_.parent(item); p; p = items_.parent(p)) d_->tree_expand(kWorkTree, p, true);
  d_->tree_select(kWorkTree, item);
  sel_changed();
}

// Follows the path through the tree by comparing labels, and selects the deepest part found. With
// separator '|', a|b|x selects b when b has no x, and an empty path selects the root.
void CCompoundWorkDlg::select_path(const std::string& path, bool refill) {
  if (refill) fill_tree();
  const int root = items_.root();
  // With an empty tree the OK button, the preview and the folder flag still have to be brought up
  // to date.
  if (!root) return sel_changed();
  std::vector<std::string> parts;
  CFileLibVRT::SplitPath(path.c_str(), library_->separator, parts);
  int current = root, found = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::vector<int> children = items_.children(current);
    if (children.empty()) break;
    d_->tree_expand(kWorkTree, current, true);
    int match = 0;
    for (int c : children)
      if (d_->tree_text(kWorkTree, c) == parts[i]) {
        match = c;
        break;
      }
    if (!match) break;  // the first missing: the root stays; a later one: the deepest found
    found = current = match;
  }
  show_item(found);
}

// Brings the OK button, the folder flag, the result path and the preview in line with the
// selection. A folder leaves result_path_ at the last item; ok() stores the folder's own path if
// it is accepted.
void CCompoundWorkDlg::sel_changed() {
  VRT_NODE* node = selected_node();
  const bool folder = !node || !library_->IsFile(node);
  d_->enable(plat::IDOK, !(choose_item_ && folder));
  selected_is_folder_ = folder ? 1 : 0;
  if (node && !folder) result_path_ = cw_path(*library_, node);
  show_preview(node && !folder);
}

void CCompoundWorkDlg::show_preview(bool show) {
  plat::WindowHandle frame = plat::ui().dialog_item(d_->handle(), kWorkFrame);
  plat::Surface2D* s = frame ? plat::ui().window_surface(frame) : nullptr;
  plat::UiRect r = d_->rect(kWorkFrame);
  // Turns the frame's place in the dialog into its own coordinates, one pixel inside the edge: a
  // frame from 300 to 420 gives 1 to 119.
  r = {1, 1, r.right - r.left - 1, r.bottom - r.top - 1};
  // Clearing comes before any test, so a folder, an unreadable item or a preview switched off
  // leaves an empty frame and not the last picture.
  if (s) s->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  d_->set_text(kWorkSize, "");
  if (!show || !file_exists(library_path_.c_str(), 0) || !d_->check(kWorkPreview)) return;
  std::vector<char> bytes;
  if (!cw_read_item(*library_, result_path_, bytes)) return;
  // The bytes are all in memory, so the item is closed before drawing.
  library_->CloseItem();
  if (bytes.empty()) {
    d_->set_text(kWorkSize, "0");
    return;
  }
  if (s)
    picture_draw_mem(bytes.data(), static_cast<std::int32_t>(bytes.size()), ftype_of_name(result_path_.c_str()), s, &r);
  d_->set_text(kWorkSize, cw_bytes(static_cast<long long>(bytes.size())).c_str());
}

// Opens or closes the item and all its descendants, the item first.
void CCompoundWorkDlg::expand(int item, bool on) {
  d_->tree_expand(kWorkTree, item, on);
  for (int c : items_.children(item)) expand(c, on);
}

bool CCompoundWorkDlg::command(int id) {
  const int item = d_->tree_selection(kWorkTree);
  VRT_NODE* node = node_of(item);
  // Without a selection or an open library the command counts as handled and does nothing, so the
  // cases below can rely on both.
  if (!item || !library_ || !library_->open) return true;
  const bool folder = !library_->IsFile(node);
  const int parent = items_.parent(item);
  switch (id) {
    case CMD_EXPAND:
    case CMD_COLLAPSE:
      expand(item, id == CMD_EXPAND);
      // Selects the item again once its branch is open, with its parents open too.
      if (id == CMD_EXPAND) show_item(item);
      return true;
    case CMD_EXPAND_LEVEL:
    case CMD_COLLAPSE_LEVEL:
      // Works on the item and all its siblings with their branches; the root has no siblings and
      // is taken alone.
      for (int sibling : parent ? items_.children(parent) : std::vector<int>{item}) expand(sibling, id == CMD_EXPAND_LEVEL);
      return true;
    case CMD_NEW_LIBRARY: switch_library(true); return true;
    case CMD_OPEN_LIBRARY:
      if (!library_fixed_) switch_library(false);
      return true;
    case CMD_COPY_LIBRARY: copy_library(); return true;
    case CMD_REPORT:
      if (folder) report();
      return true;
    case CMD_NEW_FOLDER:
      if (folder) new_folder();
      return true;
    case CMD_ADD_FILE:
      if (folder) add_file();
      return true;
    case CMD_EXPORT:
      if (!folder) export_item();
      return true;
    case CMD_DELETE: delete_selected(); return true;
    case CMD_DROP: drop(); return true;
    default: return true;
  }
}

// Builds the menu from the fields of one text. A field of "-" becomes a separator but still uses
// up its command number, so the numbers stay in step with the fields.
void CCompoundWorkDlg::popup() {
  const int fields = txt_res_field_count(kWorkMenu);
  const bool item = !selected_is_folder_;
  std::vector<plat::UiMenuItem> menu;
  for (int i = 0; i < fields; ++i) {
    const std::string text = cw_text(kWorkMenu, i);
    const int id = CMD_EXPAND + i;
    if (text == "-") {
      menu.push_back({0, {}, true, false, false});
      continue;
    }
    bool greyed = false;
    if (id == CMD_NEW_LIBRARY || id == CMD_OPEN_LIBRARY) greyed = library_fixed_ != 0;
    if (id == CMD_COPY_LIBRARY) greyed = true;
    if ((id >= CMD_EXPAND && id <= CMD_COLLAPSE_LEVEL) || id == CMD_REPORT) greyed = item;
    if (id == CMD_NEW_FOLDER || id == CMD_ADD_FILE) greyed = choose_item_ || item;
    if (id == CMD_EXPORT) greyed = choose_item_ || !item;
    if (id == CMD_DELETE) greyed = choose_item_ != 0;
    menu.push_back({id, text, false, greyed, false});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::TmplDialog* d = d_;
  // The choice is posted to the dialog, so command() runs as a message of its own and not inside
  // the menu call.
  plat::ui().popup_menu_to(d->handle(), menu, x, y, [d](int command) { d->post(plat::WM_COMMAND, static_cast<std::uintptr_t>(command), 0); });
}

// With create a new library is made at the chosen path, otherwise an existing one is opened.
// Cancelling the file dialog leaves the current library as it is.
void CCompoundWorkDlg::switch_library(bool create) {
  char path[PATH_BUFFER_SIZE] = {};
  std::strncpy(path, create ? "" : library_path_.c_str(), sizeof path - 1);
  const std::string filter = ftype_filter_build1(0, FTYPE_COMPOUND_LIBRARY, 0);
  if (!file_dialog_run_simple(d_->handle(), path, cw_text(kWorkTitles, create ? 1 : 0).c_str(), filter.c_str(), 1,
                              ftype_ext_nodot(FTYPE_COMPOUND_LIBRARY), create ? 0 : 1))
    return;
  library_->Close();
  const int done = create ? library_->Create(path, "", "*.*", '|') : library_->Open(path, "", "*.*", '|');
  if (!done) {
    // library_path_ changes only on success, so after a failure it still names the old library,
    // which is opened again.
    library_->Open(library_path_.c_str(), "", "*.*", '|');
  } else {
    library_path_ = path;
    // The result path named an item of the library just left.
    result_path_.clear();
  }
  // Needed after a failure too, since the tree's items point to nodes of the library that was
  // closed.
  reload_tree();
  if (done && !create && items_.root()) expand(items_.root(), true);
}

void CCompoundWorkDlg::copy_library() {
  char path[PATH_BUFFER_SIZE] = {};
  const std::string filter = ftype_filter_build1(0, FTYPE_COMPOUND_LIBRARY, 0);
  if (!file_dialog_run_simple(d_->handle(), path, cw_text(kWorkTitles, 10).c_str(), filter.c_str(), 1,
                              ftype_ext_nodot(FTYPE_COMPOUND_LIBRARY), 0))
    return;
  if (file_exists(path, 0)) std::remove(path);
  CCompoundLibVrt copy;
  if (!copy.Create(path, "", "*.*", '|')) return cw_error(cw_format(cw_text(kWorkTitles, 11), path));
  VRT_NODE* root = library_->GetLibraryRoot();
  // Two passes: first all folders, then the items, so each item finds its folder in place. The
  // second runs only if the first went through.
  if (compound_copy_branch(copy, *library_, root, true)) compound_copy_branch(copy, *library_, root, false);
  copy.Close();
}

// The list holds a heading, a blank line, the branch, a blank line and the totals. The totals
// leave out the starting folder itself: one holding a subfolder and two items gives 1 and 2.
void CCompoundWorkDlg::report() {
  VRT_NODE* node = selected_node();
  const COMPOUND_COUNT n = compound_count_branch(*library_, node);
  std::string path = cw_path(*library_, node);
  if (path.empty()) path = cw_display_name(*library_);
  std::vector<std::string> lines{cw_format(cw_text(kWorkNotes, 2), path.c_str()), ""};
  cw_report_lines(*library_, node, lines, 0);
  lines.emplace_back();
  lines.push_back(cw_format(cw_text(kWorkNotes, 3), n.folders, n.items, cw_bytes(n.bytes).c_str()));
  std::string name = library_path_.substr(library_path_.find_last_of("/\\") == std::string::npos ? 0 : library_path_.find_last_of("/\\") + 1);
  // Only the last extension goes: parts.old.lib gives parts.old.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  RunStackedListDialog(cw_format(cw_text(kWorkNotes, 4), name.c_str()).c_str(), &lines, "", "<<hide>>");
}

void CCompoundWorkDlg::new_folder() {
  VRT_NODE* folder = selected_node();
  char text[256] = {};
  // The box opens with a default name, the same text that stands in when the name comes out empty.
  std::strncpy(text, cw_text(kWorkTitles, 3).c_str(), sizeof text - 1);
  if (!RunGetSmbdDialog(cw_text(kWorkTitles, 6).c_str(), cw_text(kWorkTitles, 7).c_str(), text, kWorkLabelColour)) return;
  std::string path;
  if (!compound_new_folder(*library_, folder, text, &path)) return;
  // The path ends with the separator and leads to the new folder, which becomes the selection
  // after the refill.
  select_path(path, true);
}

// Asks for a file, reads it whole and writes it as an item of the selected folder. The loop goes
// round again only when the user answers No to replacing an existing item.
void CCompoundWorkDlg::add_file() {
  const std::string folder = cw_path(*library_, selected_node());
  std::string filter;
  for (int kind : kWorkAddKinds) filter += ftype_filter_one(kind);
  filter += ftype_filter_one(0);
  const int kinds = static_cast<int>(std::size(kWorkAddKinds));
  for (;;) {
    char path[PATH_BUFFER_SIZE] = {};
    // Filter 2 gives the second kind, 27; filter 9 lies beyond the list and gives kind 0.
    const int kind = add_filter_ <= kinds ? kWorkAddKinds[add_filter_ - 1] : 0;
    const int chosen = file_dialog_run(d_->handle(), path, cw_text(kWorkTitles, 2).c_str(), filter.c_str(), add_filter_,
                                       ftype_ext_nodot(kind), 1);
    if (!chosen) return;
    // The file dialog returns the number of the filter in use, which serves the next call and is
    // stored when the dialog ends with OK.
    add_filter_ = std::clamp(chosen, 1, 9);
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    if (static_cast<int>(name.size()) > kWorkNameMax)
      return cw_error(cw_format(cw_text(kWorkNotes, 1), name.c_str(), static_cast<int>(name.size())));
    const std::string item = folder + name;
    // Only an item of the same name is asked about. Yes deletes it, because the write below adds a
    // new one; No picks another file; anything else gives up.
    if (VRT_NODE* there = library_->FindNode(item.c_str()); there && library_->IsFile(there)) {
      const int answer = cw_box(cw_format(cw_text(kWorkNotes, 6), item.c_str()), plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
      if (answer == plat::IDNO) continue;
      if (answer != plat::IDYES) return;
      library_->Delete(item.c_str(), 0);
    }
    std::FILE* f = std::fopen(path, "rb");
    std::vector<char> bytes;
    bool read = f != nullptr;
    if (f) {
      char chunk[kWorkChunk];
      std::size_t got = 0;
      try {
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
      } catch (const std::bad_alloc&) {
        read = false;
      }
      // fread returns 0 both at the end of the file and on an error, and only ferror tells them
      // apart.
      read = read && !std::ferror(f);
      std::fclose(f);
    }
    if (!read || !cw_write_item(*library_, item, bytes)) return cw_error(cw_format(cw_text(kWorkTitles, 12), path));
    select_path(item, true);
    return;
  }
}

// Works from result_path_, which sel_changed keeps at the selected item. The item is read before a
// file name is asked for, so an unreadable one is reported at once.
void CCompoundWorkDlg::export_item() {
  std::vector<char> bytes;
  if (!cw_read_item(*library_, result_path_, bytes)) return cw_error(cw_format(cw_text(kWorkTitles, 13), result_path_.c_str()));
  library_->CloseItem();
  char path[PATH_BUFFER_SIZE] = {};
  std::strncpy(path, selected_node()->data.name.c_str(), sizeof path - 1);
  if (!file_dialog_run_simple(d_->handle(), path, cw_text(kWorkTitles, 8).c_str(), ftype_filter_one(0), 1, nullptr, 0))
    return;
  std::FILE* f = std::fopen(path, "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only at the close, so its failure counts too. Returning here
  // keeps it to one message.
  if (f && std::fclose(f) != 0) return cw_error(cw_format(cw_text(kWorkTitles, 12), path));
  if (!written) cw_error(cw_format(cw_text(kWorkTitles, 12), path));
}

// An item goes without a question; a folder is confirmed first, with the counts of what it holds.
void CCompoundWorkDlg::delete_selected() {
  const int item = d_->tree_selection(kWorkTree);
  VRT_NODE* node = node_of(item);
  const int parent = items_.parent(item);
  // The next sibling, else the previous one, else the parent.
  int after = parent;
  if (parent) {
    const std::vector<int> siblings = items_.children(parent);
    // Among siblings 3, 5 and 8, deleting 5 selects 8 and deleting 8 selects 5; an only child
    // leaves its parent selected.
    const auto at = std::find(siblings.begin(), siblings.end(), item) - siblings.begin();
    if (at + 1 < static_cast<std::ptrdiff_t>(siblings.size())) after = siblings[static_cast<std::size_t>(at + 1)];
    else if (at > 0) after = siblings[static_cast<std::size_t>(at - 1)];
  }
  // Kept as text, since item numbers do not outlive the refill.
  std::string after_path = after ? cw_path(*library_, node_of(after)) : "";
  const std::string path = cw_path(*library_, node);
  if (library_->IsFile(node)) {
    library_->Delete(path.c_str(), 0);
  } else {
    const COMPOUND_COUNT n = compound_count_branch(*library_, node);
    const std::string name = path.empty() ? cw_text(kWorkTitles, 9) : node->data.name;
    const std::string ask = cw_format(cw_text(kWorkTitles, 5), name.c_str(), n.folders, n.items, cw_bytes(n.bytes).c_str());
    if (cw_box(ask, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) return;
    if (path.empty()) {  // the root: emptied, kept
      // Listed first, because each deletion changes the sibling chain being walked. The first one
      // that fails ends the loop.
      std::vector<VRT_NODE*> children;
      for (VRT_NODE* c = library_->GetFirstChild(node); c; c = library_->GetNextSibling(c)) children.push_back(c);
      for (VRT_NODE* c : children) {
        const std::string p = cw_path(*library_, c);
        if (!(library_->IsFile(c) ? library_->Delete(p.c_str(), 0) : library_->DeleteFolder(p.c_str(), 0))) break;
      }
      after_path.clear();
    } else {
      library_->DeleteFolder(path.c_str(), 0);
    }
  }
  select_path(after_path, true);
}

// Turns the noted item numbers back into nodes and moves or copies. The tree is refilled whether
// or not that worked; after a failed copy the path is empty and the root is selected.
void CCompoundWorkDlg::drop() {
  VRT_NODE* dragged = node_of(drag_item_);
  VRT_NODE* target = node_of(drop_item_);
  if (!dragged || !target) return;
  std::string made;
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  compound_move_or_copy(*library_, dragged, target, drop_copy_, &made);
  ui.set_cursor(kept);
  select_path(made, true);
  if (items_.root()) expand(items_.root(), true);
}

// Returns 0 on each path, so the tree does not take the typed text itself; a name the library
// accepted is put on the item here.
int CCompoundWorkDlg::end_label_edit(const plat::TreeLabelNotify& n) {
  // No text means the edit was cancelled.
  if (!n.text || n.item == items_.root()) return 0;
  VRT_NODE* node = node_of(n.item);
  if (!node) return 0;
  std::string name = n.text, message;
  if (name.size() > static_cast<std::size_t>(kWorkLabelMax)) name.resize(kWorkLabelMax);
  const std::string parent = cw_path(*library_, node->parent);
  // Corrections to the name are shown as a warning and then used; they do not stop the rename.
  if (compound_check_name(parent, library_->separator, name, message)) cw_box(message, plat::MB_OK | plat::MB_ICONWARNING);
  if (name.empty()) name = old_label_;
  if (name.empty() || name == node->data.name) return 0;
  // The library takes the new name first; a name it refuses is said and the label stays.
  if (static_cast<int>(name.size()) > kWorkNameMax)
    return cw_error(cw_format(cw_text(kWorkNotes, 0), name.c_str(), static_cast<int>(name.size()))), 0;
  const std::string path = cw_path(*library_, node);
  const int renamed = library_->IsFile(node) ? library_->RenameFile(path.c_str(), name.c_str())
                                             : library_->RenameFolder(path.c_str(), name.c_str());
  if (!renamed) return cw_error(cw_format(cw_text(kWorkTitles, 4), name.c_str())), 0;
  d_->tree_set_text(kWorkTree, n.item, name.c_str());
  // Preview and export read the item through this path, so it has to follow the new name.
  if (library_->IsFile(node)) result_path_ = cw_path(*library_, node);
  return 0;  // the label is set here, as renamed
}

// Outside choose mode a folder may be accepted too, and its path becomes the result. The add
// filter is remembered only here, so cancelling leaves the stored one unchanged.
void CCompoundWorkDlg::ok() {
  VRT_NODE* node = selected_node();
  if (!node || (choose_item_ && !library_->IsFile(node))) return;
  result_path_ = cw_path(*library_, node);
  opt_set_int(kWorkAddExt, add_filter_);
  d_->end(plat::IDOK);
}

}  // namespace

// Corrects the name in place and returns how many corrections were made, with one numbered line
// for each in message. Trimming comes first and the length last, so the length is measured on the
// name as it will be used. An empty result is left to the caller.
int compound_check_name(const std::string& parent_path, char separator, std::string& name, std::string& message) {
  int corrections = 0;
  message.clear();
  auto note = [&](const std::string& line) {
    if (!message.empty()) message += '\n';
    message += line;
    ++corrections;
  };
  const std::size_t first = name.find_first_not_of(" \t\r\n");
  // A name of blanks alone becomes empty.
  const std::string trimmed =
      first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  if (trimmed.size() != name.size()) note(cw_format(cw_text(kWorkNameNotes, 0), 1));
  name = trimmed;
  if (name.find(separator) != std::string::npos) {
    // A separator inside a name would split it into two path parts: with '|', a|b becomes a_b.
    std::replace(name.begin(), name.end(), separator, '_');
    note(cw_format(cw_text(kWorkNameNotes, 1), corrections + 1, separator));
  }
  if (parent_path.size() + name.size() >= static_cast<std::size_t>(kWorkPathMax)) {
    // A parent path of 250 characters leaves 5 for the name, 255 in all.
    const int keep = std::max(1, 255 - static_cast<int>(parent_path.size()));
    name.resize(static_cast<std::size_t>(keep));
    note(cw_format(cw_text(kWorkNameNotes, 2), corrections + 1, 255));
  }
  return corrections;
}

// Returns 1 when the folder was added, with its path, closed by the separator, in made; after a
// failure made is empty. An empty name takes the default text, and one over the limit is refused
// with a message and not cut.
int compound_new_folder(CCompoundLibVrt& library, VRT_NODE* folder, const char* text, std::string* made) {
  if (made) made->clear();
  const std::string parent = cw_path(library, folder);
  std::string name = text ? text : "", message;
  if (compound_check_name(parent, library.separator, name, message)) cw_box(message, plat::MB_OK | plat::MB_ICONWARNING);
  if (name.empty()) name = cw_text(kWorkTitles, 3);
  if (static_cast<int>(name.size()) > kWorkNameMax)
    return cw_error(cw_format(cw_text(kWorkNotes, 0), name.c_str(), static_cast<int>(name.size()))), 0;
  const std::string path = parent + name;
  if (!library.AddFolder(path.c_str(), 1)) return cw_error(cw_format(cw_text(kWorkTitles, 4), name.c_str())), 0;
  if (made) *made = path + library.separator;
  return 1;
}

// The target must be a folder that is neither the source nor below it; otherwise the copy would
// feed on its own output.
int compound_copy_node(CCompoundLibVrt& library, VRT_NODE* target, VRT_NODE* source) {
  if (!target || !source || library.IsFile(target) || cw_is_below(target, source)) return 0;
  return cw_copy_into(library, target, source);
}

// A move is a copy followed by deleting the original, so a failed copy leaves the original in
// place. new_path is set once the copy is there, even if the delete then fails, and the result is
// then that of the delete.
int compound_move_or_copy(CCompoundLibVrt& library, VRT_NODE* dragged, VRT_NODE* target, bool copy,
                          std::string* new_path) {
  if (new_path) new_path->clear();
  if (!dragged || !target) return 0;
  const bool folder = !library.IsFile(dragged);
  const std::string name = dragged->data.name, from = cw_path(library, dragged);
  // With separator '|', folder b moved to x| gives x|b|, while an item named b gives x|b.
  const std::string made = cw_path(library, target) + name + (folder ? std::string(1, library.separator) : "");
  if (!compound_copy_node(library, target, dragged)) return 0;
  if (new_path) *new_path = made;
  if (copy) return 1;
  return folder ? library.DeleteFolder(from.c_str(), 0) : library.Delete(from.c_str(), 0);
}

// One pass over the branch: with folders_only it makes folders and skips items, without it it
// copies items into folders that must already exist. The node itself is not copied, and the first
// failure ends the pass with 0.
int compound_copy_branch(CCompoundLibVrt& target, CCompoundLibVrt& source, VRT_NODE* node, bool folders_only) {
  for (VRT_NODE* c = source.GetFirstChild(node); c; c = source.GetNextSibling(c)) {
    const std::string path = cw_path(source, c);
    if (!source.IsFile(c)) {
      // A folder's path a|b| loses its last character, because AddFolder takes it without the
      // closing separator.
      if (folders_only && !target.AddFolder(path.substr(0, path.size() - 1).c_str(), 1)) return 0;
      if (!compound_copy_branch(target, source, c, folders_only)) return 0;
      continue;
    }
    if (folders_only) continue;
    std::vector<char> bytes;
    if (!cw_read_item(source, path, bytes)) return 0;
    source.CloseItem();
    if (!cw_write_item(target, path, bytes)) return 0;
  }
  return 1;
}

// Counts all that lies below the node but not the node itself. Unreadable items are counted with 0
// bytes.
COMPOUND_COUNT compound_count_branch(CCompoundLibVrt& library, VRT_NODE* node) {
  COMPOUND_COUNT n;
  for (VRT_NODE* c = library.GetFirstChild(node); c; c = library.GetNextSibling(c)) {
    if (library.IsFile(c)) {
      ++n.items;
      n.bytes += cw_item_size(library, c);
    } else {
      ++n.folders;
      const COMPOUND_COUNT below = compound_count_branch(library, c);
      n.folders += below.folders, n.items += below.items, n.bytes += below.bytes;
    }
  }
  return n;
}

// Without a running dialog no item takes a drop.
int compound_tree_can_drop(int target_item) {
  return g_cw_active && g_cw_active->can_drop(target_item) ? 1 : 0;
}

// A result of 1 means the drop was passed on to the dialog, not that it is done: the work follows
// with the posted command.
int compound_tree_on_drop(int dragged_item, int target_item, int ctrl_held, int accepted) {
  if (!g_cw_active || !accepted) return 0;
  g_cw_active->on_drop(dragged_item, target_item, ctrl_held != 0);
  return 1;
}

// The stored number is forced into 1..9, so an odd setting cannot point outside the filter;
// without a setting it is 9, the last entry.
int compound_add_filter_index() { return std::clamp<int>(opt_get_int(kWorkAddExt, 9), 1, 9); }

void compound_work_install() {
  // Each call makes a fresh object, which the caller gives up through Destroy.
  dlg_entry_seams.CCompoundWorkDlg = [](int) -> DlgEntryObject* { return new CCompoundWorkDlg; };
}
