/*
 * Edits the program's menus and panels on a working copy, so the originals stay as they are until
 * a save. menued_open copies the trees under a detached root and makes the window; the form's
 * procedure, the menu ids and the list and tree notifications then meet in menued_on_command,
 * which asks enabled() before it acts. Edits wait in the form's fields until commit_form writes
 * them to the selected item, so that must run before the selection moves. Changed panels carry a
 * flag, and a save replaces just those originals before it writes the menu file. There is one
 * editor at a time, owned by g_me_editor.
 */
#include "ui/menued/menued.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menufile.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/window_seams.h"
#include "platform/text/codepage.h"
#include "ui/files/filedlg.h"
#include "ui/menued/menued_layout.h"
#include "ui/menued/menued_window.h"

// Hooks for the parameter, picture and action dialogs. Each is tested before use, and a null one
// gives the kMeNotBuilt message.
MENUED_SEAMS menued_seams;

namespace {

constexpr const char* kMeKindClass = "MenuEditorMDI";
constexpr const char* kMeFormName = "MENUEDIT_UNMODAL";
// The state word given for an editor command that cannot be used now; 0 means it can.
constexpr std::uint16_t kMeDisabled = 512;
constexpr int kMeNotBuilt = 5367;
constexpr int kMeTitle = 6028;
// The order is shared: entry k is line k of the form's kind list, text 6041 + k and command 1507 +
// k. Moving an entry means moving all three.
constexpr std::uint16_t kMeKindFlags[4] = {PI_COMMAND, PI_SUBMENU, PI_SEPARATOR, PI_INCLUDE};

// Owns the open editor, null when there is none. The form holds a raw pointer to the same state as
// its context, so the state must outlive the form.
std::unique_ptr<MENUED_STATE> g_me_editor;
// The handlers found in the frame's hooks by menued_install, null when there were none. Whatever
// does not concern the editor is passed on to them.
int (*g_me_next_command)(plat::WindowHandle, std::uint32_t) = nullptr;
int (*g_me_next_query_close)(plat::WindowHandle) = nullptr;
int (*g_me_next_state)(int, std::int32_t, std::uint16_t*, std::intptr_t, std::intptr_t) = nullptr;

std::string text_of(int id) { return txt_load(id); }

int ask(const MENUED_STATE* s, const std::string& text, int caption, unsigned flags) {
  return plat::ui().message_box(s ? s->window : nullptr, text.c_str(), text_of(caption).c_str(), flags);
}

std::string store_text(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER] = "";
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

// The first kind bit found in table order decides. An item with no kind bit also gives 0, the
// command, so has_kind is needed to tell the two apart.
int kind_index(std::uint16_t flags) {
  for (int k = 0; k < 4; ++k)
    if (flags & kMeKindFlags[k]) return k;
  return 0;
}

bool has_kind(const PANEL_ITEM* p) { return p && (p->flags & PI_KIND_MASK) != 0; }

// A panel number of -1 stands for a window still to be made at the save; other numbers must lead
// to a live panel record. A menu without a window has 0.
bool has_window(const PANEL_ITEM* panel) {
  return panel && (panel->panel == -1 || panel_rec<PANEL>(panel->panel) != nullptr);
}

PanedNode node_of(const MENUED_STATE& s, std::int32_t item) {
  const auto n = s.view.nodes.find(item);
  return n == s.view.nodes.end() ? nullptr : n->second;
}

void flush(MENUED_STATE& s) { menued_view_flush(s.form); }

// While another child window is active this is false, and enabled() then refuses every editor
// command.
bool editor_is_active(const MENUED_STATE* s) {
  if (!s || !s->window) return false;
  return frame_host().active_child() == s->window;
}

// The editor whose window the frame closed on its own is forgotten (not
// while its window is still being made: the child's activation asks states).
void prune() {
  if (!g_me_editor || !g_me_editor->window) return;
  const std::vector<plat::WindowHandle> live = frame_host().children();
  if (std::find(live.begin(), live.end(), g_me_editor->window) == live.end()) menued_drop();
}

// --- the form ---

void enable_form(MENUED_STATE& s) {
  plat::TmplDialog* f = s.form;
  if (!f) return;
  const PANEL_ITEM* p = panel_item(s.item);
  // With nothing selected k is -1, so neither command nor submenu holds and the controls that
  // depend on them are disabled.
  const int k = p ? kind_index(p->flags) : -1;
  const bool tool = s.panel_has_window != 0;
  const bool command = k == 0, submenu = k == 1;
  f->enable(MENUED_KIND, p != nullptr);
  // A separator (kind 2) is the one kind without a caption.
  f->enable(MENUED_CAPTION, p && k != 2);
  // The two text lines belong to panels with a window. There a command has both and a submenu just
  // the first; in a plain menu both are disabled.
  f->enable(MENUED_LINE1, tool && (command || submenu));
  f->enable(MENUED_LINE2, tool && command);
  f->enable(MENUED_CHECK, command);
  f->enable(MENUED_ACTION_A, command);
  f->enable(MENUED_ACTION_B, tool && command);
  f->enable(MENUED_ACTION_B_CLEAR, tool && command);
  // Pictures are chosen by hand for submenus alone. A command gets its pictures along with its
  // action, in form_proc.
  for (int id : {MENUED_IMAGE1_CHOOSE, MENUED_IMAGE1_CLEAR, MENUED_IMAGE2_CHOOSE, MENUED_IMAGE2_CLEAR})
    f->enable(id, submenu);
}

std::string status_text(std::int32_t menu_id) {
  if (!menu_id) return {};
  char buf[PANEL_TEXT_BUFFER] = "";
  menucmd_status_text_by_id(0xFFFFFFFFu, 1, menu_id, buf, sizeof buf);
  return buf;
}

// Fills the fields from the stored item and then the controls from the fields. Whatever the fields
// held is replaced, so edits worth keeping must have gone through commit_form first.
void show_item(MENUED_STATE& s) {
  MENUED_FORM& f = s.fields;
  f = {};
  f.tool_panel = s.panel_has_window;
  if (const PANEL_ITEM* p = panel_item(s.item)) {
    f.kind = kind_index(p->flags);
    f.caption = store_text(p->label);
    const std::string command = store_text(p->tip);
    // The item's tip holds both lines with a break between them. "ab\r\ncd" has the return at 2,
    // so line one is "ab" and line two starts at 4; with a lone return, "ab\rcd", it starts at 3.
    // Without a break the whole text is line one.
    const std::size_t cr = command.find('\r');
    f.line1 = command.substr(0, cr);
    if (cr != std::string::npos) f.line2 = command.substr(cr + (cr + 1 < command.size() && command[cr + 1] == '\n' ? 2 : 1));
    // A submenu keeps its own menu id in the same command member, so only a command's value is
    // taken as an action.
    f.action_a = f.kind == 0 ? p->command : 0;
    f.action_b = p->command2;
    f.status_a = status_text(f.action_a);
    f.status_b = status_text(f.action_b);
    f.check = (p->flags & PI_OPTION_A) ? 1 : 0;
    f.image1 = p->image, f.image2 = p->image2;
  }
  if (plat::TmplDialog* d = s.form) {
    // Setting a control's text sends the same change notice as typing does. form_proc ignores
    // notices while this is set; otherwise showing an item would count as editing it.
    s.filling = true;
    d->set_text(MENUED_CAPTION, f.caption.c_str());
    d->set_text(MENUED_STATUS_A, f.status_a.c_str());
    d->set_text(MENUED_STATUS_B, f.status_b.c_str());
    d->set_text(MENUED_LINE1, f.line1.c_str());
    d->set_text(MENUED_LINE2, f.line2.c_str());
    d->list_select(MENUED_KIND, s.item ? f.kind : -1);
    d->set_check(MENUED_CHECK, f.check);
    d->invalidate();
    s.filling = false;
  }
  enable_form(s);
}

// What the form's edits hold, into the fields.
void read_form(MENUED_STATE& s) {
  // Without a form the fields stay as they are, and commit_form works from those.
  if (!s.form) return;
  s.fields.caption = s.form->text(MENUED_CAPTION);
  s.fields.line1 = s.form->text(MENUED_LINE1);
  s.fields.line2 = s.form->text(MENUED_LINE2);
  s.fields.check = s.form->check(MENUED_CHECK) == 1 ? 1 : 0;
}

// An empty text clears the stored handle instead of storing an empty string.
void set_store_text(std::int32_t* field, const std::string& text) {
  if (text.empty()) panel_text_clear(field);
  else panel_text_set(field, text.c_str());
}

// Writes the fields to the selected item, and only when item_dirty says there is something to
// write. Each value is compared with the stored one first, so a commit that alters nothing leaves
// the panel unmarked.
void commit_form(MENUED_STATE& s) {
  PANEL_ITEM* p = panel_item(s.item);
  if (!p || !s.fields.item_dirty) return;
  read_form(s);
  MENUED_FORM& f = s.fields;
  f.item_dirty = 0;
  bool changed = false;
  if (f.caption != store_text(p->label)) set_store_text(&p->label, f.caption), changed = true;
  if (p->flags & PI_SUBMENU) {
    // A submenu needs a menu id in the user range. One with a lower number is given a new id here;
    // when none can be had (0) it keeps what it has.
    if (p->command < MENUFILE_USER_ID_FIRST) {
      if (const std::int32_t id = menufile_take_user_id()) p->command = id, changed = true;
    }
  } else if ((p->flags & PI_COMMAND) && p->command != f.action_a) {
    p->command = f.action_a, changed = true;
  }
  if (p->command2 != f.action_b) p->command2 = f.action_b, changed = true;
  // The reverse of the split in show_item: "ab" and "cd" become "ab\r\ncd", while a single filled
  // line is stored without a break.
  std::string command = f.line1;
  if (!f.line1.empty() && !f.line2.empty()) command += "\r\n";
  command += f.line2;
  if (command != store_text(p->tip)) set_store_text(&p->tip, command), changed = true;
  if (p->image != f.image1 || p->image2 != f.image2) {
    p->image = f.image1, p->image2 = f.image2;
    changed = true;
  }
  // The old flags are kept for the comparison below, because the picture bit is set or cleared by
  // kind and may change even if the check box did not.
  const std::uint16_t before = p->flags;
  if (p->flags & PI_SUBMENU) p->flags |= PI_OWN_IMAGES;
  else p->flags &= static_cast<std::uint16_t>(~PI_OWN_IMAGES);
  if (f.check) p->flags |= PI_OPTION_A;
  else p->flags &= static_cast<std::uint16_t>(~PI_OPTION_A);
  changed = changed || p->flags != before;
  if (!changed) return;
  // This also flags the panel as changed; apply_panel passes over a panel without that flag.
  menued_set_modified(&s, 1);
  paned_tree_update(s.view, s.item);
  flush(s);
}

// The shown panel's tree made again, the item selected and its parents opened.
void reshow(MENUED_STATE& s, std::int32_t select) {
  paned_show_panel(s.view, s.panel);
  std::vector<std::int32_t> up;
  // Parents are gathered from the inside out, stopping at the panel itself, and opened in reverse,
  // so each is opened after the one that contains it.
  for (const PANEL_ITEM* p = panel_item(select); p && p->parent && p->parent != s.panel; p = panel_item(p->parent))
    up.push_back(p->parent);
  for (auto it = up.rbegin(); it != up.rend(); ++it)
    if (PanedNode n = node_of(s, *it); n && paned_view_seams.tree_expand) paned_view_seams.tree_expand(s.view.tree, n);
  if (PanedNode n = node_of(s, select); n && paned_view_seams.tree_select) paned_view_seams.tree_select(s.view.tree, n);
  // An item that no longer exists leaves nothing selected.
  s.item = panel_item(select) ? select : 0;
  show_item(s);
  flush(s);
}

void changed(MENUED_STATE& s, std::int32_t select) {
  menued_set_modified(&s, 1);
  reshow(s, select);
}

BARR* records() { return &panel_store->records; }

// --- commands ---

std::int32_t new_command_item(MENUED_STATE& s, bool at_end) {
  std::int32_t made = 0;
  PANEL_ITEM* item = nullptr;
  // With an item selected the new one joins its list, and at_end (command 1500) is handed on to
  // the insertion. With none selected the new item becomes a child of the panel and gets its
  // command kind here.
  if (panel_item(s.item)) {
    item = panel_item_insert_after(s.item, at_end ? 1 : 0, &made);
  } else {
    item = panel_item_add_child(s.panel, &made);
    if (item) item->flags = PI_COMMAND;
  }
  if (!item) return 0;
  panel_text_set(&item->label, text_of(6057).c_str());
  return made;
}

// Asks first, with No as the default button, then selects a neighbour of the deleted item.
void delete_item(MENUED_STATE& s) {
  const PANEL_ITEM* p = panel_item(s.item);
  if (!p) return;
  if (ask(&s, text_of(6058), 6049, plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONQUESTION) != plat::IDYES) return;
  // Worked out before the deletion, while the links can still be read. In A, B, C deleting A
  // selects B and deleting C selects B; a submenu's only child gives way to the submenu, and a
  // panel's only item to no selection.
  const std::int32_t next = p->next ? p->next : p->prev ? p->prev : (p->parent != s.panel ? p->parent : 0);
  const std::int32_t gone = s.item;
  // With no item and no dirty mark, a commit on the way cannot write the form's old contents to
  // the deleted item.
  s.item = 0;
  s.fields.item_dirty = 0;
  panel_item_delete(gone);
  changed(s, next);
}

// Relinks the item among its siblings, out of its submenu or into the one before it. It relies on
// enabled() having checked that the neighbour or parent exists, since those are used below without
// a test.
void move_item(MENUED_STATE& s, std::int32_t id) {
  PANEL_ITEM* p = panel_item(s.item);
  if (!p) return;
  const std::int32_t item = s.item;
  BLIST_HEAD* siblings = panel_children(p->parent);
  // Copied before blist_unlink, which takes the item out of the chain these links describe.
  const std::int32_t prev = p->prev, next = p->next, parent = p->parent;
  switch (id) {
    // Up: in A, B, C moving C takes it out and puts it back before B, giving A, C, B.
    case 1503:
      blist_unlink(records(), siblings, item);
      blist_insert_before(records(), siblings, prev, item);
      break;
    // Down: in A, B, C, D moving B looks past C and inserts before D, giving A, C, B, D. If C were
    // the last, B would be appended.
    case 1504: {
      const std::int32_t after = panel_item(next)->next;
      blist_unlink(records(), siblings, item);
      if (after) blist_insert_before(records(), siblings, after, item);
      else blist_append(records(), siblings, item);
      break;
    }
    // Out of the submenu: the item lands directly after its former parent, in the list that holds
    // that parent.
    case 1505: {
      const PANEL_ITEM* up = panel_item(parent);
      BLIST_HEAD* outer = panel_children(up->parent);
      const std::int32_t after = up->next, grand = up->parent;
      blist_unlink(records(), siblings, item);
      if (after) blist_insert_before(records(), outer, after, item);
      else blist_append(records(), outer, item);
      // The list calls are given only list heads and items, so the parent has to be written
      // separately, here and in the next case.
      panel_item(item)->parent = grand;
      break;
    }
    // Into the submenu just before it, as its last child; enabled() admits this only when the
    // previous sibling is a submenu.
    case 1506:
      blist_unlink(records(), siblings, item);
      blist_append(records(), &panel_item(prev)->children, item);
      panel_item(item)->parent = prev;
      break;
    default: return;
  }
  changed(s, item);
}

// The commit comes first, so that pending edits are stored under the old kind before its values
// are cleared.
void change_kind(MENUED_STATE& s, int k) {
  commit_form(s);
  PANEL_ITEM* p = panel_item(s.item);
  // An item without any kind bit also counts as kind 0, so it is let through to receive the bit.
  if (!p || (kind_index(p->flags) == k && has_kind(p))) return;
  const std::int32_t item = s.item;
  // Only a submenu can hold children, so changing its kind deletes them, after a question whose
  // default answer is No.
  if ((p->flags & PI_SUBMENU) && p->children.count) {
    if (ask(&s, text_of(6050), 6049, plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONWARNING) != plat::IDYES) {
      show_item(s);  // the kind list shows the item's kind again
      return;
    }
    panel_item_delete_children(item);
  }
  // Looked up again, since deleting the children has changed the store in between.
  p = panel_item(item);
  p->flags = static_cast<std::uint16_t>((p->flags & ~PI_KIND_MASK) | kMeKindFlags[k]);
  // Actions belong to commands: an old action must not stay on as a submenu's menu id. Separators
  // and includes lose their pictures as well.
  if (k != 0) p->command = p->command2 = 0;
  if (k >= 2) p->image = p->image2 = -1;
  // A new submenu starts with one command, so it has something to open and to insert after.
  if (k == 1 && !p->children.count) {
    std::int32_t child = 0;
    if (PANEL_ITEM* c = panel_item_add_child(item, &child)) {
      c->flags = PI_COMMAND;
      panel_text_set(&c->label, text_of(6057).c_str());
    }
  }
  menued_set_modified(&s, 1);
  reshow(s, item);
  // reshow opens the item's parents but not the item, so the new submenu is opened here to show
  // its child.
  if (k == 1) {
    if (PanedNode n = node_of(s, item); n && paned_view_seams.tree_expand) paned_view_seams.tree_expand(s.view.tree, n);
    flush(s);
  }
}

// The panel parameters asked until the name is free among the editor's
// panels (other than `self`); false when cancelled or left empty.
bool ask_params(MENUED_STATE& s, std::string& name, std::string& caption, std::int32_t self) {
  if (!menued_seams.panel_params) {
    msg_show(kMeNotBuilt, "", 1);
    return false;
  }
  for (;;) {
    if (menued_seams.panel_params(s.window, name, caption) != 1 || name.empty()) return false;
    // A match with `self` is the panel being renamed and may keep its name. new_panel passes 0, so
    // for it every match is a name already taken.
    const std::int32_t taken = panel_find_child_by_text(name.c_str(), s.root);
    if (!taken || taken == self) return true;
    ask(&s, text_of(6051), 6049, plat::MB_OK | plat::MB_ICONERROR);
  }
}

void list_again(MENUED_STATE& s) {
  if (paned_view_seams.list_clear) paned_view_seams.list_clear(s.view.list);
  s.view.rows.clear();
  const PANEL_ITEM* root = panel_item(s.root);
  // Panels marked deleted remain under the root until a save, so they are left out of the list
  // here.
  for (std::int32_t c = root ? root->children.first : 0; c;) {
    const PANEL_ITEM* p = panel_item(c);
    if (!(p->flags & MENUED_DELETED)) paned_list_add(s.view, c);
    c = p->next;
  }
  paned_list_reindex(s.view);
}

void take_panel(MENUED_STATE& s, std::int32_t panel) {
  // Must come before s.panel changes: the commit marks the panel in s.panel as changed, and that
  // has to be the one being left.
  commit_form(s);
  s.panel = panel;
  s.item = 0;
  s.panel_has_window = has_window(panel_item(panel)) ? 1 : 0;
  paned_show_panel(s.view, panel);
  show_item(s);
  flush(s);
}

// Adds a panel to the working copy alone; the program sees it after a save.
void new_panel(MENUED_STATE& s, bool tool) {
  std::string name, caption;
  if (!ask_params(s, name, caption, 0)) return;
  const std::int32_t made = panel_item_add_root(name.c_str(), caption.c_str(), s.root);
  PANEL_ITEM* p = panel_item(made);
  if (!p) return;
  // A menu keeps the mark of the menus the editor copies, so it is offered again.
  p->flags |= MENUED_USER | MENUED_CHANGED | (tool ? 0 : MENUED_OPTIONAL);
  // -1 asks apply_panel to make a window at the save; 0 is a menu without one.
  p->panel = tool ? -1 : 0;
  p->image = p->image2 = -1;
  // No original stands behind this copy, so the save adds it and has nothing to replace.
  s.sources[made] = 0;
  s.modified = 1;
  paned_list_add(s.view, made);
  flush(s);
  paned_list_select(s.view, made);
  take_panel(s, made);
  // Repeated after take_panel, when s.panel is the new panel, to bring its list row and the title
  // up to date.
  menued_set_modified(&s, 1);
  flush(s);
}

// Only marks the panel. The original goes at the save, so closing without saving keeps it.
void delete_panel(MENUED_STATE& s) {
  PANEL_ITEM* p = panel_item(s.panel);
  if (!p) return;
  const std::string question = text_of(has_window(p) ? 6054 : 6052) + "\n" + store_text(p->name);
  if (ask(&s, question, 6049, plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONQUESTION) != plat::IDYES) return;
  p->flags |= MENUED_DELETED;
  s.fields.item_dirty = 0;
  // The panel is let go before menued_set_modified, which then has no panel to mark and just
  // renews the title.
  s.panel = 0, s.item = 0, s.panel_has_window = 0;
  s.modified = 1;
  list_again(s);
  paned_show_panel(s.view, 0);
  show_item(s);
  menued_set_modified(&s, 1);
  flush(s);
}

void rename_panel(MENUED_STATE& s) {
  PANEL_ITEM* p = panel_item(s.panel);
  if (!p) return;
  std::string name = store_text(p->name), caption = store_text(p->label);
  if (!ask_params(s, name, caption, s.panel)) return;
  // Looked up again because the parameter dialog ran in between.
  p = panel_item(s.panel);
  panel_text_set(&p->name, name.c_str());
  set_store_text(&p->label, caption);
  menued_set_modified(&s, 1);
  paned_show_panel(s.view, s.panel);
  show_item(s);
  flush(s);
}

// The one test of whether a command may run, used both for the state shown in menus and by
// menued_on_command. The handlers lean on it for their preconditions, so loosening a case here
// means adding checks there.
bool enabled(const MENUED_STATE* s, std::int32_t id) {
  if (!editor_is_active(s)) return false;
  const PANEL_ITEM* item = panel_item(s->item);
  const PANEL_ITEM* panel = panel_item(s->panel);
  switch (id) {
    case 1500:
    case 1502: return panel != nullptr;
    case 1501:
    case 1507:
    case 1508:
    case 1509:
    case 1510: return item != nullptr;
    case 1503: return item && item->prev;
    case 1504: return item && item->next;
    // Moving out needs a parent other than the panel itself: an item directly in the panel has no
    // outer list to go to.
    case 1505: return item && item->parent != s->panel && has_kind(panel_item(item->parent));
    case 1506: {
      const PANEL_ITEM* prev = item ? panel_item(item->prev) : nullptr;
      return prev && (prev->flags & PI_SUBMENU);
    }
    case 1513:
    // Only panels carrying MENUED_USER may be deleted or renamed.
    case 1514: return panel && (panel->flags & MENUED_USER);
    case 1515:
    case 1516: return false;
    case 1520: return paned_view_seams.list_selection_mark && paned_view_seams.list_selection_mark(s->view.list) >= 0;
    // What remains is 1511, 1512, 1517, 1518, 1519 and 1521, available whenever the editor is
    // active.
    default: return id >= 1500 && id <= 1521;
  }
}

// --- the working copy ---

std::int32_t build_copy(MENUED_STATE& s) {
  // Copies the program's panels under a new root in the detached list, apart from the list being
  // walked. The first pass takes the named optional ones, the second the other named ones with a
  // live panel record, so no panel is copied twice. A failure gives up the whole copy and returns
  // 0.
  std::int32_t root = 0;
  auto* r = static_cast<PANEL_ITEM*>(panel_item_add(panel_list(PANEL_LIST_DETACHED), 0, &root));
  if (!r) return 0;
  r->flags = MENUED_ROOT;
  r->image = r->image2 = -1;
  bool ok = panel_text_set(&r->name, text_of(6036).c_str()) != 0;
  for (int pass = 0; ok && pass < 2; ++pass) {
    for (std::int32_t i = panel_list(PANEL_LIST_TOP)->first; ok && i;) {
      const PANEL_ITEM* top = panel_item(i);
      const std::int32_t next = top->next;
      const bool named = (top->flags & MENUED_NAMED) != 0;
      const bool take = pass == 0 ? named && (top->flags & MENUED_OPTIONAL)
                                  : named && !(top->flags & MENUED_OPTIONAL) && panel_rec<PANEL>(top->panel);
      if (take) {
        const std::int32_t copy = panel_item_copy_tree(i, root);
        ok = copy != 0;
        // The map from copy to original is what the save uses to find the panel to replace.
        if (ok) panel_item(copy)->source = 0, s.sources[copy] = i;
      }
      i = next;
    }
  }
  if (!ok) {
    panel_item_move_to_free(root);
    return 0;
  }
  return root;
}

// Keeps the title's " *" in step with the modified state: "Menus" becomes "Menus *" once, and a
// title already marked is not marked again.
void set_title(MENUED_STATE& s) {
  if (!s.window) return;
  std::string title = frame_host().child_title(s.window);
  if (title.empty()) title = text_of(kMeTitle);
  const bool marked = title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0;
  if (s.modified && !marked) title += " *";
  if (!s.modified && marked) title.resize(title.size() - 2);
  frame_host().set_child_title(s.window, title.c_str());
}

// One panel of the working copy into the panel list; false on failure.
bool apply_panel(MENUED_STATE& s, std::int32_t copy, bool* rebuild) {
  PANEL_ITEM* p = panel_item(copy);
  const std::int32_t source = s.sources[copy];
  PANEL_ITEM* src = panel_item(source);
  // A deleted panel takes its original along: by panel_destroy when that has a window, by deleting
  // the item when not. A panel made and deleted between two saves has no original, so only the
  // copy goes.
  if (p->flags & MENUED_DELETED) {
    if (src && panel_rec<PANEL>(src->panel)) {
      if (!panel_destroy(src->panel)) return false;
      *rebuild = true;
    } else if (src && !panel_item_delete(source)) {
      return false;
    }
    s.sources.erase(copy);
    return panel_item_delete(copy) != 0;
  }
  // An unchanged panel keeps its original, with its window and its place.
  if (!(p->flags & MENUED_CHANGED)) return true;
  // The old panel leaves its place to the copy; a window it had stays for the new one.
  std::int32_t window_panel = p->panel;
  std::int32_t place = 0;
  if (src) {
    // The original's successor is noted before the deletion to mark the spot. In A, B, C replacing
    // B notes C, and the new tree is inserted before it.
    place = src->next;
    if (panel_rec<PANEL>(src->panel)) window_panel = src->panel;
    // Window and item are parted in both directions first, so that deleting the item leaves the
    // window for the new tree.
    if (PANEL* w = panel_rec<PANEL>(src->panel)) w->root = 0;
    src->panel = 0;
    if (!panel_item_delete(source)) return false;
  }
  // Done before the copy is taken, so that the new tree carries the saved mark and not the changed
  // one.
  p->flags = static_cast<std::uint16_t>((p->flags & ~MENUED_CHANGED) | MENUED_SAVED);
  // The program gets a second copy; the editor keeps its own, and work can go on after the save.
  const std::int32_t made = panel_item_copy_tree(copy, 0);
  if (!made) return false;
  PANEL_ITEM* fresh = panel_item(made);
  fresh->source = 0;
  fresh->panel = 0;
  if (place && panel_item(place)) {
    BLIST_HEAD* tops = panel_list(PANEL_LIST_TOP);
    blist_unlink(records(), tops, made);
    blist_insert_before(records(), tops, place, made);
  }
  // From now on the new tree is the original, which the next save replaces in turn.
  s.sources[copy] = made;
  if (window_panel == -1) {
    const std::int32_t panel = panel_add_for_item(made);
    if (!panel) return false;
    // The copy now names the real panel in place of -1.
    p->panel = panel;
    panel_set_menu(panel, made);
    panel_show_at(panel, 0);
  } else if (panel_rec<PANEL>(window_panel)) {
    p->panel = window_panel;
    // An empty panel makes no menu: it keeps its items all the same.
    if (!panel_set_menu(window_panel, made)) panel_rec<PANEL>(window_panel)->root = made, fresh->panel = window_panel;
  }
  *rebuild = *rebuild || window_panel != 0;
  return true;
}

bool apply_copy(MENUED_STATE& s) {
  bool rebuild = false;
  const PANEL_ITEM* root = panel_item(s.root);
  for (std::int32_t c = root ? root->children.first : 0; c;) {
    const PANEL_ITEM* p = panel_item(c);
    // Read first, because apply_panel deletes the copy of a panel marked deleted.
    const std::int32_t next = p->next;
    if (!(p->flags & MENUED_NAMED) || store_text(p->name).empty()) return false;
    if (!apply_panel(s, c, &rebuild)) return false;
    c = next;
  }
  // Menus are reloaded once, after all panels are in. The panels are rebuilt only if one with a
  // window was touched.
  kinds_reload_menus();
  if (rebuild) panels_rebuild_all();
  return true;
}

void save_failed(MENUED_STATE& s) { ask(&s, text_of(6064), 6063, plat::MB_OK | plat::MB_ICONERROR); }

// The form's controls that move with its width.
constexpr int kFormControls[] = {MENUED_TREE_CAPTION, MENUED_TREE,           MENUED_LIST_CAPTION,  MENUED_LIST,
                                 MENUED_KIND,         MENUED_CHECK,          MENUED_CAPTION,       MENUED_STATUS_A,
                                 MENUED_ACTION_A,     MENUED_STATUS_B,       MENUED_ACTION_B,      MENUED_ACTION_B_CLEAR,
                                 MENUED_LINE1,        MENUED_LINE2,          MENUED_IMAGE1,        MENUED_IMAGE1_CHOOSE,
                                 MENUED_IMAGE1_CLEAR, MENUED_IMAGE2,         MENUED_IMAGE2_CHOOSE, MENUED_IMAGE2_CLEAR};

}  // namespace

