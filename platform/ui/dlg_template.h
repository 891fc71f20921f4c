// Dialogs made from templates: a template names its controls by id, class and
// style (a Designer .ui file carrying the Windows class and style as dynamic
// properties), and the program's procedure drives the dialog with the Windows
// message numbers and their parameters, as its dialog code was written. Two
// hosts: headless (this library; the answer script plays the user) and Qt.
// The core never sees a toolkit type. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/ui.h"

namespace plat {

// Notifications in WM_COMMAND's high word.
enum : unsigned {
  BN_CLICKED = 0,
  BN_DOUBLECLICKED = 5,
  EN_SETFOCUS = 0x0100,
  EN_KILLFOCUS = 0x0200,
  EN_CHANGE = 0x0300,
  CBN_SELCHANGE = 1,
  CBN_DBLCLK = 2,
  CBN_SETFOCUS = 3,
  CBN_KILLFOCUS = 4,
  CBN_EDITCHANGE = 5,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  LBN_SETFOCUS = 4,
  LBN_KILLFOCUS = 5,
};

// WM_NOTIFY codes.
enum : int {
  UDN_DELTAPOS = -722,    // an up-down's arrow: UpDownNotify
  TCN_SELCHANGE = -551,   // a tab control's page changed
  TCN_SELCHANGING = -552,
  LVN_ITEMCHANGED = -101, // a list view's row changed its selection or check box: ListViewNotify
  TVN_SELCHANGING = -401, // a tree's selection is about to change (nonzero refuses): TreeViewNotify
  TVN_SELCHANGED = -402,  // ... and has changed
  TVN_BEGINLABELEDIT = -410,  // a tree item's label is to be edited (nonzero refuses): TreeLabelNotify
  TVN_ENDLABELEDIT = -411,    // ... and the edit ended (nonzero takes the text as the label)
  NM_CLICK = -2,              // a tree's item clicked: TreeClickNotify
  NM_DBLCLK = -3,             // ... double-clicked (after the click has selected it)
};
// Row states a list view tells: selected, and its check box unchecked or checked.
enum : unsigned { LVIS_SELECTED = 0x2, LVIS_UNCHECKED = 0x1000, LVIS_CHECKED = 0x2000 };

// Scroll codes in WM_VSCROLL's low word.
enum : unsigned {
  SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8,
};

// The modifier keys held with a key, in WM_KEYDOWN's lparam.
enum : unsigned { KEYMOD_CTRL = 0x1, KEYMOD_SHIFT = 0x2, KEYMOD_ALT = 0x4 };

inline unsigned lo_word(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
inline unsigned hi_word(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
inline std::uintptr_t make_wparam(unsigned lo, unsigned hi) { return (lo & 0xFFFFu) | (std::uintptr_t(hi & 0xFFFFu) << 16); }

// Control classes and styles (the Windows names and bits) as templates carry them.
// Object: a control made from its class id ("{...}" as the winClass) through
// the class table; under Qt its window goes on the control's rectangle.
// ListView: a list of rows with check boxes ("SysListView32"); the list
// operations serve it, and list_set_checked / list_checked its boxes.
// Pictures: the picture strip (platform/ui/titled_pics.h), winClass "TitledPicsWnd".
enum class TmplClass { Button, Static, Edit, ComboBox, ListBox, ScrollBar, UpDown, Tab, Tree, Progress, Toolbar, Unknown, Object, ListView, Pictures };
enum : unsigned {
  // Button kinds (low four bits).
  BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
  BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7,
  BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF,
  // Static. SS_ICON shows a message box's icon: its text is the MB_ICON* number.
  SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_TYPEMASK = 0x1F, SS_ETCHEDHORZ = 0x10,
  // Edit.
  ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80,
  ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000,
  // Combo box.
  CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3, CBS_OWNERDRAWFIXED = 0x10,
  CBS_OWNERDRAWVARIABLE = 0x20, CBS_SORT = 0x100,
  // List box.
  LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_MULTIPLESEL = 0x8, LBS_OWNERDRAWFIXED = 0x10, LBS_OWNERDRAWVARIABLE = 0x20,
  LBS_MULTICOLUMN = 0x200, LBS_EXTENDEDSEL = 0x800,
  // Scroll bar.
  SBS_VERT = 0x1,
  // Any window.
  WS_TABSTOP = 0x00010000, WS_GROUP = 0x00020000, WS_DISABLED = 0x08000000, WS_VISIBLE = 0x10000000,
};
// The class of a template's winClass property ("Button", "Edit", "msctls_updown32" ...);
// Unknown for a name no host makes.
TmplClass tmpl_class_from_name(const std::string& win_class);
const char* tmpl_class_name(TmplClass cls);

// Owner-drawn control types (MeasureItem::ctl_type) and draw actions/states.
enum : unsigned { ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_LISTVIEW = 102 };
// A list view whose rows the procedure draws (check box included).
enum : unsigned { LVS_OWNERDRAWFIXED = 0x0400 };
enum : unsigned { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : unsigned { ODS_SELECTED = 1, ODS_DISABLED = 4, ODS_FOCUS = 0x10, ODS_COMBOBOXEDIT = 0x1000 };

struct MeasureItem {
  unsigned ctl_type;
  int ctl_id;
  int item_id;            // -1: the edit part of a combo box
  int item_width;         // out
  int item_height;        // out; in: the host's default
  std::intptr_t item_data;
};
struct DrawItem {
  unsigned ctl_type;
  int ctl_id;
  int item_id;
  unsigned action;        // ODA_*
  unsigned state;         // ODS_*
  UiRect rect;            // the item's rectangle on the surface
  Surface2D* surface;
  std::intptr_t item_data;
  std::string text;       // the item's text, for procedures that draw it themselves
};
struct MinMaxInfo {
  int min_width, min_height;  // the smallest size the user may give the dialog
  int max_width, max_height;
};
struct NotifyHeader {
  int id;                 // the control's id
  int code;               // UDN_*, TCN_*
};
// A list view's row changed by the user: its state before and after (LVIS_*).
struct ListViewNotify {
  NotifyHeader hdr;
  int item;
  unsigned old_state;
  unsigned new_state;
};
// A tree's selection moving from one item to another (0: none) by the user.
struct TreeViewNotify {
  NotifyHeader hdr;
  int old_item, new_item;
  std::intptr_t old_data, new_data;
};
// A tree's item clicked or double-clicked by the user (0: beside the items),
// and whether the click fell on its state image.
struct TreeClickNotify {
  NotifyHeader hdr;
  int item;
  bool on_state;
};
// A tree item's label edited by the user: the item, its value and, at the
// end, the text entered (null when the edit was cancelled).
struct TreeLabelNotify {
  NotifyHeader hdr;
  int item;
  std::intptr_t data;
  const char* text;
};
struct UpDownNotify {
  NotifyHeader hdr;
  int pos;                // the position before the move
  int delta;              // the move asked for; a procedure may change it
};

// One control of a template (or one made at run time).
struct TmplControl {
  int id = 0;
  TmplClass cls = TmplClass::Static;
  unsigned style = 0;     // the Windows style bits
  UiRect rect{0, 0, 0, 0};  // pixels of the client area
  std::string text;       // Windows-1251
  std::string name;       // the template's object name, for messages
  std::vector<std::string> items;  // list contents the template gives
  bool visible = true;    // the template's "visible" and "enabled" properties
  bool enabled = true;
  std::string class_id;   // an Object's class id, "{...}"
};
// A template as the hosts read it.
struct TmplDialogDesc {
  std::string caption;    // Windows-1251
  int width = 0, height = 0;
  std::vector<TmplControl> controls;
};
// The one table between toolkit widget classes and Windows classes and styles:
// the class and default style of a widget class (false for a class that is no
// control, such as a container), and the widget class that makes a control.
bool tmpl_kind_of_widget(const std::string& widget_class, TmplClass& cls, unsigned& style);
const char* tmpl_widget_for(TmplClass cls, unsigned style);

// Reads a Designer .ui document (UTF-8 XML) into the table of its controls.
// A control's id is its ctlId property (-1 without one); its class and style
// are winClass and winStyle, else the table's for its widget class. Widgets
// that are no control (containers) are looked into; their children's
// rectangles are kept in the dialog's client area. False when the document
// is not a .ui form; `error` says why.
bool tmpl_parse_ui(const std::string& ui_xml, TmplDialogDesc& out, std::string* error = nullptr);

// What a control tells its dialog in WM_COMMAND, one rule for every host;
// NO_NOTIFY when it says nothing.
enum : unsigned { NO_NOTIFY = 0xFFFFFFFFu };
unsigned tmpl_focus_notification(const TmplControl& c, bool gained);
unsigned tmpl_change_notification(const TmplControl& c);   // text typed
unsigned tmpl_select_notification(const TmplControl& c);   // an item picked
unsigned tmpl_dblclick_notification(const TmplControl& c);
bool tmpl_takes_focus(const TmplControl& c);
// The id after `current` in `order` (back: before it), round again; the first
// (last) when current is not there; 0 for an empty order.
int tmpl_next_in_order(const std::vector<int>& order, int current, bool back);
bool tmpl_is_check_box(const TmplControl& c);
bool tmpl_is_push_button(const TmplControl& c);
// A list box whose rows are chosen each on its own (LBS_MULTIPLESEL or LBS_EXTENDEDSEL).
bool tmpl_multi_select(const TmplControl& c);
// The owner-drawn type (ODT_*) of a control whose items the procedure draws; 0 none.
unsigned tmpl_owner_drawn(const TmplControl& c);
// A list box of columns (LBS_MULTICOLUMN): items fill a column from the top
// down, then the next one to the right, and the list scrolls sideways. An
// owner-drawn one's columns are as wide as WM_MEASUREITEM makes an item.
bool tmpl_multi_column(const TmplControl& c);
// The items' height a host offers WM_MEASUREITEM.
constexpr int TMPL_ITEM_HEIGHT = 16;

class TmplDialog;
class ToolbarCtl;
class CTitledPicsWnd;
class IUnknown;
// The procedure: the message and its parameters; nonzero when it handled the
// message. For WM_INITDIALOG nonzero lets the host put the focus on the first
// control that takes it.
// The answer script's grid steps reach a grid control's hook (set_hook) as
// these messages, on both hosts; the hook answers nonzero when it took the
// step. Click: wparam row, lparam column. Type: lparam a TmplGridType.
// Key: wparam the virtual key, lparam KEYMOD_* bits. Rows: wparam the first
// row, lparam the last, selected whole.
enum : unsigned { TMPL_GRID_CLICK = 0x8F01, TMPL_GRID_TYPE = 0x8F02, TMPL_GRID_KEY = 0x8F03, TMPL_GRID_ROWS = 0x8F04 };
struct TmplGridType {
  int row, col;
  const char* text;  // Windows-1251
  bool escape;       // ended with Escape rather than Enter
};

using TmplProc = std::intptr_t (*)(TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                   void* context);

// A running template dialog as its procedure and the program see it. Calls on
// an id the dialog lacks do nothing and answer empty / 0 / false. show(0) and
// visible(0) stand for the dialog itself (a tab page is shown that way).
class TmplDialog {
 public:
  virtual ~TmplDialog() = default;
  virtual WindowHandle handle() = 0;
  virtual bool modal() const = 0;
  // The template's name.
  virtual const std::string& name() const = 0;

  virtual bool has_item(int id) = 0;
  virtual void set_text(int id, const char* text) = 0;
  virtual std::string text(int id) = 0;
  // A number in a control's text; ok false when the text is not one.
  virtual void set_int(int id, long value) = 0;
  virtual long get_int(int id, bool* ok = nullptr) = 0;
  virtual void set_check(int id, int state) = 0;  // 0 clear, 1 checked, 2 undecided
  virtual int check(int id) = 0;
  virtual void enable(int id, bool on) = 0;
  virtual bool enabled(int id) = 0;
  virtual void show(int id, bool on) = 0;
  virtual bool visible(int id) = 0;
  virtual UiRect rect(int id) = 0;              // client pixels; id 0: the client area
  virtual void move(int id, const UiRect& rect) = 0;
  virtual void set_focus(int id) = 0;
  virtual int focus() = 0;                      // the id of the control with the focus; 0 none
  // The focus to the next (back: previous) control that takes it, shown,
  // enabled and a tab stop, in the template's order and round again, as Tab
  // moves it; false when none takes it. The default: none.
  virtual bool focus_next(bool back);
  virtual void set_font(int id, FontHandle font) = 0;
  virtual void set_caption(const char* caption) = 0;
  virtual std::string caption() = 0;

  // List and combo contents (list boxes and combo boxes alike).
  virtual void list_reset(int id) = 0;
  virtual int list_add(int id, const char* text) = 0;  // the index; -1 on failure
  virtual int list_insert(int id, int index, const char* text) = 0;
  virtual void list_delete(int id, int index) = 0;
  virtual int list_count(int id) = 0;
  virtual std::string list_text(int id, int index) = 0;
  virtual void list_set_data(int id, int index, std::intptr_t data) = 0;
  virtual std::intptr_t list_data(int id, int index) = 0;
  virtual void list_select(int id, int index) = 0;  // -1: none
  virtual int list_selection(int id) = 0;
  // Rows of a list of several chosen rows (tmpl_multi_select): row `index`
  // (-1: every row) chosen or not, without a notification, and whether a row
  // is chosen. On any other list they stand for the one selection.
  virtual void list_choose(int id, int index, bool on);
  virtual bool list_chosen(int id, int index);
  // A list view's check box of a row, set without a notification; whether it
  // is checked. The defaults: no boxes.
  virtual void list_set_checked(int id, int index, bool on) { (void)id, (void)index, (void)on; }
  virtual bool list_checked(int id, int index) {
    (void)id, (void)index;
    return false;
  }

  // Scroll bars and up-downs.
  virtual void set_range(int id, int min, int max, int page = 0) = 0;
  virtual void set_pos(int id, int pos) = 0;
  virtual int pos(int id) = 0;
  // Tab controls: a page's label added; the page shown.
  virtual int tab_add(int id, const char* text) = 0;
  virtual void tab_select(int id, int index) = 0;
  virtual int tab_selection(int id) = 0;
  // The number of tabs, and the value the program keeps with a tab (0 for an
  // index out of range). The defaults: no tabs.
  virtual int tab_count(int id);
  virtual void tab_set_data(int id, int index, std::intptr_t data);
  virtual std::intptr_t tab_data(int id, int index);
  // A page of tab `index`: the template dialog `name` made as a child of the
  // tab control, over its display area, hidden until show(0, true); it lives
  // as long as this dialog. Null when the template is missing or the tab
  // control has no such tab.
  virtual TmplDialog* tab_make_page(int id, int index, const char* name, TmplProc proc, void* context,
                                    std::intptr_t param);
  // Trees ("SysTreeView32"): items by handle (from 1; 0 none), added last
  // under their parent (0: the top level), collapsed. The program's select
  // tells nothing; the user's click asks TVN_SELCHANGING and tells
  // TVN_SELCHANGED. The defaults: no tree.
  virtual int tree_add(int id, int parent, const char* text, std::intptr_t data);
  virtual void tree_reset(int id);
  virtual void tree_expand(int id, int item, bool on);
  virtual void tree_select(int id, int item);
  virtual int tree_selection(int id);
  virtual std::intptr_t tree_data(int id, int item);
  virtual std::string tree_text(int id, int item);
  // The item on row `row` (from 0) of those shown: every item whose parents
  // are all expanded, in the tree's order; 0 when there is none.
  virtual int tree_visible_item(int id, int row);
  // The item at a point of the tree control's own area, as its mouse
  // messages give the point; 0 beside the items. Headless the rows are
  // TMPL_ITEM_HEIGHT pixels high from the top. The default: none.
  virtual int tree_item_at(int id, int x, int y);
  // An item's label changed by the program (nothing is told).
  virtual void tree_set_text(int id, int item, const char* text);
  // An item's state image: 0 none, 1 clear, 2 checked, 3 the third state,
  // set by the program (nothing is told). A user's click on the image tells
  // NM_CLICK with on_state; the state is the procedure's to change. The
  // defaults: no state images.
  virtual void tree_set_state(int id, int item, int state);
  virtual int tree_state(int id, int item);
  // The user's edit of an item's label, as the script's `treeedit` plays it:
  // TVN_BEGINLABELEDIT (a nonzero answer refuses the edit: false), then
  // TVN_ENDLABELEDIT with the text (null: cancelled); a nonzero answer makes
  // the text the label. The item is selected first, as a click would.
  bool tree_label_edit(int id, int item, const char* text);
  // A child dialog: template `name` made inside this dialog with its top-left
  // corner at (x, y) of the client area, hidden until show(0, true); it lives
  // as long as this dialog. Null when the template is missing. The script's
  // steps on a control this dialog lacks go to its shown child dialogs (and
  // tab pages). The default: none.
  virtual TmplDialog* child_make(const char* name, int x, int y, TmplProc proc, void* context, std::intptr_t param);
  // Tab pictures: the control's image list (how picture n is drawn, the same
  // form as a toolbar's), and a tab's picture (-1 none; -1 for an index out of
  // range). The defaults: no list, no pictures.
  using TabImageDraw = void (*)(int image, Surface2D& surface, int x, int y, bool disabled, void* context);
  virtual void tab_set_image_list(int id, TabImageDraw draw, void* context, int width, int height);
  virtual bool tab_has_image_list(int id);
  virtual void tab_set_image(int id, int index, int image);
  virtual int tab_image(int id, int index);

  // A toolbar control's buttons and layout (platform/ui/toolbar_ctl.h); null
  // when the id names none. Its clicks and notifications come to the procedure.
  virtual ToolbarCtl* toolbar(int id);
  // A picture strip's pictures, layout and selection; null when the id names
  // none. Its clicks come to the procedure as WM_COMMAND with the strip's id
  // and the code (TPN_*) in the high word, posted.
  virtual CTitledPicsWnd* pictures(int id);
  // The object behind an Object control (the dialog keeps its reference);
  // null for any other id. The default: none.
  virtual IUnknown* control_object(int id);
  // The answer script's `node` step: chooses the node of a tree control that
  // the texts name from its top level down, as a click would; false when
  // there is none. The default: no tree answers it (hosts whose trees hold
  // texts override it).
  virtual bool tree_choose_path(int id, const std::vector<std::string>& path) {
    (void)id, (void)path;
    return false;
  }

  // A menu bar over the client area: its menus (each item's submenu holds its
  // items; an item's command comes as WM_COMMAND with notification 0). Before
  // a menu opens the procedure gets WM_INITMENUPOPUP with the menu's index,
  // so it can grey items. Removing it gives its height back to the client.
  // The defaults: no menu bar.
  virtual void set_menu_bar(const std::vector<UiMenuItem>& menus) { (void)menus; }
  virtual void remove_menu_bar() {}
  virtual bool has_menu_bar() { return false; }
  virtual void menu_enable(int command, bool on) { (void)command, (void)on; }
  virtual bool menu_enabled(int command) {
    (void)command;
    return false;
  }

  // An edit control's own operations, as its context menu offers them: they
  // change the text as typing does (EN_CHANGE follows), Copy and SelectAll
  // excepted; false when the control refuses (read-only, nothing to undo, no
  // such edit). Undo takes back the last change.
  enum class EditOp { Undo, Cut, Copy, Paste, Clear, SelectAll };
  virtual bool edit_op(int id, EditOp op) {
    (void)id, (void)op;
    return false;
  }
  // The selection as character offsets (start <= end); both 0 for no edit.
  virtual void edit_selection(int id, int* start, int* end) {
    (void)id;
    *start = *end = 0;
  }
  // Selects from start to end (a negative end: the text's end); start == end puts the caret there.
  virtual void edit_select(int id, int start, int end) { (void)id, (void)start, (void)end; }
  virtual void edit_set_read_only(int id, bool on) { (void)id, (void)on; }
  // A top-level window of the window layer (platform/ui/window.h) put inside
  // the dialog's client area at its rectangle, a child of the dialog from now
  // on (a grid window among the controls). Destroy it before the dialog goes
  // (at WM_DESTROY). Hosts whose dialogs are no windows of a toolkit leave it
  // where it is: false then.
  virtual bool embed_window(WindowHandle window);
  // A control's tooltip (an empty text removes it), and the one it has. The
  // defaults keep none.
  virtual void set_tooltip(int id, const char* text) { (void)id, (void)text; }
  virtual std::string tooltip(int id) {
    (void)id;
    return {};
  }
  // A control made at run time; false when its id is taken or its class cannot be made.
  virtual bool add_control(const TmplControl& control) = 0;
  // The client area drawn again: WM_PAINT comes (at once headless).
  virtual void invalidate() = 0;
  virtual void set_timer(int timer_id, unsigned milliseconds) = 0;
  virtual void kill_timer(int timer_id) = 0;
  // A message queued to the procedure after the current one returns.
  virtual void post(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // A message straight to the procedure (to the control's hook first when it has one).
  virtual std::intptr_t send(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // Subclassing: the messages of control `id` itself (keys, focus, mouse) go
  // to the hook first; nonzero keeps them from the control, which then raises
  // no notification of them. Null removes it. A hook gets WM_DESTROY when its
  // dialog goes, before the dialog's procedure does.
  virtual void set_hook(int id, TmplProc hook, void* context) = 0;
  // A control's class, style and template data (its current rectangle and
  // text); false when the dialog has no such control.
  virtual bool control(int id, TmplControl& out) {
    (void)id, (void)out;
    return false;
  }
  // Ends the dialog with its code once the procedure returns (a modeless one is destroyed).
  virtual void end(int code) = 0;
};

// Finds a template's bytes by its name ("#<number>" for a numbered one): true
// and the .ui document, false when there is none. Set by the program from its
// language library; unset, every template is missing.
using TmplFinder = bool (*)(const char* name, std::string& ui_xml);
void tmpl_set_finder(TmplFinder finder);
// The finder installed now (null: none), for a library that puts its own
// templates in front of the program's for the time of its dialogs.
TmplFinder tmpl_get_finder();
bool tmpl_find(const char* name, std::string& ui_xml);

// Finds a picture of the same resources (a PNG), by its name and kind (2 a
// bitmap, 14 an icon, as the language libraries number them). A template's
// picture control names it by the dynamic property "resBitmap" or "resIcon".
using TmplPictureFinder = bool (*)(const char* name, int kind, std::string& png);
void tmpl_set_picture_finder(TmplPictureFinder finder);
bool tmpl_find_picture(const char* name, int kind, std::string& png);

enum : int { TMPL_MISSING = -1 };

class TmplHost {
 public:
  virtual ~TmplHost() = default;
  // Runs a template modally, inside a ModalScope (platform/ui/modal_hooks.h)
  // while it is up: the code given end(), or TMPL_MISSING when the template is
  // missing or unreadable. WM_INITDIALOG gets `param`.
  virtual int run_modal(WindowHandle owner, const char* name, TmplProc proc, void* context, std::intptr_t param) = 0;
  // Makes a modeless dialog and returns it shown (null when missing); it lives
  // until end() or destroy_modeless.
  virtual TmplDialog* create_modeless(WindowHandle owner, const char* name, TmplProc proc, void* context,
                                      std::intptr_t param) = 0;
  virtual void destroy_modeless(TmplDialog* dialog) = 0;
  // Modeless dialogs alive.
  virtual std::vector<TmplDialog*> modeless() = 0;
  // Under the answer script: the next dialog's steps played on a modeless
  // dialog of this host, then Enter, Esc and the close box until it ends or
  // `answered` says it has answered its command. False (nothing played) when
  // the user plays it (no script) or the dialog is not this host's.
  virtual bool play_modeless(TmplDialog* dialog, const std::function<bool()>& answered) {
    (void)dialog, (void)answered;
    return false;
  }
};

// The process-wide template host. Until one is installed the headless one serves.
TmplHost& tmpl_host();
// The headless host, as its unit (tmpl_headless.cpp) gives it.
extern TmplHost& (*const tmpl_headless_host)();
// Installs a host (not owned); null restores the headless one.
void tmpl_set_host(TmplHost* host);

}  // namespace plat
