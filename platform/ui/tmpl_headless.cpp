// The headless template host: the control table of the template is the
// dialog; the answer script's steps are the user.
#include "platform/ui/tmpl_headless.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/com/classes.h"
#include "platform/com/control.h"
#include "platform/ui/guard.h"
#include "platform/ui/tmpl_list_view.h"
#include "platform/ui/tmpl_lists.h"
#include "platform/ui/tree_drag.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "platform/ui/titled_pics.h"
#include "platform/ui/tmpl_more.h"
#include "platform/ui/toolbar_ctl.h"
#include "platform/ui/tree_pics.h"
#include "platform/ui/ui_headless.h"

namespace plat {

namespace {

// One shape serves list rows, tabs and tree items; which fields count depends on the control's
// class. List rows and tabs are known by their index from 0, tree items by their position plus
// one, so that 0 can mean none or the top level.
struct Item {
  std::string text;
  std::intptr_t data = 0;
  int height = TMPL_ITEM_HEIGHT;
  int width = 0;   // an owner-drawn item's, as measured
  int image = -1;  // a tab's picture
  bool chosen = false;  // a row of a list of several chosen rows
  bool checked = false; // a list view row's box
  int parent = 0;        // a tree item's parent (0: the top level)
  bool expanded = false; // a tree item's children shown
  int state = 0;         // a tree item's state image
  std::vector<std::string> cells{};  // a list view row's texts after its first column
};

// The live state of one control, whatever its class. def starts as the template's entry, but its
// text, rectangle and style are changed in place and hold the current values; enabled and visible
// live outside def and replace its two flags.
struct Control {
  TmplControl def;
  bool enabled = true, visible = true;
  int check = 0;
  std::vector<Item> items;
  // An index with -1 for none in lists and tabs; in a tree the item's number from 1, where both 0
  // and -1 mean none.
  int selection = -1;
  int min = 0, max = 100, page = 0, pos = 0;
  int sel_start = 0, sel_end = 0;  // an edit's selection
  std::size_t limit = 0;           // the most characters typed in; 0 none
  // No value means there is nothing to undo; an empty string is a real earlier text.
  std::optional<std::string> undo;  // an edit's text before its last change
  FontHandle font = nullptr;
  TmplProc hook = nullptr;
  void* hook_context = nullptr;
  std::unique_ptr<ToolbarCtl> toolbar;
  std::unique_ptr<CTitledPicsWnd> strip;
  TmplDialog::TabImageDraw tab_images = nullptr;  // a tab control's image list
  ComPtr<IUnknown> object;  // an Object control's object (it has no window here)
  std::string tip;
};

// An Object control's object from its class id; false when it cannot be made.
bool make_object(const TmplControl& c, ComPtr<IUnknown>& object) {
  const auto clsid = guid_from_text(c.class_id);
  // A class id that is no GUID stops here before anything is created, and a successful creation
  // that yields no pointer counts as a failure too.
  return clsid && SUCCEEDED(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void())) &&
         object;
}

using Step = HeadlessUi::DialogStep;

// A template's control table; false (journalled) when it is missing or unreadable.
bool read_template(const char* name, TmplProc proc, TmplDialogDesc& desc) {
  std::string xml, why;
  // Name and procedure are tested first, so tmpl_find is not asked for a null name and callers may
  // rely on both after a true answer.
  if (!name || !proc || !tmpl_find(name, xml)) {
    headless_ui().journal(std::string("template missing: ") + (name ? name : ""));
    return false;
  }
  if (!tmpl_parse_ui(xml, desc, &why)) {
    headless_ui().journal(std::string("template ") + name + " unreadable: " + why);
    return false;
  }
  return true;
}

// What a tab control's border and its row of tabs take from its rectangle.
constexpr int kTabBorder = 4, kTabRow = 22;

// The procedure drives the dialog through the interface methods, the script through step().
// Messages reach the procedure through dispatch() at once or through post() and drain() later.
// Controls sit in a vector, so a procedure that adds one during a message can move them all;
// methods that go on after a message therefore look the control up again by its id.
class HeadlessTmplDialog final : public TmplDialog,
                                 public TmplDialogMore,
                                 public TmplDialogLists,
                                 public TmplDialogListView,
                                 public TmplDialogTreePics {
 public:
  // Adds the template's controls without a message to the procedure; that begins with open(). A
  // control that add_control refuses is left out, and only a refused Object control marks the
  // dialog broken.
  HeadlessTmplDialog(std::string name, TmplDialogDesc desc, TmplProc proc, void* context, bool modal)
      : name_(std::move(name)), caption_(desc.caption), width_(desc.width), height_(desc.height), proc_(proc),
        context_(context), modal_(modal) {
    for (TmplControl& c : desc.controls)
      if (!add_control(c) && c.cls == TmplClass::Object) {
        // A class that cannot be made ends the dialog before it opens.
        headless_ui().journal(name_ + ": no control of class " + c.class_id);
        broken_ = true;
      }
  }
  bool broken() const { return broken_; }

  // Makes the dialog as a window does: sizes asked, owner-drawn items measured
  // as they are added, WM_INITDIALOG, then shown.
  void open(std::intptr_t param) {
    // Only the two minimum fields are read back, and they can only enlarge: a template 300 wide
    // with a minimum of 400 opens at 400, one 500 wide stays at 500.
    MinMaxInfo mm{0, 0, 1920, 1080};
    dispatch(WM_GETMINMAXINFO, 0, reinterpret_cast<std::intptr_t>(&mm));
    width_ = std::max(width_, mm.min_width);
    height_ = std::max(height_, mm.min_height);
    // While this is set, invalidate() does not paint, so the first picture is made once at the end
    // of open().
    opening_ = true;
    const std::intptr_t focus_default = dispatch(WM_INITDIALOG, 0, param);
    opening_ = false;
    // A nonzero answer asks for the default focus, but a focus the procedure has set itself during
    // WM_INITDIALOG stays.
    if (focus_default && !focus_)
      for (Control& c : controls_)
        if (c.def.id > 0 && c.enabled && c.visible && tmpl_takes_focus(c.def) && (c.def.style & WS_TABSTOP)) {
          move_focus(c.def.id);
          break;
        }
    // Messages posted while opening are handled before the first WM_SIZE and paint; one of them
    // may end the dialog, hence the test that follows.
    drain();
    if (ended_) return;
    // The width goes in the low word and the height in the high word.
    dispatch(WM_SIZE, 0, static_cast<std::intptr_t>(make_wparam(unsigned(width_), unsigned(height_))));
    paint();
  }

  // One step of the user; false when the control does not allow it.
  bool step(const Step& s) {
    // Steps aimed at the dialog as a whole are answered inside this switch; the rest fall out of
    // it and need a control.
    switch (s.kind) {
      case Step::Enter: key(VK_RETURN, 0); return true;
      case Step::Esc: key(VK_ESCAPE, 0); return true;
      case Step::Close:
        // A procedure that answers nonzero has dealt with the close itself; otherwise it becomes
        // the Cancel command, as pressing Esc does.
        if (!dispatch(WM_CLOSE, 0, 0)) command(IDCANCEL, BN_CLICKED);
        drain();
        return true;
      case Step::Grab: return grab(s.text);
      case Step::Help:
        dispatch(WM_HELP, 0, focus_);
        drain();
        return true;
      case Step::Command: return choose_command(s.id);
      case Step::ClickAt: return click_at(s);
      case Step::MoveAt:
        if (s.more.size() != 2 || s.more[0] >= width_ || s.more[1] >= height_) return false;
        dispatch(WM_MOUSEMOVE, 0, std::intptr_t(make_wparam(unsigned(s.more[0]), unsigned(s.more[1]))));
        drain();
        return true;
      default: break;
    }
    // The dialog's own control wins over one with the same id on a child page; the pages are
    // searched only when it has none.
    Control* c = find(s.id);
    if (!c)
      if (HeadlessTmplDialog* page = shown_page_with(s.id)) return page->step(s);
    // A user cannot reach a disabled or hidden control, so the step is refused rather than played.
    if (!c || !c->enabled || !c->visible) return false;
    // Goes round control_step, which refuses a Select with a negative row or with several rows;
    // here the first means none chosen and the second is allowed.
    if (s.kind == Step::Select && tmpl_multi_select(c->def)) return choose_rows(*c, s);
    if (!control_step(*c, s)) return false;
    // Delivers what the step caused to be posted, such as a picture strip's notifications, before
    // the next step is played.
    drain();
    return true;
  }

  // Takes the dialog down once, from the inside out: child pages, then the controls' hooks, then
  // the procedure. A second call does nothing.
  void destroy() {
    if (destroyed_) return;
    for (auto& page : pages_) page->destroy();
    // Set before the hooks run, so that notifications and queued messages they cause are dropped.
    ended_ = true;
    // Goes by index, since a hook that adds a control would make an iterator over the vector
    // invalid.
    for (std::size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].hook) to_hook(controls_[i], WM_DESTROY, 0, 0);
    destroyed_ = true;
    // Called directly, because dispatch() answers 0 once destroyed_ is set. That order lets
    // WM_DESTROY through as the last message and swallows whatever the procedure sends in reply to
    // it.
    call_guarded("dialog procedure", [&] { return proc_(*this, WM_DESTROY, 0, 0, context_); });
  }

  bool ended() const { return ended_; }
  int code() const { return code_; }

