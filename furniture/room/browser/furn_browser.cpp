/*
 * Lets the user pick furniture files from the library in a modal dialog or a panel, both driven by
 * browser_proc with a BrowserRecord as its context. Choosing a tree group refills the tile list;
 * one index then serves the tiles and the record's files and infos. The dialog's closing buttons
 * store a code and end it, and ShowFurnitureBrowser turns that code into a selection, whose
 * further items it hands out on repeated calls. The catalogue enters through browser_pick_answer,
 * which must fill browser_request before the dialog's initialisation reads it. The
 * multiple-selection switch and the last group are process-wide, so they carry over from one run
 * to the next.
 */
#include "furniture/room/browser/furn_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/room/furniture_defaults.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "render/preview/preview.h"
#include "scene/file/scene_info.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

BROWSER_SEAMS browser_seams{};
std::int16_t browser_multiple = 0;
std::int32_t browser_option = 0;
int browser_last_group = 0;
std::string browser_last_path;
BROWSER_REQUEST browser_request{};

namespace {

constexpr int kTextTitle = 29115;
constexpr int kTextFileTitle = 29116;
constexpr int kTextCount = 29117;
constexpr int kTextPanelTitle = 29123;
constexpr int kHelpContext = 12425;
constexpr int kPanelCommand = 28065;
constexpr std::uint32_t kTileBack[2] = {0x00FFFBF7u, 0x00ECFEFFu};  // 0x00BBGGRR

// Empty means no filtering. Each entry is compared with the whole file name, so it has to carry
// the extension: "chair.j7" matches, "chair" does not.
std::vector<std::string> g_name_filter;

// One open browser: the modal dialog's for its run, the panel's for its life.
struct BrowserRecord {
  std::string title;
  int text_height = 16;
  int tile_height = 16 + BR_TILE_EXTRA;
  int tile_width = BR_TILE_WIDTH;
  std::string root;
  char* path = nullptr;        // the caller's buffer (260)
  // Meaningful only when the dialog ended with IDOK; 0 is a chosen tile, 1 to 6 are the choices
  // that browser_other_choice resolves.
  std::int16_t code = 0;       // written by the buttons
  // Owned by the caller of ShowFurnitureBrowser. It stays null for the panel, so code shared by
  // both has to test it.
  BROWSER_SELECTION* sel = nullptr;
  bool panel = false;
  std::string folder;          // of the tiles shown
  std::vector<std::string> files;
  // Parallel to files: a slot starts null and browser_info fills it on demand. The deleter is the
  // allocator's own, because the headers come from scene_file_read_info and not from new.
  std::vector<std::unique_ptr<SCENE_INFO, void (*)(void*)>> infos;
};

// Both panel pointers are set and cleared together by BrowserPanelCallback and
// BrowserPanelDestroy. The record has to outlive the dialog, which holds it as its context.
BrowserRecord* g_panel_record = nullptr;
plat::TmplDialog* g_panel = nullptr;

const GROUP_TREE* browser_groups() { return furn_defaults ? &furn_defaults->groups : nullptr; }

// Puts exactly one separator between the parts and turns backslashes into slashes: "lib\sofas" and
// "a.j7" give "lib/sofas/a.j7". An empty folder gives the name alone, without a leading slash.
std::string browser_join(const std::string& folder, const std::string& name) {
  std::string out = folder;
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  out += name;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A relative path is taken from the program folder (as the catalogue's
// setting texts are), each part found without regard to case.
std::string browser_native(const std::string& cp1251) { return catmem_native_path(plat::cp1251_to_utf8(cp1251)); }

// Every group that is the parent of another gets its has-children flag.
void browser_mark_parents(GROUP_TREE* tree) {
  for (int i = 0; tree && i < tree->count; ++i) {
    // Bit 2 is cleared first so that a flag left from an earlier run does not survive a change of
    // the tree; the other bits, among them the expanded bit 1, are kept.
    tree->items[i].reserved &= static_cast<std::uint8_t>(~2u);
    for (int k = 0; k < tree->count; ++k)
      if (tree->items[k].parent == tree->items[i].id && k != i) tree->items[i].reserved |= 2;
  }
}

// Adds the children of one parent and recurses into those flagged by browser_mark_parents, which
// therefore has to run first. Without the flag a group's children would not be shown.
void browser_tree_fill(plat::TmplDialog& d, const GROUP_TREE* tree, int parent, int parent_item, int depth) {
  // The depth limit ends the recursion if the parent links form a loop.
  if (!tree || depth > 64) return;
  for (int i = 0; i < tree->count; ++i) {
    const GROUP_ITEM& g = tree->items[i];
    // A group that names itself as its parent is skipped below the root, or it would be added
    // under itself again at each level.
    if (g.parent != parent || (parent != 0 && g.id == parent)) continue;
    const char* name = g.name ? g.name : "";
    while (*name == ' ') ++name;
    // The group's index in the tree, not its id, is stored as the item's data; browser_proc gets
    // it back in the selection notice and passes it to browser_tiles_fill.
    const int item = d.tree_add(BR_TREE, parent_item, name, i);
    if (i == browser_last_group) d.tree_select(BR_TREE, item);
    if (g.reserved & 2) {
      browser_tree_fill(d, tree, g.id, item, depth + 1);
      if (g.reserved & 1) d.tree_expand(BR_TREE, item, true);
    }
  }
}

void browser_count_show(plat::TmplDialog& d, const BrowserRecord& r) {
  char text[128];
  std::snprintf(text, sizeof text, txt_load(kTextCount), r.sel ? r.sel->count : 0);
  d.set_text(BR_COUNT, text);
}

int browser_selected_tile(plat::TmplDialog& d, const BrowserRecord& r) {
  const int i = d.list_selection(BR_TILES);
  return i >= 0 && i < static_cast<int>(r.files.size()) ? i : -1;
}

std::string browser_tile_path(const BrowserRecord& r, int i) {
  return browser_join(r.folder, r.files[static_cast<std::size_t>(i)]);
}

// Reads a file's scene header at the first request and keeps it until the tiles are refilled, so a
// large folder costs nothing for tiles not yet drawn or selected. A failed read leaves the slot
// null and is tried again at the next request; callers have to accept null.
const SCENE_INFO* browser_info(BrowserRecord& r, int i) {
  if (i < 0 || i >= static_cast<int>(r.infos.size())) return nullptr;
  auto& slot = r.infos[static_cast<std::size_t>(i)];
  if (!slot) slot.reset(scene_file_read_info(browser_tile_path(r, i).c_str()));
  return slot.get();
}

void browser_update_state(plat::TmplDialog& d, BrowserRecord& r) {
  const int i = browser_selected_tile(d, r);
  d.enable(BR_CHOOSE, i >= 0);
  // Add needs both a selected tile and the multiple switch, so this is called again whenever
  // either of them changes.
  d.enable(BR_ADD, i >= 0 && browser_multiple);
  const SCENE_INFO* info = browser_info(r, i);
  d.set_text(BR_TITLE, info ? scene_info_title(info) : "");
}

// Everything belonging to the old group is dropped before the new one is checked, so an invalid
// group or one without a path leaves an empty list with the buttons disabled, not stale tiles.
void browser_tiles_fill(plat::TmplDialog& d, BrowserRecord& r, int group) {
  d.list_reset(BR_NAMES);
  d.list_reset(BR_TILES);
  d.enable(BR_CHOOSE, false);
  d.enable(BR_ADD, false);
  r.files.clear();
  r.infos.clear();
  r.folder.clear();
  const GROUP_TREE* tree = browser_groups();
  if (!tree || group < 0 || group >= tree->count) return;
  // Remembered only after the range check, so a bad index does not replace the last valid group.
  browser_last_group = group;
  const GROUP_ITEM& g = tree->items[group];
  if (!g.path || !*g.path) return;
  r.folder = plat::utf8_to_cp1251(browser_native(browser_join(r.root, g.path)));
  r.files = BrowserListFiles(r.folder);
  for (const std::string& f : r.files) {
    d.list_add(BR_NAMES, f.c_str());
    // The tile's text stays empty because browser_draw_tile takes the name from files. Names,
    // tiles and infos have to grow together here, as one index addresses all three.
    d.list_add(BR_TILES, "");
    r.infos.emplace_back(nullptr, &vfree_if_set);
  }
}

void browser_draw_tile(BrowserRecord& r, const plat::DrawItem& item) {
  if (!item.surface || item.item_id < 0 || item.item_id >= static_cast<int>(r.files.size())) return;
  plat::Surface2D& s = *item.surface;
  const bool selected = (item.state & plat::ODS_SELECTED) != 0;
  const std::uint32_t frame = plat::ui().system_color(selected ? 13 : plat::COLOR_WINDOW);
  const plat::UiRect& c = item.rect;
  // The name band sits inside the one-pixel frame at the bottom. With a text height of 16, a tile
  // of 105 by 105 at the origin has its picture from 1 to 88 and its band from 88 to 104.
  const plat::UiRect band{c.left + 1, c.bottom - r.text_height - 1, c.right - 1, c.bottom - 1};
  // The picture is painted only when the whole tile is requested. A change of selection repaints
  // just the band and the frame, which are the parts that depend on it.
  if (item.action & plat::ODA_DRAWENTIRE) {
    s.fill_rect(c, plat::ui().system_color(plat::COLOR_WINDOW));
    const plat::UiRect picture{c.left + 1, c.top + 1, c.right - 1, band.top};
    scene_preview_draw(browser_info(r, item.item_id), &s, picture, 1, kTileBack[item.item_id % 2], 0, 0);
  }
  s.fill_rect(band, plat::ui().system_color(selected ? 13 : plat::COLOR_BTNFACE));
  const std::string& name = r.files[static_cast<std::size_t>(item.item_id)];
  // Clipping keeps a long file name from running over the frame into the neighbouring tile; it is
  // lifted again before the frame is drawn.
  s.set_clip(&band);
  s.draw_text(band.left + 2, band.top, name.c_str(), static_cast<int>(name.size()),
              plat::ui().system_color(selected ? 14 : 8));
  s.set_clip(nullptr);
  s.fill_rect({c.left, c.top, c.right, c.top + 1}, frame);
  s.fill_rect({c.left, c.bottom - 1, c.right, c.bottom}, frame);
  s.fill_rect({c.left, c.top, c.left + 1, c.bottom}, frame);
  s.fill_rect({c.right - 1, c.top, c.right, c.bottom}, frame);
}

// Replaces the selection by a single item. The old text is freed before path is read, so path must
// not point into sel->text. The release also clears option, which callers set afterwards if they
// need it.
void browser_select_one(BROWSER_SELECTION* sel, const char* path, int code) {
  BrowserSelectionRelease(sel);
  const auto n = static_cast<std::int32_t>(std::strlen(path));
  sel->text = static_cast<char*>(VMalloc(n + 1));
  std::memcpy(sel->text, path, static_cast<std::size_t>(n));
  sel->count = 1;
  sel->length = n;
  sel->code = code;
}

// 201: the selected file's path joined to the selection.
void browser_add(plat::TmplDialog& d, BrowserRecord& r) {
  const int i = browser_selected_tile(d, r);
  if (i < 0 || !r.sel) return;
  const std::string path = browser_tile_path(r, i);
  BROWSER_SELECTION* sel = r.sel;
  // The first file goes through browser_select_one, which also sets length to that file's length.
  // Later files extend only the text and the count: "a.j7" followed by "b.j7" gives "a.j7;b.j7"
  // with count 2, while current, offset and length still describe "a.j7".
  if (!sel->text || sel->count == 0) {
    browser_select_one(sel, path.c_str(), 0);
    sel->option = browser_option;
  } else {
    const std::size_t old = std::strlen(sel->text);
    auto* text = static_cast<char*>(VMalloc(static_cast<std::int32_t>(old + 1 + path.size() + 1)));
    std::memcpy(text, sel->text, old);
    text[old] = ';';
    std::memcpy(text + old + 1, path.data(), path.size());
    VFree(sel->text);
    sel->text = text;
    ++sel->count;
  }
  browser_count_show(d, r);
}

void browser_init(plat::TmplDialog& d, BrowserRecord& r) {
  int cw = 0, ch = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "w", &cw, &ch);
  // The default of 16 stands when the font gives no height.
  if (ch > 0) r.text_height = ch;
  r.tile_height = r.text_height + BR_TILE_EXTRA;
  if (!r.title.empty()) d.set_caption(r.title.c_str());
  d.show(BR_NAMES, false);
  browser_mark_parents(furn_defaults ? &furn_defaults->groups : nullptr);
  d.tree_reset(BR_TREE);
  browser_tree_fill(d, browser_groups(), 0, 0, 0);
  // Fills the tiles for the remembered group, so a reopened browser starts where the last one was
  // left.
  browser_tiles_fill(d, r, browser_last_group);
  // What follows concerns the modal dialog's own controls and the request; the panel uses neither.
  if (r.panel) return;
  d.set_check(BR_MULTIPLE, browser_multiple ? 1 : 0);
  browser_option = browser_request.first_flag ? 1 : 0;
  d.set_check(BR_OPTION, browser_option);
  d.enable(BR_COUNT, browser_multiple != 0);
  browser_update_state(d, r);
  browser_count_show(d, r);
  if (!browser_request.first_flag) {
    d.show(BR_B1092, false);
    d.show(BR_B1093, false);
    d.show(BR_OPTION, false);
  }
  if (!browser_request.suffix.empty()) {
    // The suffix is added to the label that the template supplies, so the template's text stays
    // the first part.
    const std::string label = d.text(BR_OPTION) + " " + browser_request.suffix;
    d.set_text(BR_OPTION, label.c_str());
  } else {
    d.enable(BR_OPTION, false);
    d.set_check(BR_OPTION, 0);
  }
  if (!browser_request.fourth_flag) d.show(BR_B1094, false);
  wnd_center_on_desktop(d.handle());
}

// All closing choices end with IDOK, and the code tells them apart. Work that opens another dialog
// is thereby left until this one has closed.
void browser_end_with(plat::TmplDialog& d, BrowserRecord& r, int code) {
  r.code = static_cast<std::int16_t>(code);
  d.end(plat::IDOK);
}

int browser_command(plat::TmplDialog& d, BrowserRecord& r, int id, unsigned code) {
  if (id == BR_TILES && code == plat::LBN_SELCHANGE) {
    browser_update_state(d, r);
    return 1;
  }
  if (id == BR_TILES && code == plat::LBN_DBLCLK) {
    if (r.panel) {
      if (browser_seams.run_command) browser_seams.run_command(kPanelCommand);
      plat::ui().window_focus(plat::ui().main_window());
      return 1;
    }
    // A double click acts as the button that fits the mode: Add while gathering several files,
    // otherwise Choose, which ends the dialog.
    return browser_command(d, r, browser_multiple ? BR_ADD : BR_CHOOSE, plat::BN_CLICKED);
  }
  if (r.panel) return 0;
  switch (id) {
    case BR_ADD: browser_add(d, r); return 1;
    case BR_MULTIPLE:
      // Leaving multiple mode discards the files gathered so far, so the next choice counts as a
      // single one.
      if (browser_multiple && r.sel) BrowserSelectionRelease(r.sel);
      browser_multiple = browser_multiple ? 0 : 1;
      d.enable(BR_COUNT, browser_multiple != 0);
      browser_update_state(d, r);
      browser_count_show(d, r);
      return 1;
    case BR_OPTION: browser_option = d.check(BR_OPTION) ? 1 : 0; return 1;
    case plat::IDOK:
    case BR_CHOOSE: {
      const int i = browser_selected_tile(d, r);
      // Without a selected tile the command counts as handled, but the dialog stays open. This
      // holds even when files were already gathered with Add.
      if (i < 0) return 1;
      if (r.path) text_copy_term(r.path, browser_tile_path(r, i).c_str(), PATH_BUFFER_SIZE);
      browser_end_with(d, r, 0);
      return 1;
    }
    case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
    case BR_HELP: help_show_topic(kHelpContext); return 1;
    case BR_FILE: browser_end_with(d, r, 1); return 1;
    case BR_B1091: browser_end_with(d, r, 2); return 1;
    case BR_B1092: browser_end_with(d, r, 4); return 1;
    case BR_B1093: browser_end_with(d, r, 5); return 1;
    case BR_B1088: browser_end_with(d, r, 3); return 1;
    case BR_B1094: browser_end_with(d, r, 6); return 1;
    default: return 0;
  }
}

// Step 6: the other choices, the path emptied first.
int browser_other_choice(BrowserRecord& r, char* path, BROWSER_SELECTION* sel) {
  path[0] = 0;
  // An answer without a file: count 1, no text and an empty path, so the caller has to go by the
  // code. Releasing first drops files gathered with Add before another button was pressed.
  auto plain = [&](int code) {
    BrowserSelectionRelease(sel);
    sel->count = 1;
    sel->code = code;
    return 1;
  };
  switch (r.code) {
    case 1: {
      char file[PATH_BUFFER_SIZE] = "";
      text_copy_term(file, browser_last_path.c_str(), sizeof file);
      // The dialog starts from the last path picked this way, and browser_last_path changes only
      // when a file was really chosen.
      const int got = file_dialog_filtered_ex("*.j7", file, txt_load(kTextFileTitle), 0, nullptr);
      if (got) {
        browser_last_path = file;
        text_copy_term(path, file, PATH_BUFFER_SIZE);
        browser_select_one(sel, file, 0);
      }
      return got;
    }
    case 2: return plain(1);
    case 3: return plain(browser_seams.flag_1088 && browser_seams.flag_1088() ? 5 : 4);
    case 4: return plain(6);
    case 5: return plain(7);
    case 6: {
      char text[256] = "";
      if (!browser_seams.text_input || !browser_seams.text_input(text, sizeof text)) return 0;
      // The entered text goes into the selection only; path stays empty, and code 10 marks the
      // text as not being a chosen file.
      browser_select_one(sel, text, 10);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

void BrowserSelectionRelease(BROWSER_SELECTION* sel) {
  if (!sel) return;
  if (sel->text) VFree(sel->text);
  *sel = BROWSER_SELECTION{};
}

std::intptr_t browser_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context) {
  auto& r = *static_cast<BrowserRecord*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: browser_init(d, r); return 1;
    case plat::WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<plat::MeasureItem*>(lparam); m && m->ctl_id == BR_TILES) {
        m->item_width = r.tile_width;
        m->item_height = r.tile_height;
        return 1;
      }
      return 0;
    case plat::WM_DRAWITEM:
      if (auto* item = reinterpret_cast<const plat::DrawItem*>(lparam); item && item->ctl_id == BR_TILES) {
        browser_draw_tile(r, *item);
        return 1;
      }
      return 0;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      if (static_cast<int>(wparam) == BR_TREE && n && n->hdr.code == plat::TVN_SELCHANGED) {
        // Refilling comes first, because the state update that follows reads the new list and sets
        // the buttons and the title from it.
        browser_tiles_fill(d, r, static_cast<int>(n->new_data));
        browser_update_state(d, r);
      }
      return 0;
    }
    case plat::WM_SIZE:
      if (r.panel) {
        // The client width is in the low word and the height in the high word. For 200 by 500 and
        // a title 20 high, the tree takes 3 to 103, the title 105 to 125 and the tiles 129 to 400.
        // The maximum keeps the tile list at least one pixel high in a low panel.
        const int w = static_cast<int>(lparam & 0xFFFF), h = static_cast<int>((lparam >> 16) & 0xFFFF);
        const plat::UiRect title = d.rect(BR_TITLE);
        const int th = title.bottom - title.top;
        d.move(BR_TREE, {1, 3, w - 1, 103});
        d.move(BR_TITLE, {1, 105, w - 1, 105 + th});
        d.move(BR_TILES, {1, th + 109, w - 1, std::max(th + 110, h - 100)});
        return 1;
      }
      return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      return browser_command(d, r, static_cast<int>(plat::lo_word(wparam)), plat::hi_word(wparam));
    default: return 0;
  }
}

// Needs a valid sel, zeroed before the first call, and a path buffer of PATH_BUFFER_SIZE. While
// sel->text is set, a call steps through the list and opens no dialog, so a caller wanting a new
// choice has to release the selection first.
int ShowFurnitureBrowser(const char* title, char* path, BROWSER_SELECTION* sel) {
  // A selection in progress: its next item.
  if (sel->text) {
    const auto size = static_cast<std::int32_t>(std::strlen(sel->text));
    if (sel->current + 1 < sel->count && sel->offset >= 0 && sel->offset <= size) {
      // Steps to the item after the next separator. For "a.j7;b.j7" with count 2 and offset 0 the
      // separator is at 4, so start is 5, length 4 and current 1, and path gets "b.j7". The
      // following call finds current + 1 equal to count, releases the selection and returns 0. An
      // empty item ends the run in the same way.
      const char* sep = std::strchr(sel->text + sel->offset, ';');
      if (sep) {
        const auto start = static_cast<std::int32_t>(sep - sel->text) + 1;
        const char* end = std::strchr(sel->text + start, ';');
        sel->offset = start;
        sel->length = (end ? static_cast<std::int32_t>(end - sel->text) : size) - start;
        ++sel->current;
        if (sel->length > 0) {
          const int n = std::min<int>(sel->length, PATH_BUFFER_SIZE - 1);
          std::memcpy(path, sel->text + start, static_cast<std::size_t>(n));
          path[n] = 0;
          return 1;
        }
      }
    }
    BrowserSelectionRelease(sel);
    return 0;
  }
  // The panel's chosen file, without a dialog.
  if (IsFurnitureBrowserPanelActive()) {
    const std::string chosen = BrowserPanelChosen();
    if (!chosen.empty()) {
      text_copy_term(path, chosen.c_str(), PATH_BUFFER_SIZE);
      browser_select_one(sel, path, 0);
      return 1;
    }
  }
  BrowserRecord r;
  // Copied at once, because a title from txt_load lies in the loader's single buffer and later
  // loads would overwrite it.
  r.title = title ? title : "";
  r.root = furn_defaults ? furn_defaults->root_path : "";
  r.path = path;
  r.sel = sel;
  path[0] = 0;
  const int result = dlg_run_template_param("BROWSE_FUR", plat::ui().main_window(), &browser_proc, &r, 0, 1);
  int answer = 0;
  if (result != plat::IDOK) {
    BrowserSelectionRelease(sel);
  } else if (r.code == 0) {
    // A list gathered with Add is kept as it is; only when nothing was gathered does the chosen
    // tile become the selection.
    if (!sel->text || sel->count == 0) browser_select_one(sel, path, 0);
    sel->code = 0;
    answer = 1;
  } else {
    answer = browser_other_choice(r, path, sel);
  }
  // Set last, since both releasing and replacing the selection clear the option.
  sel->option = browser_option;
  return answer;
}

// ---- The name filter

int LoadBrowserNameFilter(const char* table_path) {
  // The old filter goes first, so a missing table or a failed load leaves no filter and the
  // browser shows files of every name.
  ClearBrowserNameFilter();
  if (!table_path || !*table_path || !plat::file_exists(browser_native(table_path))) return 1;
  std::string folder = table_path, table = table_path;
  // Splits the path into the folder for the connection and the bare table name for the query:
  // "lib/names.dbf" gives "lib/" and "names". Without a separator the folder is empty.
  const std::size_t cut = folder.find_last_of("/\\");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  table = cut == std::string::npos ? table : table.substr(cut + 1);
  if (const std::size_t dot = table.find_last_of('.'); dot != std::string::npos) table.resize(dot);
  if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) return 0;
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!db || !rs) return 0;
  db->SetShowErrors(0);
  rs->SetShowErrors(0);
  // Each text read on its own: the loader hands out one buffer.
  std::string connection = txt_load(13707);
  connection += folder;
  connection += txt_load(13708);
  if (!db->Open(connection.c_str(), "", "")) {
    db_error_report(nullptr, 1, table.c_str(), connection.c_str());
    return 0;
  }
  // The table's name is an identifier of the statement, quoted as one.
  const std::string query = "SELECT * FROM " + db_name(table);
  if (!db_open_rows(rs.get(), db.get(), query.c_str(), {})) {
    db_error_report(nullptr, 2, table.c_str(), query.c_str());
    return 0;
  }
  std::vector<std::string> names;
  // The column is checked only when there is a row. An empty table therefore loads successfully
  // and gives an empty filter, which hides nothing.
  if (!rs->IsEOF() && !rs_find_field(rs.get(), "NAME", nullptr)) {
    db_error_report(nullptr, 7, table.c_str(), "NAME");
    rs->Close();
    return 0;
  }
  for (; !rs->IsEOF(); rs->MoveNext()) {
    std::string name = rs_field_text(rs.get(), "NAME");
    while (!name.empty() && name.back() == ' ') name.pop_back();  // dBase pads its texts
    names.push_back(std::move(name));
  }
  rs->Close();
  // Replaced in one step after the last row, so an error on the way does not leave a partial
  // filter.
  g_name_filter = std::move(names);
  return 1;
}