// The first call with a width only records the controls' places and that width. Later calls work
// from these, not from where the controls stand, so repeated resizing does not add up rounding.
// Opened at 600 and resized to 700 and then 650, the last step still goes from 600 to 650.
void menued_form_size(MENUED_STATE& s, plat::TmplDialog& d, int width) {
  if (width <= 0) return;
  if (s.form_places.empty()) {
    for (int id : kFormControls)
      if (d.has_item(id)) s.form_places.emplace_back(id, d.rect(id));
    s.form_width = width;
    return;
  }
  for (const auto& [id, rect] : s.form_places)
    d.move(id, menued_form_place(rect, s.form_width, width, id == MENUED_IMAGE1 || id == MENUED_IMAGE2));
  d.invalidate();
}

void menued_form_paint_images(const MENUED_STATE& s, plat::TmplDialog& d, plat::Surface2D& surface) {
  if (!s.item) return;
  const std::int16_t images[2] = {s.fields.image1, s.fields.image2};
  const int controls[2] = {MENUED_IMAGE1, MENUED_IMAGE2};
  for (int k = 0; k < 2; ++k) {
    // -1 is no picture, and a number past the end of the image list is skipped too.
    if (images[k] < 0 || images[k] >= image_list_count()) continue;
    const plat::UiRect r = d.rect(controls[k]);
    // Centres the picture: in a control from 100 to 140, one 16 wide would start at (100 + 140 -
    // 16) / 2 = 112.
    const int x = (r.left + r.right - IMAGE_WIDTH) / 2, y = (r.top + r.bottom - IMAGE_HEIGHT) / 2;
    image_list_draw(images[k], surface, x, y, false, nullptr);
  }
}