  // TmplDialog.
  WindowHandle handle() override { return this; }
  bool modal() const override { return modal_; }
  const std::string& name() const override { return name_; }
  bool has_item(int id) override { return find(id) != nullptr; }
  // A text set by the program sends no change notification, unlike typing, and starts afresh: the
  // selection goes to the front and the undo text is dropped.
  void set_text(int id, const char* text) override {
    if (Control* c = find(id)) {
      c->def.text = text ? text : "";
      cut_to_limit(*c);
      c->sel_start = c->sel_end = 0;
      c->undo.reset();
    }
  }
  std::string text(int id) override {
    const Control* c = find(id);
    return c ? c->def.text : std::string();
  }
  void set_int(int id, long value) override { set_text(id, std::to_string(value).c_str()); }
  long get_int(int id, bool* ok) override {
    const std::string t = text(id);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, "12a" gives 0 with ok false. The empty text
    // needs its own test, as strtol stops at its end as well.
    const bool good = !t.empty() && end && *end == '\0';
    if (ok) *ok = good;
    return good ? v : 0;
  }
  // Keeps the state within 0 to 2, so 5 becomes 2, and sends no BN_CLICKED, which is kept for the
  // user's clicks.
  void set_check(int id, int state) override {
    if (Control* c = find(id)) c->check = std::clamp(state, 0, 2);
  }
  int check(int id) override {
    const Control* c = find(id);
    return c ? c->check : 0;
  }
  void enable(int id, bool on) override {
    if (Control* c = find(id)) c->enabled = on;
  }
  bool enabled(int id) override {
    const Control* c = find(id);
    return c && c->enabled;
  }
  // Id 0 stands for the dialog itself here and in visible, rect and move; find() gives nothing for
  // 0, so it has to be tested first.
  void show(int id, bool on) override {
    if (id == 0) shown_ = on;
    else if (Control* c = find(id)) c->visible = on;
  }
  bool visible(int id) override {
    if (id == 0) return shown_;
    const Control* c = find(id);
    return c && c->visible;
  }
  UiRect rect(int id) override {
    if (id == 0) return {0, 0, width_, height_};
    const Control* c = find(id);
    return c ? c->def.rect : UiRect{0, 0, 0, 0};
  }
  void move(int id, const UiRect& r) override {
    if (id == 0) {
      // Only the size is taken for the dialog itself, and the procedure is told of it at once,
      // inside this call.
      width_ = r.right - r.left, height_ = r.bottom - r.top;
      dispatch(WM_SIZE, 0, static_cast<std::intptr_t>(make_wparam(unsigned(width_), unsigned(height_))));
    } else if (Control* c = find(id)) {
      c->def.rect = r;
    }
  }
  void set_focus(int id) override {
    if (find(id)) move_focus(id);
  }
  int focus() override { return focus_; }
  // Collects the ids Tab can stop at in the order of the control table and lets tmpl_next_in_order
  // choose from the present focus; a result of 0 leaves the focus where it is.
  bool focus_next(bool back) override {
    std::vector<int> order;
    for (const Control& c : controls_)
      if (c.def.id > 0 && c.enabled && c.visible && tmpl_takes_focus(c.def) && (c.def.style & WS_TABSTOP))
        order.push_back(c.def.id);
    const int next = tmpl_next_in_order(order, focus_, back);
    if (!next) return false;
    move_focus(next);
    drain();
    return true;
  }
  void set_font(int id, FontHandle font) override {
    if (Control* c = find(id)) c->font = font;
  }
  void set_caption(const char* caption) override { caption_ = caption ? caption : ""; }

  void set_menu_bar(const std::vector<UiMenuItem>& menus) override {
    menus_ = menus;
    // Kept apart from menus_, so a bar set with no menus still counts as present.
    menu_bar_ = true;
  }
  void remove_menu_bar() override {
    menus_.clear();
    menu_bar_ = false;
  }
  bool has_menu_bar() override { return menu_bar_; }
  void menu_enable(int command, bool on) override {
    if (UiMenuItem* item = menu_item(command)) item->greyed = !on;
  }
  bool menu_enabled(int command) override {
    const UiMenuItem* item = menu_item(command);
    // A command that no menu holds counts as disabled.
    return item && !item->greyed;
  }

  // Does one edit command and answers whether it did anything. SelectAll and Copy return from
  // inside the switch since the text stays as it was; the others leave it by break and share the
  // change notification at the end.
  bool edit_op(int id, EditOp op) override {
    Control* c = find(id);
    if (!c || c->def.cls != TmplClass::Edit) return false;
    // Brings the stored selection within the text, so that the substr and replace calls below get
    // a valid range.
    clamp_selection(*c);
    const std::size_t a = std::size_t(c->sel_start), b = std::size_t(c->sel_end);
    const bool read_only = (c->def.style & ES_READONLY) != 0;
    switch (op) {
      case EditOp::SelectAll:
        c->sel_start = 0;
        c->sel_end = int(c->def.text.size());
        return true;
      case EditOp::Copy:
        if (a == b) return false;
        ui().set_clipboard_text(c->def.text.substr(a, b - a));
        return true;
      case EditOp::Undo: {
        if (read_only || !c->undo) return false;
        // The undo text and the present text change places, so a second Undo brings the undone
        // change back: "ab" changed to "abc" goes to "ab", then to "abc" again.
        std::string before = std::move(*c->undo);
        c->undo = c->def.text;
        c->def.text = std::move(before);
        c->sel_start = c->sel_end = int(c->def.text.size());
        break;
      }
      case EditOp::Cut:
      case EditOp::Clear:
      case EditOp::Paste: {
        if (read_only) return false;
        // Cut, Clear and Paste all replace the selection; for the first two the text put in is
        // empty.
        std::string put = op == EditOp::Paste ? ui().clipboard_text() : std::string();
        // The room is the limit less what stays outside the selection: limit 10, 8 characters and
        // 3 of them selected leave room for 5, so a paste of 9 is cut to 5. The inner min keeps
        // the unsigned subtraction from wrapping when the text is already longer.
        if (c->limit) put.resize(std::min(put.size(), c->limit - std::min(c->limit, c->def.text.size() - (b - a))));
        // With nothing selected and nothing to put in, the text would not change, so the undo text
        // is kept and no notification is sent.
        if (a == b && put.empty()) return false;
        // Must come before the replace below, which removes the characters being copied.
        if (op == EditOp::Cut) ui().set_clipboard_text(c->def.text.substr(a, b - a));
        c->undo = c->def.text;
        c->def.text.replace(a, b - a, put);
        c->sel_start = c->sel_end = int(a + put.size());
        break;
      }
    }
    notify(*c, tmpl_change_notification(c->def));
    drain();
    return true;
  }
  void edit_selection(int id, int* start, int* end) override {
    Control* c = find(id);
    if (c) clamp_selection(*c);
    *start = c ? c->sel_start : 0;
    *end = c ? c->sel_end : 0;
  }
  void edit_select(int id, int start, int end) override {
    Control* c = find(id);
    if (!c) return;
    const int size = int(c->def.text.size());
    c->sel_start = std::clamp(start, 0, size);
    // A negative end means the end of the text, and an end before the start gives an empty
    // selection: start 5 and end 2 become 5 and 5.
    c->sel_end = end < 0 ? size : std::clamp(end, c->sel_start, size);
  }
  void edit_set_read_only(int id, bool on) override {
    if (Control* c = find(id)) c->def.style = on ? (c->def.style | ES_READONLY) : (c->def.style & ~ES_READONLY);
  }
  void edit_set_limit(int id, int chars) override {
    Control* c = find(id);
    if (!c || !limited_kind(*c)) return;
    // Zero or less takes the limit away. A new limit applies at once to the text already there,
    // and the selection must then be fitted to the shorter text.
    c->limit = std::size_t(std::max(chars, 0));
    cut_to_limit(*c);
    clamp_selection(*c);
  }
  void set_capture(bool on) override {
    captured_ = on;
  }
  void list_set_extent(int id, int pixels) override {
    if (find(id)) extents_[id] = std::max(pixels, 0);
  }
  int list_extent(int id) override {
    const auto at = extents_.find(id);
    return at == extents_.end() ? 0 : at->second;
  }
  std::map<int, int> extents_;
  // Tree pictures are only kept here, for the procedure and tests to read back.
  void tree_set_pictures(int id, const TreePictures& list) override {
    if (tree(id)) tree_pics_.set_list(id, list);
  }
  int tree_picture_count(int id) override {
    const TreePictures* list = tree_pics_.list(id);
    return list ? int(list->pictures.size()) : 0;
  }
  void tree_set_item_pictures(int id, int item, int normal, int selected) override {
    // Item numbers are checked against the tree first, so the table holds no pictures for an item
    // that is not there.
    if (tree_item(id, item)) tree_pics_.set_item(id, item, normal, selected);
  }
  bool tree_item_pictures(int id, int item, int* normal, int* selected) override {
    if (!tree_item(id, item)) return false;
    std::tie(*normal, *selected) = tree_pics_.item(id, item);
    return true;
  }
  TreePicturesTable tree_pics_;
  void list_set_columns(int id, const std::vector<TmplColumn>& columns) override {
    const Control* c = find(id);
    if (c && c->def.cls == TmplClass::ListView) columns_[id] = columns;
  }
  std::vector<TmplColumn> list_columns(int id) override {
    const auto at = columns_.find(id);
    return at == columns_.end() ? std::vector<TmplColumn>{} : at->second;
  }
  // Column 0 is the row's own text, and column n is kept in cells[n - 1].
  void list_set_cell(int id, int row, int column, const char* text) override {
    const Control* c = find(id);
    Item* i = c && c->def.cls == TmplClass::ListView ? item(id, row) : nullptr;
    if (!i || column < 0) return;
    if (column == 0) {
      i->text = text ? text : "";
      return;
    }
    // Grows just enough to hold the column: setting column 3 in a row without cells makes three,
    // of which the first two stay empty.
    if (i->cells.size() < std::size_t(column)) i->cells.resize(std::size_t(column));
    i->cells[std::size_t(column) - 1] = text ? text : "";
  }
  std::string list_cell(int id, int row, int column) override {
    const Item* i = item(id, row);
    if (!i || column < 0) return {};
    if (column == 0) return i->text;
    // A column that was not set yet reads as an empty text.
    return std::size_t(column) <= i->cells.size() ? i->cells[std::size_t(column) - 1] : std::string();
  }
  std::map<int, std::vector<TmplColumn>> columns_;
  void list_set_edit_limit(int id, int chars) override { edit_limits_[id] = chars > 0 ? chars : 0; }
  int list_edit_limit(int id) override {
    const auto at = edit_limits_.find(id);
    return at == edit_limits_.end() ? 0 : at->second;
  }
  std::map<int, int> edit_limits_;
  bool has_capture() override { return captured_; }
  std::string caption() override { return caption_; }