void ClearBrowserNameFilter() { g_name_filter.clear(); }
const std::vector<std::string>& BrowserNameFilter() { return g_name_filter; }

std::vector<std::string> BrowserListFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  const std::filesystem::path dir(browser_native(folder));
  // The error-code forms make a missing or unreadable folder give an empty or shortened list
  // instead of an exception.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = plat::utf8_to_cp1251(it->path().filename().string());
    // The length check comes first, so the last three characters can be taken without running
    // before the start; it also rejects a file named just ".j7".
    if (name.size() < 4 || text_cmp_nocase(name.c_str() + name.size() - 3, ".j7") != 0) continue;
    const auto perms = it->status(ec).permissions();
    // Files that their owner cannot write are left out of the list.
    if ((perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none) continue;
    if (!g_name_filter.empty() &&
        std::none_of(g_name_filter.begin(), g_name_filter.end(),
                     [&](const std::string& f) { return text_cmp_nocase(f.c_str(), name.c_str()) == 0; }))
      continue;
    out.push_back(name);
  }
  // Sorted by byte value, not by language rules, so "B.j7" comes before "a.j7". Directory order is
  // unspecified, and sorting keeps the tile indexes repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// ---- The panel

int IsFurnitureBrowserPanelActive() {
  return g_panel && g_panel_record && browser_seams.panel_is_current && browser_seams.panel_is_current();
}