namespace {

// --- the form's procedure and the window ---

std::intptr_t form_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                        void* context) {
  // The state that make_client handed over when it created the form.
  auto* s = static_cast<MENUED_STATE*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      for (int k = 0; k < 4; ++k) d.list_add(MENUED_KIND, text_of(6041 + k).c_str());
      d.edit_set_read_only(MENUED_STATUS_A, true);
      d.edit_set_read_only(MENUED_STATUS_B, true);
      d.set_text(MENUED_LIST_CAPTION, text_of(6030).c_str());
      return 0;
    case plat::WM_COMMAND: {
      if (!s || s->filling) return 0;
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      PANEL_ITEM* p = panel_item(s->item);
      switch (id) {
        case MENUED_CAPTION:
          if (code != plat::EN_CHANGE || !p) return 0;
          s->fields.item_dirty = 1;
          s->fields.caption = d.text(MENUED_CAPTION);
          // The caption goes into the item with each change, so the tree follows the typing; the
          // other edits wait for commit_form.
          set_store_text(&p->label, s->fields.caption);
          paned_tree_update(s->view, s->item);
          flush(*s);
          return 1;
        case MENUED_LINE1:
        case MENUED_LINE2:
          if (code == plat::EN_CHANGE) s->fields.item_dirty = 1;
          return 1;
        case MENUED_KIND:
          if (code == plat::CBN_SELCHANGE) {
            const int k = d.list_selection(MENUED_KIND);
            if (k >= 0 && k < 4) menued_on_command(s, 1507 + k);
          }
          return 1;
        case MENUED_CHECK:
          if (!p) return 1;
          // The stored flag is turned over and the box then set from it, so the two cannot drift
          // apart.
          p->flags ^= PI_OPTION_A;
          s->fields.check = (p->flags & PI_OPTION_A) ? 1 : 0;
          d.set_check(MENUED_CHECK, s->fields.check);
          menued_set_modified(s, 1);
          paned_tree_update(s->view, s->item);
          flush(*s);
          return 1;
        case MENUED_IMAGE1_CHOOSE:
        case MENUED_IMAGE1_CLEAR:
        case MENUED_IMAGE2_CHOOSE:
        case MENUED_IMAGE2_CLEAR: {
          if (!p) return 1;
          // The clear buttons skip the dialog and store this -1.
          int image = -1;
          if (id == MENUED_IMAGE1_CHOOSE || id == MENUED_IMAGE2_CHOOSE) {
            if (!menued_seams.choose_image) {
              msg_show(kMeNotBuilt, "", 1);
              return 1;
            }
            if (menued_seams.choose_image(d.handle(), &image) != 1) return 1;
          }
          // Relies on the control ids: both buttons of the first picture must be numbered below
          // those of the second.
          const bool first = id <= MENUED_IMAGE1_CLEAR;
          (first ? s->fields.image1 : s->fields.image2) = static_cast<std::int16_t>(image);
          (first ? p->image : p->image2) = static_cast<std::int16_t>(image);
          if (p->flags & PI_SUBMENU) p->flags |= PI_OWN_IMAGES;
          paned_tree_update(s->view, s->item);
          menued_set_modified(s, 1);
          flush(*s);
          d.invalidate();
          return 1;
        }
        case MENUED_ACTION_A:
        case MENUED_ACTION_B: {
          if (!p) return 1;
          std::int32_t chosen = 0;
          if (!menued_seams.choose_action) {
            msg_show(kMeNotBuilt, "", 1);
            return 1;
          }
          if (menued_seams.choose_action(d.handle(), &chosen) != 1) return 1;
          // The second action stays in the fields until commit_form; choosing the first also
          // changes the item's pictures and caption at once.
          s->fields.item_dirty = 1;
          if (id == MENUED_ACTION_B) {
            s->fields.action_b = chosen;
            s->fields.status_b = status_text(chosen);
            d.set_text(MENUED_STATUS_B, s->fields.status_b.c_str());
            return 1;
          }
          s->fields.action_a = chosen;
          s->fields.status_a = status_text(chosen);
          // Without the hook the command ends up with no pictures.
          std::int16_t i1 = -1, i2 = -1;
          if (frame_seams.menucmd.item_images) frame_seams.menucmd.item_images(chosen, &i1, &i2);
          s->fields.image1 = p->image = i1;
          s->fields.image2 = p->image2 = i2;
          // The action's status text becomes the caption. The change notice is held off here, and
          // the steps it would have taken follow by hand.
          s->filling = true;
          d.set_text(MENUED_STATUS_A, s->fields.status_a.c_str());
          d.set_text(MENUED_CAPTION, s->fields.status_a.c_str());
          s->filling = false;
          s->fields.caption = s->fields.status_a;
          set_store_text(&p->label, s->fields.caption);
          paned_tree_update(s->view, s->item);
          flush(*s);
          d.invalidate();
          return 1;
        }
        case MENUED_ACTION_B_CLEAR:
          s->fields.action_b = 0;
          s->fields.status_b.clear();
          s->fields.item_dirty = 1;
          d.set_text(MENUED_STATUS_B, "");
          return 1;
        default: return 0;
      }
    }
    case plat::WM_SIZE:
      if (s) menued_form_size(*s, d, static_cast<int>(lparam & 0xFFFF));
      return 0;
    case plat::WM_PAINT:
      if (s && lparam) menued_form_paint_images(*s, d, *reinterpret_cast<plat::Surface2D*>(lparam));
      return 0;
    case plat::WM_NOTIFY: {
      if (!s || s->filling || !lparam) return 0;
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->id == MENUED_TREE && hdr->code == plat::TVN_SELCHANGED) {
        // The new selection is recorded from the notice first, as command 1521 asks
        // paned_tree_selected for it.
        menued_view_caret_from(reinterpret_cast<const plat::TreeViewNotify*>(lparam)->new_data);
        menued_on_command(s, 1521);
        return 1;
      }
      if (hdr->id == MENUED_LIST && hdr->code == plat::LVN_ITEMCHANGED) {
        const auto* n = reinterpret_cast<const plat::ListViewNotify*>(lparam);
        // The notice also comes for other state changes; only a row going from unselected to
        // selected counts.
        if ((n->new_state & plat::LVIS_SELECTED) && !(n->old_state & plat::LVIS_SELECTED)) menued_on_command(s, 1520);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

// Called while the frame makes the child window, with the state from menued_open as param.
// Returning false leaves the clearing up to menued_open.
bool make_client(plat::WindowHandle child, std::intptr_t param) {
  auto* s = reinterpret_cast<MENUED_STATE*>(param);
  if (!s) return false;
  s->window = child;
  s->form = plat::tmpl_host().create_modeless(child, kMeFormName, &form_proc, s, 0);
  if (!s->form) return false;
  s->view.root = s->root;
  // The panel list, the tree and the caption are all controls of the one form.
  s->view.list = s->view.tree = s->view.caption = s->form;
  menued_view_flush(nullptr);
  paned_list_fill(s->view);
  paned_show_panel(s->view, 0);
  show_item(*s);
  flush(*s);
  frame_host().set_child_title(child, text_of(kMeTitle).c_str());
  return true;
}

// Commands for other windows go to the handler that held the hook before, or give 0 if there was
// none.
int editor_command(plat::WindowHandle child, std::uint32_t id) {
  prune();
  if (!g_me_editor || child != g_me_editor->window) return g_me_next_command ? g_me_next_command(child, id) : 0;
  return menued_on_command(g_me_editor.get(), static_cast<std::int32_t>(id));
}

// The window's close box asks as the close item does; the window then goes
// with the frame's close and the editor is forgotten at the next look.
int editor_query_close(plat::WindowHandle child) {
  if (!g_me_editor || child != g_me_editor->window)
    return g_me_next_query_close ? g_me_next_query_close(child) : 1;
  return menued_confirm_discard(g_me_editor.get());
}

int editor_state(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b) {
  if (menued_state_hook(query, id, state)) return 1;
  return g_me_next_state ? g_me_next_state(query, id, state, a, b) : 0;
}

}  // namespace

// The pointer holds until the editor is dropped, which a later call may do if the window has gone,
// so it should not be kept.
MENUED_STATE* menued_current() {
  prune();
  return g_me_editor.get();
}

void menued_open() {
  prune();
  if (g_me_editor) {
    const std::vector<plat::WindowHandle> children = frame_host().children();
    const auto at = std::find(children.begin(), children.end(), g_me_editor->window);
    // An editor already open is brought up by its place among the children: place 3 sends command
    // 1003. Place 0 and places from 10 on send nothing.
    if (at != children.end() && at != children.begin() && at - children.begin() < 10)
      frame_host().default_command(1000 + static_cast<std::uintptr_t>(at - children.begin()), 0);
    return;
  }
  auto s = std::make_unique<MENUED_STATE>();
  s->root = panel_store ? build_copy(*s) : 0;
  if (s->root) {
    // The global is set before the window is made, because commands and state queries arriving
    // meanwhile look there.
    g_me_editor = std::move(s);
    if (menued_open_window(reinterpret_cast<std::intptr_t>(g_me_editor.get()))) {
      // Its menu ids take part once its kind is current; a host that does not
      // activate a new child by itself (the headless one) leaves that to us.
      const plat::WindowHandle child = g_me_editor->window;
      const std::int32_t kind = kind_of_window(child);
      if (kind && kind != frame_state.kind_active) kind_activate(child, nullptr, child);
      return;
    }
    // The window failed: ownership comes back, and the form and the working copy are released
    // before the error message.
    s = std::move(g_me_editor);
    if (s->form) plat::tmpl_host().destroy_modeless(s->form);
    panel_item_move_to_free(s->root);
    menued_view_flush(nullptr);
  }
  plat::ui().message_box(nullptr, text_of(6066).c_str(), text_of(6063).c_str(), plat::MB_OK | plat::MB_ICONERROR);
}

// Returns 0 for a command that is unknown or not available now, and 1 once it was taken up, even
// if the user then cancelled it. Handlers that move the selection commit the form first.
int menued_on_command(MENUED_STATE* s, std::int32_t id) {
  if (!s || !enabled(s, id)) return 0;
  switch (id) {
    case 1500:
    case 1502: {
      commit_form(*s);
      const std::int32_t made = new_command_item(*s, id == 1500);
      if (made) changed(*s, made);
      return 1;
    }
    case 1501: commit_form(*s), delete_item(*s); return 1;
    case 1503:
    case 1504:
    case 1505:
    case 1506: commit_form(*s), move_item(*s, id); return 1;
    case 1507:
    case 1508:
    case 1509:
    case 1510: change_kind(*s, id - 1507); return 1;
    case 1511:
    case 1512: commit_form(*s), new_panel(*s, id == 1511); return 1;
    case 1513: commit_form(*s), delete_panel(*s); return 1;
    case 1514: commit_form(*s), rename_panel(*s); return 1;
    case 1517:
    case 1518: menued_save(s, id == 1518); return 1;
    // A close that goes through frees the state, so s must not be used after it.
    case 1519: menued_close(s); return 1;
    case 1520: menued_select_panel(s); return 1;
    case 1521: menued_select_item(s, paned_tree_selected(s->view)); return 1;
    default: return 0;
  }
}

void menued_select_item(MENUED_STATE* s, std::int32_t item) {
  // Notices raised while the tree is being rebuilt are not the user's choice, and picking the same
  // item again must not reload the form over pending edits.
  if (!s || paned_tree_rebuilding || item == s->item) return;
  commit_form(*s);
  s->item = panel_item(item) ? item : 0;
  show_item(*s);
}

void menued_select_panel(MENUED_STATE* s) {
  if (!s) return;
  const std::int32_t panel = paned_list_selected(s->view);
  if (panel && panel != s->panel) take_panel(*s, panel);
}

// Switching on also marks the shown panel for the next save. Switching off touches only the state
// and the title; the panels' marks are cleared by apply_panel.
void menued_set_modified(MENUED_STATE* s, int on) {
  if (!s) return;
  s->modified = on ? 1 : 0;
  if (on) {
    if (PANEL_ITEM* p = panel_item(s->panel)) {
      p->flags |= MENUED_CHANGED;
      paned_list_update(s->view, s->panel);
      flush(*s);
    }
  }
  set_title(*s);
}

// Applies the working copy to the program's panels, shows the list and tree afresh with no item
// selected, and then writes the menu file. Returns 1 only when the file was written.
int menued_save(MENUED_STATE* s, int save_as) {
  if (!s) return 0;
  commit_form(*s);
  if (!apply_copy(*s)) {
    save_failed(*s);
    list_again(*s);
    flush(*s);
    return 0;
  }
  if (s->panel && !panel_item(s->panel)) s->panel = 0, s->item = 0;
  list_again(*s);
  paned_show_panel(s->view, s->panel);
  s->item = 0;
  show_item(*s);
  flush(*s);
  menued_set_modified(s, 0);
  std::string path;
  menufile_path(0, &path);
  if (save_as) {
    char chosen[PATH_BUFFER_SIZE] = "";
    // The path is kept in UTF-8 while the dialog works in Windows-1251, hence the conversion there
    // and back.
    std::snprintf(chosen, sizeof chosen, "%s", plat::utf8_to_cp1251(path).c_str());
    if (!file_dialog_filtered(text_of(6061).c_str(), 1, chosen, text_of(6062).c_str(), 1)) return 0;
    path = plat::cp1251_to_utf8(chosen);
    menufile_set_path(path);
  }
  if (!menufile_save(path)) {
    save_failed(*s);
    return 0;
  }
  return 1;
}

// Returns 1 when closing may go on. Yes hands back the result of the save, so a save that fails
// keeps the editor open, as Cancel does.
int menued_confirm_discard(MENUED_STATE* s) {
  if (!s || !s->modified || !panel_item(s->root)) return 1;
  switch (ask(s, text_of(6072), 6049, plat::MB_YESNOCANCEL | plat::MB_ICONWARNING)) {
    case plat::IDYES: return menued_save(s, 0);
    case plat::IDNO: return 1;
    default: return 0;
  }
}

// Answers only query 0 for ids 1500 to 1521; a 0 tells editor_state to ask the next handler.
int menued_state_hook(int query, std::int32_t id, std::uint16_t* state) {
  if (query != 0 || id < 1500 || id > 1521 || !state) return 0;
  *state = enabled(menued_current(), id) ? 0 : kMeDisabled;
  return 1;
}

int menued_close(MENUED_STATE* s) {
  if (!s || s != g_me_editor.get()) return 0;
  if (!menued_confirm_discard(s)) return 0;
  const plat::WindowHandle window = s->window;
  // The editor is forgotten before the window is asked to close, so editor_query_close no longer
  // recognises it and the question is not put twice. The handle was copied above because this
  // frees s.
  menued_drop();
  if (window) frame_host().request_close(window);
  return 1;
}

void menued_drop() {
  if (!g_me_editor) return;
  // The global is emptied first, so calls arriving while the form is destroyed find no editor. The
  // state itself lives to the end of the function, as the form still points to it.
  std::unique_ptr<MENUED_STATE> s = std::move(g_me_editor);
  if (s->form) plat::tmpl_host().destroy_modeless(s->form);
  if (panel_item(s->root)) panel_item_move_to_free(s->root);
  menued_view_flush(nullptr);
}

void menued_install() {
  frame_seams.menuid.menu_editor_open = &menued_open;
  // Each hook is taken over only if it is not the editor's already. Otherwise a second install
  // would save the editor's own function as the next one, and passing on would call itself without
  // end.
  if (frame_window_seams.kind_child_command != &editor_command) {
    g_me_next_command = frame_window_seams.kind_child_command;
    frame_window_seams.kind_child_command = &editor_command;
  }
  if (frame_seams.menuid.child_state != &editor_state) {
    g_me_next_state = frame_seams.menuid.child_state;
    frame_seams.menuid.child_state = &editor_state;
  }
  if (frame_window_seams.child_query_close != &editor_query_close) {
    g_me_next_query_close = frame_window_seams.child_query_close;
    frame_window_seams.child_query_close = &editor_query_close;
  }
  menued_window_seams.make_client = &make_client;
  menued_view_install();
}