  void list_reset(int id) override {
    if (Control* c = list(id)) c->items.clear(), c->selection = -1;
  }
  int list_add(int id, const char* text) override {
    Control* c = list(id);
    return c ? list_insert(id, int(c->items.size()), text) : -1;
  }
  int list_insert(int id, int index, const char* text) override {
    Control* c = list(id);
    if (!c) return -1;
    // An index out of range, -1 included, puts the row at the end; the index answered is the one
    // really used.
    if (index < 0 || index > int(c->items.size())) index = int(c->items.size());
    c->items.insert(c->items.begin() + index, Item{text ? text : "", 0, TMPL_ITEM_HEIGHT});
    if (const unsigned type = tmpl_owner_drawn(c->def)) {
      // An owner-drawn row is measured as soon as it is in. The procedure, or the control's hook,
      // finds the control's width and the standard height filled in and overwrites what it wants
      // different.
      MeasureItem m{type, id, index, c->def.rect.right - c->def.rect.left, TMPL_ITEM_HEIGHT, 0};
      owner_draw(*c, WM_MEASUREITEM, reinterpret_cast<std::intptr_t>(&m));
      // At least 1, since paint_columns divides by the height.
      c->items[std::size_t(index)].height = std::max(1, m.item_height);
      c->items[std::size_t(index)].width = std::max(1, m.item_width);
    }
    return index;
  }
  void list_delete(int id, int index) override {
    Control* c = list(id);
    if (!c || index < 0 || index >= int(c->items.size())) return;
    c->items.erase(c->items.begin() + index);
    // The selection follows its row: with row 4 selected, deleting row 2 leaves 3 selected, and
    // deleting row 4 itself leaves none.
    if (c->selection == index) c->selection = -1;
    else if (c->selection > index) --c->selection;
  }
  int list_count(int id) override {
    const Control* c = list(id);
    return c ? int(c->items.size()) : 0;
  }
  std::string list_text(int id, int index) override {
    const Item* i = item(id, index);
    return i ? i->text : std::string();
  }
  void list_set_data(int id, int index, std::intptr_t data) override {
    if (Item* i = item(id, index)) i->data = data;
  }
  std::intptr_t list_data(int id, int index) override {
    const Item* i = item(id, index);
    return i ? i->data : 0;
  }
  void list_select(int id, int index) override {
    Control* c = list(id);
    if (!c) return;
    // An index out of range clears the selection. No notification is sent, as the program and not
    // the user made the choice.
    c->selection = index >= 0 && index < int(c->items.size()) ? index : -1;
    if (c->def.cls == TmplClass::ComboBox)
      c->def.text = c->selection >= 0 ? c->items[std::size_t(c->selection)].text : std::string();
  }
  void list_choose(int id, int index, bool on) override {
    Control* c = list(id);
    if (!c || !tmpl_multi_select(c->def)) return TmplDialog::list_choose(id, index, on);
    // A negative index sets or clears every row.
    for (std::size_t i = 0; i < c->items.size(); ++i)
      if (index < 0 || int(i) == index) c->items[i].chosen = on;
  }
  void list_set_checked(int id, int index, bool on) override {
    Control* c = list(id);
    if (c && c->def.cls == TmplClass::ListView && index >= 0 && index < int(c->items.size()))
      c->items[std::size_t(index)].checked = on;
  }
  bool list_checked(int id, int index) override {
    const Control* c = list(id);
    return c && c->def.cls == TmplClass::ListView && index >= 0 && index < int(c->items.size()) &&
           c->items[std::size_t(index)].checked;
  }
  bool list_chosen(int id, int index) override {
    const Control* c = list(id);
    if (!c || !tmpl_multi_select(c->def)) return TmplDialog::list_chosen(id, index);
    return index >= 0 && index < int(c->items.size()) && c->items[std::size_t(index)].chosen;
  }
  int list_selection(int id) override {
    const Control* c = list(id);
    return c ? c->selection : -1;
  }
  void set_range(int id, int min, int max, int page) override {
    if (Control* c = find(id)) {
      c->min = min, c->max = max, c->page = std::max(0, page);
      // A range may run backwards, and std::clamp needs its lower bound first, so the ends are put
      // in order: with min 10 and max 0 a position of 15 becomes 10.
      c->pos = std::clamp(c->pos, std::min(min, max), std::max(min, max));
    }
  }
  void set_pos(int id, int pos) override {
    if (Control* c = find(id)) c->pos = std::clamp(pos, std::min(c->min, c->max), std::max(c->min, c->max));
  }
  int pos(int id) override {
    const Control* c = find(id);
    return c ? c->pos : 0;
  }
  int tab_add(int id, const char* text) override {
    Control* c = find(id);
    if (!c || c->def.cls != TmplClass::Tab) return -1;
    c->items.push_back(Item{text ? text : "", 0, 0});
    // The first tab added becomes the selected one without a notification.
    if (c->selection < 0) c->selection = 0;
    return int(c->items.size()) - 1;
  }
  void tab_select(int id, int index) override {
    Control* c = find(id);
    // Changes the selection without TCN_SELCHANGING or TCN_SELCHANGE; those come only from
    // choose_row, where the user clicks.
    if (c && c->def.cls == TmplClass::Tab && index >= 0 && index < int(c->items.size())) c->selection = index;
  }
  int tab_selection(int id) override {
    const Control* c = find(id);
    return c && c->def.cls == TmplClass::Tab ? c->selection : -1;
  }
  int tab_count(int id) override {
    const Control* c = tabs(id);
    return c ? int(c->items.size()) : 0;
  }
  void tab_set_data(int id, int index, std::intptr_t data) override {
    Control* c = tabs(id);
    if (c && index >= 0 && index < int(c->items.size())) c->items[std::size_t(index)].data = data;
  }
  std::intptr_t tab_data(int id, int index) override {
    const Control* c = tabs(id);
    return c && index >= 0 && index < int(c->items.size()) ? c->items[std::size_t(index)].data : 0;
  }
  void tab_set_image_list(int id, TabImageDraw draw, void*, int, int) override {
    if (Control* c = tabs(id)) c->tab_images = draw;
  }
  bool tab_has_image_list(int id) override {
    const Control* c = tabs(id);
    return c && c->tab_images;
  }
  void tab_set_image(int id, int index, int image) override {
    Control* c = tabs(id);
    // Every negative number is stored as -1, the one value for no picture.
    if (c && index >= 0 && index < int(c->items.size())) c->items[std::size_t(index)].image = image < 0 ? -1 : image;
  }
  int tab_image(int id, int index) override {
    const Control* c = tabs(id);
    return c && index >= 0 && index < int(c->items.size()) ? c->items[std::size_t(index)].image : -1;
  }
  // Makes a child dialog that fills the tab control's inside. The index is only checked, not
  // stored with the page, so it falls to the procedure to show and hide pages as the tabs change.
  TmplDialog* tab_make_page(int id, int index, const char* name, TmplProc proc, void* context,
                            std::intptr_t param) override {
    const Control* c = tabs(id);
    TmplDialogDesc desc;
    if (!c || index < 0 || index >= int(c->items.size()) || !read_template(name, proc, desc)) return nullptr;
    const UiRect& r = c->def.rect;
    // The tab control's size replaces the template's: a control of 300 by 200 gives a page of 300
    // - 8 = 292 by 200 - 22 - 8 = 170.
    desc.width = std::max(0, r.right - r.left - 2 * kTabBorder);
    desc.height = std::max(0, r.bottom - r.top - kTabRow - 2 * kTabBorder);
    auto page = std::make_unique<HeadlessTmplDialog>(name, std::move(desc), proc, context, false);
    page->left_ = r.left + kTabBorder, page->top_ = r.top + kTabRow + kTabBorder;
    // The page starts hidden and gets neither steps nor paint from its parent until show(0, true)
    // is called on it.
    page->shown_ = false;
    page->open(param);
    // The parent owns the page and destroys it in its own destroy(); the pointer returned stays
    // good when pages_ grows, as only the owning pointers move.
    pages_.push_back(std::move(page));
    return pages_.back().get();
  }
  // Works as tab_make_page does, but keeps the size from the template and takes its place from the
  // caller.
  TmplDialog* child_make(const char* name, int x, int y, TmplProc proc, void* context, std::intptr_t param) override {
    TmplDialogDesc desc;
    if (!read_template(name, proc, desc)) return nullptr;
    auto page = std::make_unique<HeadlessTmplDialog>(name, std::move(desc), proc, context, false);
    page->left_ = x, page->top_ = y;
    page->shown_ = false;
    page->open(param);
    pages_.push_back(std::move(page));
    return pages_.back().get();
  }
  int tree_add(int id, int parent, const char* text, std::intptr_t data) override {
    Control* c = tree(id);
    // The parent must already be in the tree, so an item's number is greater than its parent's.
    // The walks down in visible_below and up in tree_choose_path rely on this to come to an end.
    if (!c || parent < 0 || parent > int(c->items.size())) return 0;
    Item item{text ? text : "", data, 0};
    item.parent = parent;
    c->items.push_back(std::move(item));
    return int(c->items.size());
  }
  void tree_reset(int id) override {
    // The pictures go along with the items, because the numbers start again from 1 and new items
    // would otherwise take over the old ones' pictures.
    if (Control* c = tree(id)) c->items.clear(), c->selection = 0, tree_pics_.reset_items(id);
  }
  void tree_expand(int id, int item, bool on) override {
    if (Item* i = tree_item(id, item)) i->expanded = on;
  }
  void tree_select(int id, int item) override {
    // An item that is not in the tree clears the selection. The procedure hears nothing, as the
    // program made the change.
    if (Control* c = tree(id)) c->selection = tree_item(id, item) ? item : 0;
  }
  int tree_selection(int id) override {
    const Control* c = tree(id);
    // The selection starts at -1 as in other controls, which for a tree is answered as 0.
    return c ? std::max(c->selection, 0) : 0;
  }
  std::intptr_t tree_data(int id, int item) override {
    const Item* i = tree_item(id, item);
    return i ? i->data : 0;
  }
  std::string tree_text(int id, int item) override {
    const Item* i = tree_item(id, item);
    return i ? i->text : std::string();
  }
  void tree_set_text(int id, int item, const char* text) override {
    if (Item* i = tree_item(id, item)) i->text = text ? text : "";
  }
  void tree_set_state(int id, int item, int state) override {
    if (Item* i = tree_item(id, item)) i->state = state;
  }
  int tree_state(int id, int item) override {
    const Item* i = tree_item(id, item);
    return i ? i->state : 0;
  }
  int tree_visible_item(int id, int row) override {
    const Control* c = tree(id);
    if (!c || row < 0) return 0;
    int seen = 0;
    return visible_below(*c, 0, row, seen);
  }
  int tree_item_at(int id, int x, int y) override {
    const Control* c = tree(id);
    if (!c || x < 0 || y < 0 || x >= c->def.rect.right - c->def.rect.left) return 0;
    // Rows have one fixed height and the tree is not scrolled, so the row is a plain division; a
    // point below the last row finds no item.
    return tree_visible_item(id, y / TMPL_ITEM_HEIGHT);
  }
  void set_tooltip(int id, const char* text) override {
    if (Control* c = find(id)) c->tip = text ? text : "";
  }
  std::string tooltip(int id) override {
    const Control* c = find(id);
    return c ? c->tip : std::string();
  }
  // Adds a control of the template or one made by the procedure later. Growing the vector may move
  // the controls, so a Control pointer or reference taken before the call must not be used after
  // it.
  bool add_control(const TmplControl& control) override {
    if (control.cls == TmplClass::Unknown) return false;
    // Only positive ids have to be unique; controls with 0 or a negative id may repeat.
    if (control.id > 0 && find(control.id)) return false;
    Control c;
    c.def = control;
    // Both must agree: the template's flag on and the WS_DISABLED style off.
    c.enabled = control.enabled && !(control.style & WS_DISABLED);
    c.visible = control.visible;
    if (control.cls == TmplClass::Toolbar) {
      c.toolbar = std::make_unique<ToolbarCtl>(control.id, control.style);
      // The toolbar keeps a plain pointer to the dialog; the dialog owns the toolbar, so the
      // pointer is good for the toolbar's whole life.
      c.toolbar->set_sink(&HeadlessTmplDialog::toolbar_sink, this);
    }
    if (control.cls == TmplClass::Object && !make_object(control, c.object)) return false;
    if (control.cls == TmplClass::Pictures) {
      c.strip = std::make_unique<CTitledPicsWnd>();
      const int id = control.id;
      // Posted rather than dispatched, so the procedure runs only when the strip has finished its
      // click. The id is captured and not the Control, which may move within the vector.
      c.strip->set_notify([this, id](int code) { post(WM_COMMAND, make_wparam(unsigned(id), unsigned(code)), 0); });
      c.strip->Resize(control.rect.right - control.rect.left, control.rect.bottom - control.rect.top);
    }
    controls_.push_back(std::move(c));
    Control& made = controls_.back();
    for (const std::string& text : control.items) {
      made.items.push_back(Item{text, 0, TMPL_ITEM_HEIGHT});
    }
    return true;
  }
  ToolbarCtl* toolbar(int id) override {
    Control* c = find(id);
    return c ? c->toolbar.get() : nullptr;
  }
  CTitledPicsWnd* pictures(int id) override {
    Control* c = find(id);
    return c ? c->strip.get() : nullptr;
  }
  IUnknown* control_object(int id) override {
    Control* c = find(id);
    return c ? c->object.get() : nullptr;
  }
  void invalidate() override {
    // Paints at once instead of marking an area, so a procedure that calls this from WM_PAINT
    // would call itself without end.
    if (!opening_) paint();
  }
  void set_timer(int timer_id, unsigned milliseconds) override { timers_[timer_id] = milliseconds; }
  void kill_timer(int timer_id) override { timers_.erase(timer_id); }
  void post(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override {
    posted_.push_back({message, wparam, lparam});
  }
  std::intptr_t send(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override {
    // Runs the procedure before returning, unlike post(), whose message waits for the next
    // drain().
    return dispatch(message, wparam, lparam);
  }
  void set_hook(int id, TmplProc hook, void* context) override {
    if (Control* c = find(id)) c->hook = hook, c->hook_context = context;
  }
  bool control(int id, TmplControl& out) override {
    const Control* c = find(id);
    if (!c) return false;
    out = c->def;
    // The copy's two flags are filled from the live state, since those in def still hold what the
    // template said.
    out.enabled = c->enabled, out.visible = c->visible;
    return true;
  }
  void end(int code) override {
    // The first call decides the code and later ones are ignored. The dialog is only marked here;
    // its owner destroys it afterwards, so the procedure may go on using it until it returns.
    if (ended_) return;
    ended_ = true;
    code_ = code;
    captured_ = false;
  }

  RasterSurface& surface() {
    // A change of size makes a new raster, so a reference from an earlier call must not be kept
    // over a resize.
    if (!surface_ || surface_->width() != width_ || surface_->height() != height_)
      surface_ = std::make_unique<RasterSurface>(std::max(1, width_), std::max(1, height_));
    return *surface_;
  }

 private:
  struct Posted {
    unsigned message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };

  static UiMenuItem* find_command(std::vector<UiMenuItem>& items, int command) {
    for (UiMenuItem& item : items) {
      // Separators and items that open a submenu are not commands, even when their number matches;
      // the search goes on into the submenu instead.
      if (!item.separator && item.command == command && item.submenu.empty()) return &item;
      if (UiMenuItem* inner = find_command(item.submenu, command)) return inner;
    }
    return nullptr;
  }
  UiMenuItem* menu_item(int command) { return command > 0 ? find_command(menus_, command) : nullptr; }
  // A menu bar's item chosen as a user does: its menu opens (the procedure
  // may grey items), then a greyed item cannot be chosen.
  bool choose_command(int command) {
    for (std::size_t i = 0; i < menus_.size(); ++i) {
      if (!find_command(menus_[i].submenu, command)) continue;
      // The menu's position in the bar goes in wparam, counted from 0.
      dispatch(WM_INITMENUPOPUP, i, 0);
      // Looked up again because the procedure may have replaced the whole bar while the menu
      // opened.
      const UiMenuItem* item = menu_item(command);
      if (!item || item->greyed || ended_) return false;
      command_of_menu(command);
      drain();
      return true;
    }
    return false;
  }
  void command_of_menu(int command) { dispatch(WM_COMMAND, make_wparam(unsigned(command), 0), 0); }
  // Single-line edits and editable combo boxes take a limit.
  static bool limited_kind(const Control& c) {
    if (c.def.cls == TmplClass::Edit) return !(c.def.style & ES_MULTILINE);
    // The low two bits of the style hold the combo box's kind; a drop-down list has no field to
    // type in and so no limit.
    return c.def.cls == TmplClass::ComboBox && (c.def.style & 0x3) != CBS_DROPDOWNLIST;
  }
  static void cut_to_limit(Control& c) {
    if (c.limit && c.def.text.size() > c.limit) c.def.text.resize(c.limit);
  }
  static void clamp_selection(Control& c) {
    const int size = int(c.def.text.size());
    // The start is fitted first and then bounds the end, which gives 0 <= start <= end <= size:
    // for 5 characters, 8 and 3 become 5 and 5.
    c.sel_start = std::clamp(c.sel_start, 0, size);
    c.sel_end = std::clamp(c.sel_end, c.sel_start, size);
  }

  Control* find(int id) {
    // 0 means the dialog itself and -1 is shared by controls without an id of their own, so
    // neither names a single control.
    if (id == 0 || id == -1) return nullptr;
    for (Control& c : controls_)
      if (c.def.id == id) return &c;
    return nullptr;
  }
  Control* list(int id) {
    Control* c = find(id);
    return c && (c->def.cls == TmplClass::ComboBox || c->def.cls == TmplClass::ListBox ||
                 c->def.cls == TmplClass::ListView)
               ? c
               : nullptr;
  }
  Control* tabs(int id) {
    Control* c = find(id);
    return c && c->def.cls == TmplClass::Tab ? c : nullptr;
  }
  Control* tree(int id) {
    Control* c = find(id);
    return c && c->def.cls == TmplClass::Tree ? c : nullptr;
  }
  Item* tree_item(int id, int item) {
    Control* c = tree(id);
    // Numbers run from 1 to the item count, so item 1 is at index 0; 0 and anything beyond the
    // count give null.
    return c && item > 0 && item <= int(c->items.size()) ? &c->items[std::size_t(item) - 1] : nullptr;
  }
  // The shown items under `parent` in order, counting rows until `row`: its item, or 0.
  static int visible_below(const Control& c, int parent, int row, int& seen) {
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      if (c.items[i].parent != parent) continue;
      // seen is shared by the whole recursion and counts the rows passed so far. With A open, its
      // child A1 and then B, row 2 passes A as 0 and A1 as 1 and ends at B.
      if (seen++ == row) return int(i) + 1;
      if (c.items[i].expanded)
        if (const int found = visible_below(c, int(i) + 1, row, seen)) return found;
    }
    return 0;
  }
  // A shown child dialog (or tab page) that has the control, searched inside out.
  HeadlessTmplDialog* shown_page_with(int id) {
    for (auto& page : pages_) {
      // Hidden pages are passed over, so an id used on several tab pages reaches the one the user
      // sees.
      if (!page->shown_ || page->ended_) continue;
      if (page->has_item(id)) return page.get();
      if (HeadlessTmplDialog* inner = page->shown_page_with(id)) return inner;
    }
    return nullptr;
  }
  // The item the texts name from the top level down; 0 when there is none.
  static int item_by_path(const Control& c, const std::vector<std::string>& path) {
    int parent = 0;
    for (const std::string& text : path) {
      int found = 0;
      // The first sibling with the text wins when two have the same one; an empty path leaves the
      // parent at 0, which means not found.
      for (std::size_t i = 0; i < c.items.size() && !found; ++i)
        if (c.items[i].parent == parent && c.items[i].text == text) found = int(i) + 1;
      if (!found) return 0;
      parent = found;
    }
    return parent;
  }
  bool tree_choose_path(int id, const std::vector<std::string>& path) override {
    Control* c = tree(id);
    const int item = c ? item_by_path(*c, path) : 0;
    if (!item) return false;
    // The user opens the branches down to the node before clicking it.
    for (int p = c->items[std::size_t(item) - 1].parent; p; p = c->items[std::size_t(p) - 1].parent)
      c->items[std::size_t(p) - 1].expanded = true;
    // The answer is true even when the procedure refuses the selection: the click took place, and
    // false is kept for a path that leads nowhere.
    return click_tree_item(*c, item);
  }
  // A tree's shown item clicked: the procedure may refuse the change.
  bool click_tree_item(Control& c, const Step& s) {
    const int item = tree_visible_item(c.def.id, s.value);
    return item && click_tree_item(c, item);
  }
  // A shown item double-clicked: the first press selects it as a click does,
  // the second tells NM_DBLCLK.
  bool double_click_tree_item(Control& c, const Step& s) {
    // The id is copied first, since c may no longer be valid after the messages of the first
    // press.
    const int id = c.def.id;
    const int item = tree_visible_item(id, s.value);
    if (!item) return false;
    click_tree_item(c, item);
    if (ended_ || !tree(id)) return true;
    tree_click_notify(id, NM_DBLCLK, item, false);
    return true;
  }
  // A shown item's state image clicked: told, the state left to the procedure.
  bool click_tree_state(Control& c, const Step& s) {
    const int id = c.def.id;
    const int item = c.def.cls == TmplClass::Tree ? tree_visible_item(id, s.value) : 0;
    // A state of 0 means the item shows no state image, so there is nothing to click.
    if (!item || !tree_item(id, item)->state) return false;
    move_focus(id);
    if (!ended_ && tree(id)) tree_click_notify(id, NM_CLICK, item, true);
    return true;
  }
  void tree_click_notify(int id, int code, int item, bool on_state) {
    // Lives on the stack, so the procedure may use the pointer only while it handles the message.
    TreeClickNotify n{{id, code}, item, on_state};
    dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
  }
  // Plays a click in the order a tree view reports it: the focus moves, TVN_SELCHANGING asks, the
  // selection changes, TVN_SELCHANGED tells. The tree is looked up again after each message, and a
  // dialog ended on the way stops the sequence.
  bool click_tree_item(Control& c, int item) {
    const int id = c.def.id;
    move_focus(id);
    Control* now = tree(id);
    if (!now || ended_) return true;
    const int old = std::max(now->selection, 0);
    // A click on the selected item moves the focus only.
    if (old == item) return true;
    TreeViewNotify n{{id, TVN_SELCHANGING}, old, item, tree_data(id, old), tree_data(id, item)};
    if (dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n)) || ended_) return true;
    // The procedure may have emptied or refilled the tree while it was asked, so the item is
    // checked again before it is selected.
    if (!(now = tree(id)) || !tree_item(id, item)) return true;
    now->selection = item;
    n.hdr.code = TVN_SELCHANGED;
    dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
    return true;
  }
  Item* item(int id, int index) {
    Control* c = list(id);
    return c && index >= 0 && index < int(c->items.size()) ? &c->items[std::size_t(index)] : nullptr;
  }

  std::intptr_t dispatch(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    // Nothing reaches the procedure after WM_DESTROY, when its context may already be gone.
    if (destroyed_) return 0;
    return call_guarded("dialog procedure", [&] { return proc_(*this, message, wparam, lparam, context_); });
  }
  static std::intptr_t toolbar_sink(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
    return static_cast<HeadlessTmplDialog*>(context)->dispatch(message, wparam, lparam);
  }
  // A message to a control: its hook first, which may keep it.
  bool to_hook(Control& c, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    // True means the hook kept the message and the usual handling must be left out; a control
    // without a hook keeps nothing.
    return c.hook &&
           call_guarded("control hook", [&] { return c.hook(*this, message, wparam, lparam, c.hook_context); }) != 0;
  }
  // An owner-drawn item: the control's hook first (a subclassed control
  // draws its own items), else the procedure.
  void owner_draw(Control& c, unsigned message, std::intptr_t item) {
    if (!to_hook(c, message, std::uintptr_t(c.def.id), item)) dispatch(message, std::uintptr_t(c.def.id), item);
  }
  void command(int id, unsigned code) { dispatch(WM_COMMAND, make_wparam(unsigned(id), code), 0); }
  void notify(Control& c, unsigned code) {
    // Some classes have no notification for an event, and an ended dialog takes none; testing both
    // here spares the callers.
    if (code == NO_NOTIFY || ended_) return;
    command(c.def.id, code);
  }
  // A step on one control; false when the control does not allow it.
  bool control_step(Control& c, const Step& s) {
    switch (s.kind) {
      case Step::SetText: return type_text(c, s);
      case Step::Check: return click_to_check(c, s);
      case Step::Select:
        // Several rows or a negative one make sense only in a list of several chosen rows, which
        // step() has already sent to choose_rows.
        if (s.value < 0 || !s.more.empty()) return false;
        if (c.strip) return click_picture(c, s);
        if (c.def.cls == TmplClass::Tree) return click_tree_item(c, s);
        return choose_row(c, s);
      case Step::DoubleClick:
        if (c.strip) return click_picture(c, s);
        if (c.def.cls == TmplClass::Tree) return double_click_tree_item(c, s);
        return choose_row(c, s);
      case Step::TreeState: return click_tree_state(c, s);
      case Step::Tick: return tick_row(c, s);
      case Step::Scroll: return scroll_to(c, s);
      case Step::Press: return press(c, s);
      case Step::Focus:
        if (!tmpl_takes_focus(c.def)) return false;
        move_focus(s.id);
        return true;
      case Step::Key:
        if (!tmpl_takes_focus(c.def) || s.value <= 0) return false;
        move_focus(s.id);
        // Moving the focus sends messages that may end the dialog, so this is tested before the
        // key is played.
        if (!ended_) key(unsigned(s.value), s.modifiers);
        return true;
      case Step::Click: return click(c, s);
      case Step::SetRow: case Step::PressRow: return tmpl_object_step(c.object.get(), s);
      // Grid messages go to the control's hook alone; without a hook, or when it does not keep
      // them, the step is refused.
      case Step::Grid: return tmpl_grid_step(s, [&](unsigned m, std::uintptr_t w, std::intptr_t l) { return to_hook(c, m, w, l); });
      case Step::ChooseNode: return tree_choose_path(c.def.id, s.path);
      case Step::EditLabel: {
        if (c.def.cls == TmplClass::ListView) return edit_row_label(c, s);
        if (c.def.cls != TmplClass::Tree) return false;
        // Three extra values that begin with the mark turn the label step into a drag: the item at
        // row s.value is dropped on the item at row more[1], and more[2] is passed on as a flag.
        // Both rows must show an item.
        if (s.more.size() == 3 && s.more[0] == kTreeDragStepMark) {
          const int item = tree_visible_item(c.def.id, s.value), target = tree_visible_item(c.def.id, s.more[1]);
          if (!item || !target) return false;
          move_focus(s.id);
          return tmpl_tree_drag(*this, s.id, item, target, s.more[2] != 0);
        }
        const int item = tree_visible_item(c.def.id, s.value);
        if (!item) return false;
        move_focus(s.id);
        return tree_label_edit(s.id, item, s.more.empty() ? s.text.c_str() : nullptr);
      }
      default: return false;
    }
  }

  bool type_text(Control& c, const Step& s) {
    const unsigned code = tmpl_change_notification(c.def);
    // A control without a change notification does not take typed text, and neither does a
    // read-only one.
    if (code == NO_NOTIFY || (c.def.style & ES_READONLY)) return false;
    move_focus(s.id);
    // Typed over the old text, selected whole, as one input: one change
    // (none when there was nothing to replace and nothing is typed).
    if (s.text.empty() && c.def.text.empty()) return true;
    // With a hook each character has to be offered to it, so the text cannot be put in as a whole;
    // an empty text has no characters to offer and takes the plain way.
    if (c.hook && !s.text.empty()) return type_through_hook(c, s.text, code);
    c.undo = c.def.text;
    c.def.text = s.text;
    cut_to_limit(c);
    c.sel_start = c.sel_end = int(c.def.text.size());
    notify(c, code);
    return true;
  }
  // A subclassed edit hears each typed character first (WM_CHAR): one its
  // hook keeps is the hook's to put in; the others go in over the selection
  // as typed. The old text is typed over whole, and what went in as typed is
  // one change, as without a hook.
  bool type_through_hook(Control& first, const std::string& text, unsigned code) {
    // The control is found again by this id for every character, since the hook may have changed
    // the controls in between.
    const int id = first.def.id;
    first.undo = first.def.text;
    first.sel_start = 0;
    first.sel_end = int(first.def.text.size());
    bool typed = false;
    for (const char ch : text) {
      Control* c = find(id);
      if (!c || ended_) return true;
      // Through unsigned char, as a character above 127 would otherwise be sign-extended into a
      // huge wparam.
      if (to_hook(*c, WM_CHAR, static_cast<unsigned char>(ch), 0)) continue;
      if (!(c = find(id))) return true;
      clamp_selection(*c);
      // Past the limit a key puts nothing in.
      if (c->limit && c->def.text.size() - std::size_t(c->sel_end - c->sel_start) >= c->limit) continue;
      // The first character replaces the selected old text and the next ones follow it: "ab" over
      // "xyz" gives "a" with the caret at 1, then "ab" with the caret at 2.
      c->def.text.replace(std::size_t(c->sel_start), std::size_t(c->sel_end - c->sel_start), 1, ch);
      c->sel_start = c->sel_end = c->sel_start + 1;
      typed = true;
    }
    // Characters the hook kept do not count: when it kept them all, no change is told from here.
    if (Control* c = find(id); c && typed && !ended_) notify(*c, code);
    return true;
  }

  bool click_to_check(Control& c, const Step& s) {
    if (!tmpl_is_check_box(c.def) || s.value < 0 || s.value > 2) return false;
    const unsigned kind = c.def.style & BS_TYPEMASK;
    // Only the three-state styles reach state 2; for a plain check box a step to 2 is refused
    // below.
    const int states = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? 3 : 2;
    if (s.value >= states) return false;
    move_focus(s.id);
    // Clicked until it shows the state, as a user would.
    while (!ended_ && c.check != s.value) {
      // Each click goes one state on and is told on its own: a three-state box going from 2 to 1
      // passes through 0 and sends BN_CLICKED twice.
      c.check = (c.check + 1) % states;
      notify(c, BN_CLICKED);
    }
    return true;
  }

  // A list view's row told to the procedure: its state before and after.
  void row_changed(Control& c, int row, unsigned old_state, unsigned new_state) {
    if (ended_) return;
    ListViewNotify n{{c.def.id, LVN_ITEMCHANGED}, row, old_state, new_state};
    dispatch(WM_NOTIFY, std::uintptr_t(c.def.id), reinterpret_cast<std::intptr_t>(&n));
  }
  static unsigned row_state(const Control& c, int row) {
    const Item& item = c.items[std::size_t(row)];
    // Selection and box are combined in one value; callers take it before and after a change so
    // that the procedure can see which part changed.
    return (row == c.selection ? LVIS_SELECTED : 0u) | (item.checked ? LVIS_CHECKED : LVIS_UNCHECKED);
  }
  // A list view's row selected: the row left and the row taken each told.
  bool select_view_row(Control& c, const Step& s) {
    if (s.value < 0 || s.value >= int(c.items.size())) return false;
    const int id = c.def.id;
    move_focus(id);
    const int old = c.selection;
    if (old == s.value) return true;
    if (old >= 0 && old < int(c.items.size())) {
      const unsigned before = row_state(c, old);
      // Cleared before the first notification, so while it is handled the list has no selected
      // row.
      c.selection = -1;
      row_changed(c, old, before, row_state(c, old));
    }
    Control* now = find(id);
    // The procedure may have deleted rows on the first notification, so the row is checked against
    // the list as it now is.
    if (!now || ended_ || s.value >= int(now->items.size())) return true;
    const unsigned before = row_state(*now, s.value);
    now->selection = s.value;
    row_changed(*now, s.value, before, row_state(*now, s.value));
    return true;
  }
  // A list view's row double-clicked: selected by the first click, then activated.
  bool activate_view_row(Control& c, const Step& s) {
    const int id = c.def.id;
    if (!select_view_row(c, s)) return false;
    if (!ended_ && find(id)) tmpl_list_activate(*this, id, s.value);
    return true;
  }
  // A list view's row label edited in place after the click that selects it.
  bool edit_row_label(Control& c, const Step& s) {
    const int id = c.def.id;
    // Labels can be edited only in a list view with the LVS_EDITLABELS style.
    if (s.value < 0 || s.value >= int(c.items.size()) || !(c.def.style & LVS_EDITLABELS)) return false;
    if (!select_view_row(c, s) || ended_ || !find(id)) return false;
    return tmpl_list_label_edit(*this, id, s.value, s.more.empty() ? s.text.c_str() : nullptr);
  }
  // A list view's box clicked until it shows the state.
  bool tick_row(Control& c, const Step& s) {
    if (c.def.cls != TmplClass::ListView || s.value < 0 || s.value >= int(c.items.size())) return false;
    // The one extra value is the state wanted for the box, 0 or 1.
    if (s.more.size() != 1 || s.more[0] < 0 || s.more[0] > 1) return false;
    move_focus(c.def.id);
    Item& item = c.items[std::size_t(s.value)];
    if (item.checked == (s.more[0] == 1)) return true;
    // Taken before the box is switched, as the notification carries both states.
    const unsigned before = row_state(c, s.value);
    item.checked = !item.checked;
    row_changed(c, s.value, before, row_state(c, s.value));
    return true;
  }
  // A picture of a strip clicked (select) or double-clicked at its cell's centre.
  bool click_picture(Control& c, const Step& s) {
    int x = 0, y = 0;
    // The centre is given in client coordinates with the scroll position taken off, so the hit
    // test in Click finds the same cell again.
    if (!c.strip->CellCentre(s.value, &x, &y)) return false;
    move_focus(s.id);
    // The strip's notifications are only queued by its handler, so no procedure runs between the
    // clicks below and c stays valid.
    c.strip->set_focus(true);
    // A double click is a click and then the second press, as the mouse gives them.
    c.strip->Click(x, y, TPN_CLICK);
    if (s.kind == Step::DoubleClick) c.strip->Click(x, y, TPN_DBLCLK);
    return true;
  }

  // A row of a list or drop list chosen (or double-clicked in a list).
  bool choose_row(Control& c, const Step& s) {
    if (c.def.cls == TmplClass::ListView && s.kind == Step::Select) return select_view_row(c, s);
    if (c.def.cls == TmplClass::ListView) return activate_view_row(c, s);
    if (c.def.cls == TmplClass::Tab) {
      // A tab clicked: the procedure is asked first (a nonzero answer keeps
      // the page shown), then hears of the change.
      if (s.kind != Step::Select || s.value < 0 || s.value >= int(c.items.size())) return false;
      if (c.selection != s.value) {
        NotifyHeader asking{c.def.id, TCN_SELCHANGING};
        // A refused change leaves the old tab selected and still counts as a step played.
        if (dispatch(WM_NOTIFY, std::uintptr_t(c.def.id), reinterpret_cast<std::intptr_t>(&asking)) != 0) return true;
        c.selection = s.value;
        NotifyHeader h{c.def.id, TCN_SELCHANGE};
        dispatch(WM_NOTIFY, std::uintptr_t(c.def.id), reinterpret_cast<std::intptr_t>(&h));
      }
      return true;
    }
    if (c.def.cls != TmplClass::ComboBox && c.def.cls != TmplClass::ListBox) return false;
    if (s.value < 0 || s.value >= int(c.items.size())) return false;
    // A combo box has no double click to play, so only a list box takes it.
    if (s.kind == Step::DoubleClick && c.def.cls != TmplClass::ListBox) return false;
    move_focus(s.id);
    // A list tells only a change of its selection; a drop list every pick.
    if (c.selection != s.value || (s.kind == Step::Select && c.def.cls == TmplClass::ComboBox)) {
      // Selection and text are both in place before the notification, as its handler will usually
      // read them.
      c.selection = s.value;
      if (c.def.cls == TmplClass::ComboBox) c.def.text = c.items[std::size_t(s.value)].text;
      notify(c, tmpl_select_notification(c.def));
    }
    if (s.kind == Step::DoubleClick) notify(c, tmpl_dblclick_notification(c.def));
    return true;
  }

  bool scroll_to(Control& c, const Step& s) {
    if (c.def.cls == TmplClass::ScrollBar) {
      // The last position leaves a full page in view: a range of 0 to 100 with a page of 10 stops
      // at 100 - 9 = 91. The outer max keeps the bounds in order when the page is larger than the
      // range.
      c.pos = std::clamp(s.value, c.min, std::max(c.min, c.max - std::max(c.page - 1, 0)));
      // The position travels in the high word and the control's id in lparam.
      dispatch(WM_VSCROLL, make_wparam(SB_THUMBPOSITION, unsigned(c.pos)), c.def.id);
      return true;
    }
    if (c.def.cls != TmplClass::UpDown) return false;
    move_focus(s.id);
    // An arrow a unit at a time, each asked of the procedure first.
    const int target = std::clamp(s.value, std::min(c.min, c.max), std::max(c.min, c.max));
    // Going from 2 to 5 sends UDN_DELTAPOS and WM_VSCROLL three times each. A nonzero answer to
    // the first stops the arrow where it is.
    while (!ended_ && c.pos != target) {
      UpDownNotify n{{c.def.id, UDN_DELTAPOS}, c.pos, target > c.pos ? 1 : -1};
      if (dispatch(WM_NOTIFY, std::uintptr_t(c.def.id), reinterpret_cast<std::intptr_t>(&n))) break;
      c.pos += n.delta > 0 ? 1 : -1;
      dispatch(WM_VSCROLL, make_wparam(SB_THUMBPOSITION, unsigned(c.pos)), c.def.id);
    }
    return true;
  }

  bool press(Control& c, const Step& s) {
    if (!tmpl_is_push_button(c.def) && !tmpl_is_check_box(c.def)) return false;
    move_focus(s.id);
    if (tmpl_is_check_box(c.def)) {
      const unsigned kind = c.def.style & BS_TYPEMASK;
      // Three-state boxes go round 0, 1, 2; others switch between 0 and 1. The new state is set
      // before BN_CLICKED, so the handler reads what the user sees.
      c.check = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? (c.check + 1) % 3 : !c.check;
    }
    notify(c, BN_CLICKED);
    return true;
  }

  // The button down and up at a point of the client area, for the procedure.
  bool click_at(const Step& s) {
    if (s.more.size() != 2 || s.more[0] >= width_ || s.more[1] >= height_) return false;
    const std::intptr_t at = std::intptr_t(make_wparam(unsigned(s.more[0]), unsigned(s.more[1])));
    dispatch(s.value == 1 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, at);
    // The release is left out when the press has ended the dialog.
    if (!ended_) dispatch(s.value == 1 ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    drain();
    return true;
  }
  // The button down and up in the control's middle, its hook seeing both.
  bool click(Control& c, const Step& s) {
    static constexpr unsigned kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr unsigned kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    if (s.value < 0 || s.value > 2) return false;
    const UiRect& r = c.def.rect;
    // Counted from the control's own corner: a control of 80 by 20 is clicked at (40, 10).
    const std::intptr_t at = std::intptr_t(make_wparam(unsigned(r.right - r.left) / 2, unsigned(r.bottom - r.top) / 2));
    if (s.value == 0 && tmpl_takes_focus(c.def)) move_focus(s.id);
    // A hook that keeps the press suppresses the button's command. Without that, the left button
    // sends BN_CLICKED here, before the hook sees the release.
    if (!to_hook(c, kDown[s.value], 0, at) && s.value == 0 && tmpl_is_push_button(c.def)) notify(c, BN_CLICKED);
    // The command above may have removed the control or ended the dialog, so it is found again
    // before the release is sent.
    if (Control* still = find(s.id); still && !ended_) to_hook(*still, kUp[s.value], 0, at);
    return true;
  }

  // A list of several chosen rows left with exactly the step's rows chosen:
  // each row that differs clicked once, as a user would.
  bool choose_rows(Control& c, const Step& s) {
    std::vector<bool> want(c.items.size(), false);
    if (s.value >= 0) {
      std::vector<int> rows = s.more;
      rows.push_back(s.value);
      for (int row : rows) {
        // All rows are checked before the first one changes, so a refused step leaves the list as
        // it was.
        if (row < 0 || row >= int(c.items.size())) return false;
        want[std::size_t(row)] = true;
      }
    }
    const int id = c.def.id;
    move_focus(id);
    for (std::size_t i = 0; i < want.size() && !ended_; ++i) {
      Control* now = find(id);
      // Rows that already match are passed over without a notification. With rows 0 and 1 chosen
      // and 1 and 2 wanted, rows 0 and 2 are clicked.
      if (!now || i >= now->items.size() || now->items[i].chosen == want[i]) continue;
      now->items[i].chosen = want[i];
      now->selection = int(i);
      notify(*now, tmpl_select_notification(now->def));
    }
    return true;
  }
  void move_focus(int id) {
    // A focus that stays where it is sends no messages.
    if (focus_ == id) return;
    const int old = focus_;
    // Changed before either message, so a handler that asks for the focus gets the new control.
    // The old control is told first, and each message carries the other control's id.
    focus_ = id;
    if (Control* c = find(old)) {
      // A hook that keeps the message also keeps the focus notification from the procedure.
      if (!to_hook(*c, WM_KILLFOCUS, std::uintptr_t(id), 0)) notify(*c, tmpl_focus_notification(c->def, false));
    }
    if (Control* c = find(id)) {
      if (!to_hook(*c, WM_SETFOCUS, std::uintptr_t(old), 0)) notify(*c, tmpl_focus_notification(c->def, true));
    }
  }
  // A key: the control with the focus sees it first; a multi-line edit that
  // wants Enter keeps it; otherwise Enter presses the dialog's default button
  // (1 when none shows) and Esc 2. Other keys do nothing more.
  void key(unsigned vk, unsigned modifiers) {
    if (Control* c = find(focus_)) {
      if (to_hook(*c, WM_KEYDOWN, vk, std::intptr_t(modifiers))) return drain();
      if (vk == VK_RETURN && c->def.cls == TmplClass::Edit && (c->def.style & ES_MULTILINE) &&
          (c->def.style & ES_WANTRETURN) && !(c->def.style & ES_READONLY)) {
        // Enter adds a line at the end of the text and does not press the default button.
        c->def.text += "\r\n";
        notify(*c, EN_CHANGE);
        return drain();
      }
    }
    if (vk != VK_RETURN && vk != VK_ESCAPE) return drain();
    int id = IDCANCEL;
    if (vk == VK_RETURN) {
      id = IDOK;
      // The first visible and enabled default button in the table is taken; a disabled one is
      // passed over, and IDOK stays if none is left.
      for (const Control& c : controls_)
        if (c.def.cls == TmplClass::Button && (c.def.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && c.visible &&
            c.enabled && c.def.id > 0) {
          id = c.def.id;
          break;
        }
    }
    // Sent by id alone, so the procedure hears IDOK or IDCANCEL even when the dialog has no such
    // button.
    command(id, BN_CLICKED);
    drain();
  }
  void drain() {
    while (!ended_ && !posted_.empty()) {
      const Posted p = posted_.front();
      // Copied and removed before it is handled, because the handler may post more or come back
      // into drain() itself. Messages left when the dialog ends are not delivered.
      posted_.pop_front();
      dispatch(p.message, p.wparam, p.lparam);
    }
  }

  // The dialog drawn on its raster: the face, each shown control as a frame
  // (edits and lists white), then the procedure's WM_PAINT and its owner-drawn items.
  void paint() {
    RasterSurface& s = surface();
    s.set_clip(nullptr);
    s.fill_rect({0, 0, width_, height_}, 0x00F0F0F0);
    for (const Control& c : controls_) {
      if (!c.visible) continue;
      const UiRect& r = c.def.rect;
      const bool field = c.def.cls == TmplClass::Edit || c.def.cls == TmplClass::ListBox ||
                         c.def.cls == TmplClass::ComboBox;
      s.fill_rect(r, 0x00A0A0A0);
      // The rectangle was filled whole in the line colour; filling it again one pixel smaller
      // leaves the frame. A disabled field gets the face colour instead of white.
      s.fill_rect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                  field && c.enabled ? 0x00FFFFFF : 0x00F0F0F0);
    }
    // Toolbars, strips and objects are drawn before WM_PAINT, so the procedure can paint over
    // them.
    for (Control& c : controls_)
      if (c.toolbar && c.visible) paint_toolbar(c);
    for (Control& c : controls_)
      if (c.strip && c.visible) paint_strip(c);
    for (Control& c : controls_)
      if (c.object && c.visible) paint_object(c);
    // Cast to Surface2D first, since a base class may have another address than the whole object
    // and the receiver gets only a number to cast back.
    dispatch(WM_PAINT, 0, reinterpret_cast<std::intptr_t>(static_cast<Surface2D*>(&s)));
    for (Control& c : controls_) {
      const unsigned type = tmpl_owner_drawn(c.def);
      if (!type || !c.visible) continue;
      const UiRect& r = c.def.rect;
      if (type == ODT_COMBOBOX) {
        // A drop list shows its closed field alone, so only the selected item is drawn, marked as
        // the field's.
        if (c.selection >= 0) draw_item(c, c.selection, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, ODS_COMBOBOXEDIT);
        continue;
      }
      const auto state_of = [&c](int i) {
        return (tmpl_multi_select(c.def) ? c.items[std::size_t(i)].chosen : i == c.selection) ? unsigned(ODS_SELECTED)
                                                                                                : 0u;
      };
      if (tmpl_multi_column(c.def)) {
        paint_columns(c, state_of);
        continue;
      }
      int y = r.top + 1;
      for (int i = 0; i < int(c.items.size()) && y < r.bottom - 1; ++i) {
        const int h = c.items[std::size_t(i)].height;
        // The last item that shows is cut at the inner bottom edge: in a list 50 high with items
        // of 20, the third gets the remaining 8 rows.
        draw_item(c, i, {r.left + 1, y, r.right - 1, std::min(y + h, r.bottom - 1)}, state_of(i));
        y += h;
      }
    }
    s.set_clip(nullptr);
    // The shown child dialogs and tab pages over their places.
    for (auto& page : pages_) {
      if (!page->shown_ || page->ended_) continue;
      // A page paints itself and its own pages in the same way before it is copied, so nested
      // pages come out from the inside.
      page->paint();
      std::vector<std::uint32_t> pixels;
      RasterSurface& own = page->surface();
      own.read_pixels(pixels);
      surface_->draw_image(pixels.data(), own.width(), own.height(),
                           {page->left_, page->top_, page->left_ + own.width(), page->top_ + own.height()}, -1);
    }
  }
  // A toolbar paints on a raster of its own size, copied to its place.
  void paint_toolbar(Control& c) {
    const UiRect& r = c.def.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // A raster of its own gives the toolbar coordinates from 0 and keeps it from drawing outside
    // its rectangle.
    RasterSurface own(w, h);
    c.toolbar->paint(own, 0x00F0F0F0, 0x00A0A0A0, 0x00FFFFFF);
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = own.pixel(x, y);
    surface_->draw_image(pixels.data(), w, h, r, -1);
  }
  // A picture strip likewise, as the screen shows it.
  void paint_strip(Control& c) {
    const UiRect& r = c.def.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    RasterSurface own(w, h);
    // Taken from the dialog's focus at each paint, so the strip's own flag from its last click
    // does not count here.
    c.strip->set_focus(focus_ == c.def.id);
    c.strip->Draw(own, nullptr, true);
    std::vector<std::uint32_t> pixels;
    own.read_pixels(pixels);
    surface_->draw_image(pixels.data(), w, h, r, -1);
  }
  // An object control that draws itself, likewise on a raster of its own size.
  void paint_object(Control& c) {
    const UiRect& r = c.def.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    ComPtr<IControlDraw> draw;
    // An object without IControlDraw keeps the plain frame that paint() has drawn.
    if (w <= 0 || h <= 0 || FAILED(c.object->QueryInterface(IID_IControlDraw, draw.put_void()))) return;
    RasterSurface own(w, h, 0x00FFFFFF);
    draw->DrawControl(own);
    std::vector<std::uint32_t> pixels;
    own.read_pixels(pixels);
    surface_->draw_image(pixels.data(), w, h, r, -1);
  }
  // Columns of the first item's size from the left, as many as the list
  // shows whole or in part (the list is not scrolled headless).
  template <class StateOf>
  void paint_columns(Control& c, const StateOf& state_of) {
    if (c.items.empty()) return;
    const UiRect& r = c.def.rect;
    const int w = c.items.front().width, h = c.items.front().height;
    // Items fill a column before the next begins: a list 102 high with items of 20 holds 100 / 20
    // = 5 rows, so item 7 goes to column 1, row 2.
    const int rows = std::max(1, (r.bottom - r.top - 2) / h);
    for (int i = 0; i < int(c.items.size()); ++i) {
      const int x = r.left + 1 + (i / rows) * w, y = r.top + 1 + (i % rows) * h;
      // Columns only move to the right as i grows, so the first one outside ends the loop.
      if (x >= r.right - 1) break;
      draw_item(c, i, {x, y, std::min(x + w, r.right - 1), std::min(y + h, r.bottom - 1)}, state_of(i));
    }
  }
  void draw_item(Control& c, int index, const UiRect& r, unsigned state) {
    const Item& it = c.items[std::size_t(index)];
    DrawItem d{tmpl_owner_drawn(c.def), c.def.id, index, ODA_DRAWENTIRE,
               state | (c.enabled ? 0u : unsigned(ODS_DISABLED)) | (focus_ == c.def.id ? unsigned(ODS_FOCUS) : 0u),
               r, surface_.get(), it.data, it.text};
    // Clipped to the item, so a handler that draws too wide does not spoil its neighbours; the
    // clip is taken off again for whatever is drawn next.
    surface_->set_clip(&r);
    owner_draw(c, WM_DRAWITEM, reinterpret_cast<std::intptr_t>(&d));
    surface_->set_clip(nullptr);
  }
  bool grab(const std::string& path) {
    // Painted anew first, so the picture shows changes made since the last invalidate().
    paint();
    return write_png(path, surface());
  }

  std::string name_, caption_;
  int width_, height_;
  TmplProc proc_;
  void* context_;
  bool modal_;
  // Their order is the tab order and also the order in which find() and the default button search
  // go.
  std::vector<Control> controls_;
  int focus_ = 0;
  bool opening_ = false;
  bool broken_ = false;
  // ended_ stops the script, the queue and the notifications while the procedure can still be
  // called; destroyed_ closes dispatch() as well.
  bool ended_ = false, destroyed_ = false;
  bool captured_ = false;
  std::vector<UiMenuItem> menus_;
  bool menu_bar_ = false;
  int code_ = 0;
  std::deque<Posted> posted_;
  std::map<int, unsigned> timers_;
  std::unique_ptr<RasterSurface> surface_;
  bool shown_ = true;
  int left_ = 0, top_ = 0;  // a child dialog's or tab page's place in its parent's client area
  std::vector<std::unique_ptr<HeadlessTmplDialog>> pages_;
};