std::string BrowserPanelChosen() {
  if (!g_panel || !g_panel_record) return {};
  const int i = browser_selected_tile(*g_panel, *g_panel_record);
  return i >= 0 ? browser_tile_path(*g_panel_record, i) : std::string();
}

// The dialog is destroyed before its record, since browser_proc may still use the record as its
// context until then. Clearing both pointers makes a second call harmless.
void BrowserPanelDestroy() {
  if (g_panel) plat::tmpl_host().destroy_modeless(g_panel);
  g_panel = nullptr;
  delete g_panel_record;
  g_panel_record = nullptr;
}

std::intptr_t BrowserPanelCallback(int type, plat::WindowHandle parent) {
  switch (type) {
    case 0: {
      // At most one panel exists: an earlier one is destroyed before the new one is made.
      BrowserPanelDestroy();
      g_panel_record = new BrowserRecord;
      g_panel_record->panel = true;
      g_panel_record->root = furn_defaults ? furn_defaults->root_path : "";
      g_panel = plat::tmpl_host().create_modeless(parent, "BR_UNMODAL", &browser_proc, g_panel_record, 0);
      // If no dialog was created, this frees the record made for it, and null is returned.
      if (!g_panel) BrowserPanelDestroy();
      return reinterpret_cast<std::intptr_t>(g_panel);
    }
    case 1: return reinterpret_cast<std::intptr_t>("OrdObjSubPan");
    // Types 1 and 2 return texts the caller must not free. The title lies in the text loader's
    // buffer and has to be used or copied before the next txt_load.
    case 2: return reinterpret_cast<std::intptr_t>(txt_load(kTextPanelTitle));
    default: return 0;
  }
}

// The two commands act as a pair with exactly one checked: with the panel current, 28072 gives 3
// and 28071 gives 1; otherwise the values are swapped.
int BrowserCommandState(int command) {
  const bool current = browser_seams.panel_is_current && browser_seams.panel_is_current();
  if (command == 28072) return 1 | (current ? 2 : 0);
  if (command == 28071) return 1 | (current ? 0 : 2);
  return 0;
}

// ---- The catalogue's slot

namespace {

// The ten numbers of the furniture pick: the list text handed over as a
// handle of the catalogue's table, the rest as the selection holds them.
int browser_pick_answer(std::int32_t result[10]) {
  const CATMEM_PICK_STATE* request = catmem_pick_request();
  // Without a request the flags are 0 and the suffix is empty, which hides the option box and the
  // buttons that depend on them.
  browser_request.first_flag = request ? request->switch1 : 0;
  browser_request.fourth_flag = request ? request->switch4 : 0;
  browser_request.suffix = request ? request->last_text : "";
  // Starts from a cleared selection on each call, so this does not continue an earlier list;
  // several files go to the catalogue together as one text.
  BROWSER_SELECTION sel{};
  char path[PATH_BUFFER_SIZE] = "";
  if (!ShowFurnitureBrowser(txt_load(kTextTitle), path, &sel)) {
    BrowserSelectionRelease(&sel);
    return 0;
  }
  std::uint32_t handle = 0;
  if (sel.text) {
    // The size includes the terminator: "a.j7;b.j7" is stored as 10 bytes. A selection without
    // text leaves the handle 0.
    const auto bytes = static_cast<std::int32_t>(std::strlen(sel.text)) + 1;
    handle = cat_handle_put(sel.text, bytes, CAT_H_ARRAY);
    sel.text = nullptr;  // the handle's now
  }
  // The order has to match the members of BROWSER_SELECTION, with the handle in the place of the
  // text pointer, because the receiver gets plain numbers by position.
  const std::int32_t fields[10] = {static_cast<std::int32_t>(handle), sel.count, sel.current, sel.offset, sel.length,
                                   sel.zero, sel.code, sel.option, sel.extra, sel.last};
  std::memcpy(result, fields, sizeof fields);
  return 1;
}

}  // namespace

void furn_browser_install() { catalogue_seams.furn_show_furniture_browser = &browser_pick_answer; }
void furn_browser_uninstall() { catalogue_seams.furn_show_furniture_browser = nullptr; }