// Makes the dialogs and plays the script on them. A modal dialog lives inside run_modal, while
// modeless ones are owned by modeless_ until destroy_modeless takes them out.
class HeadlessTmplHost final : public TmplHost {
 public:
  int run_modal(WindowHandle, const char* name, TmplProc proc, void* context, std::intptr_t param) override {
    std::unique_ptr<HeadlessTmplDialog> d = make(name, proc, context, true);
    if (!d) return TMPL_MISSING;
    int code = TMPL_MISSING;
    {
      // Lasts through play and destroy, so WM_DESTROY is still handled as part of the modal
      // dialog; it is over before the result is journalled.
      const ModalScope modal;
      code = play(*d, name, param);
      d->destroy();
    }
    headless_ui().journal(std::string(name) + " -> " + std::to_string(code));
    return code;
  }
  TmplDialog* create_modeless(WindowHandle, const char* name, TmplProc proc, void* context,
                              std::intptr_t param) override {
    std::unique_ptr<HeadlessTmplDialog> d = make(name, proc, context, false);
    if (!d) return nullptr;
    // Put in the list before it opens, so that modeless() already names it while WM_INITDIALOG
    // runs.
    modeless_.push_back(std::move(d));
    // Refers to the dialog and not to the vector's slot, so it stays good when the procedure
    // creates another modeless dialog while opening.
    HeadlessTmplDialog& made = *modeless_.back();
    made.open(param);
    // A dialog that ended itself while opening is destroyed here, and the caller gets null instead
    // of a pointer.
    if (made.ended()) {
      destroy_modeless(&made);
      return nullptr;
    }
    return &made;
  }
  void destroy_modeless(TmplDialog* dialog) override {
    if (auto d = tmpl_take(modeless_, dialog)) d->destroy();
  }
  std::vector<TmplDialog*> modeless() override {
    std::vector<TmplDialog*> out;
    for (auto& d : modeless_)
      if (!d->ended()) out.push_back(d.get());
    return out;
  }
  bool play_modeless(TmplDialog* dialog, const std::function<bool()>& answered) override {
    for (auto& d : modeless_)
      if (d.get() == dialog) {
        HeadlessTmplDialog& shown = *d;
        // Stops when the dialog ends or when the caller's condition is met, whichever comes first.
        tmpl_play_script(
            shown.name().c_str(), [&shown](const Step& s) { return shown.step(s); },
            [&shown, &answered] { return shown.ended() || answered(); });
        return true;
      }
    return false;
  }

 private:
  // The script's steps, then Enter, Esc and the close box while it stays open.
  // A step on a control the dialog lacks goes to the newest modeless dialog
  // that has it: a tab page the dialog made.
  int play(HeadlessTmplDialog& d, const char* name, std::intptr_t param) {
    d.open(param);
    tmpl_play_script(
        name,
        [&d, this](const Step& s) {
          // Steps with id 0, such as Enter or a menu command, stay with the modal dialog. When no
          // open modeless dialog has the control either, d.step() still looks through its own
          // pages.
          if (s.id && !d.has_item(s.id))
            for (auto it = modeless_.rbegin(); it != modeless_.rend(); ++it)
              if (!(*it)->ended() && (*it)->has_item(s.id)) return (*it)->step(s);
          return d.step(s);
        },
        [&d] { return d.ended(); });
    if (d.ended()) return d.code();
    // Enter, Esc and the close box have all been tried by now, so the caller gets an answer
    // instead of waiting for a user who will not come.
    headless_ui().journal(std::string(name) + ": no way to end the dialog");
    return TMPL_MISSING;
  }
  static std::unique_ptr<HeadlessTmplDialog> make(const char* name, TmplProc proc, void* context, bool modal) {
    TmplDialogDesc desc;
    // Refuses a null name, which the std::string made from it below could not take.
    if (!read_template(name, proc, desc)) return nullptr;
    auto d = std::make_unique<HeadlessTmplDialog>(name, std::move(desc), proc, context, modal);
    // Dropped without a message, since the procedure has not heard of this dialog yet.
    if (d->broken()) return nullptr;
    return d;
  }

  std::vector<std::unique_ptr<HeadlessTmplDialog>> modeless_;
};

}  // namespace

void tmpl_play_script(const char* name, const std::function<bool(const HeadlessUi::DialogStep&)>& step,
                      const std::function<bool()>& ended) {
  HeadlessUi& ui = headless_ui();
  if (ended()) return;  // done while opening: the steps are another dialog's
  // The steps are taken over as a whole; those left when the dialog ends are dropped and do not
  // pass to the next one.
  for (const Step& s : ui.take_dialog_steps()) {
    if (ended()) break;
    // A refused step is noted and the script goes on with the next.
    if (!step(s)) ui.journal(std::string(name) + ": step refused (control " + std::to_string(s.id) + ")");
  }
  // Tried in turn, each only while the dialog is still open; this is how a dialog without a script
  // gets its answer.
  for (Step::Kind k : {Step::Enter, Step::Esc, Step::Close}) {
    Step s;
    s.kind = k;
    if (!ended()) step(s);
  }
}

bool tmpl_grid_step(const HeadlessUi::DialogStep& s,
                    const std::function<bool(unsigned, std::uintptr_t, std::intptr_t)>& to_hook) {
  const auto& m = s.more;
  switch (s.value) {
    case TMPL_GRID_CLICK: case TMPL_GRID_ROWS:
      // The step's number is itself the message, and the two extra values become wparam and
      // lparam.
      return m.size() == 2 && to_hook(unsigned(s.value), std::uintptr_t(m[0]), m[1]);
    case TMPL_GRID_KEY:
      return m.size() == 2 && to_hook(TMPL_GRID_KEY, std::uintptr_t(m[0]), m[1]);
    case TMPL_GRID_TYPE: {
      if (m.size() != 3) return false;
      // Holds a pointer into the step's text and lives on the stack, so the hook may use it only
      // during the call.
      TmplGridType typed{m[0], m[1], s.text.c_str(), m[2] != 0};
      return to_hook(TMPL_GRID_TYPE, 0, reinterpret_cast<std::intptr_t>(&typed));
    }
    default: return false;
  }
}

bool tmpl_object_step(IUnknown* object, const HeadlessUi::DialogStep& s) {
  ComPtr<IControlScript> script;
  // A missing object and one without the scripting interface are both refused, so the step is
  // journalled instead of being lost.
  if (!object || FAILED(object->QueryInterface(IID_IControlScript, script.put_void()))) return false;
  return s.kind == HeadlessUi::DialogStep::SetRow ? script->ScriptSetRow(s.path, s.text) : script->ScriptPressRow(s.path);
}

TmplHost& headless_tmpl_host() {
  // Made on the first call and shared by all later ones, so the modeless dialogs are kept in one
  // place.
  static HeadlessTmplHost host;
  return host;
}

// The address of a function is a constant, so this pointer is already set when other static
// objects are being constructed.
TmplHost& (*const tmpl_headless_host)() = &headless_tmpl_host;

}  // namespace plat
