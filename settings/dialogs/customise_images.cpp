// The user images dialog and the image chooser over the strips of the shared
// image list: the menu file's strips are the user's own.
#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "frame/help.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menufile.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "settings/dialogs/customise_actions.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/menued/menued.h"

namespace {

constexpr const char* kCiUserImages = "USER_IMAGES";
constexpr const char* kCiSelectImage = "SELECT_IMAGE";
constexpr int kCiRows = 1300, kCiTabs = 1280, kCiAdd = 1201, kCiReplace = 1202, kCiRemove = 1203, kCiHelp = 80;
// The same number as kCiAdd, but in the image chooser's template, where it opens the user images
// dialog.
constexpr int kCiOwnImages = 1201;
constexpr int kCiImagesTopic = 12478, kCiSelectTopic = 12425;
constexpr int kCiHighlight = 13;

// The tab the image chooser showed last.
int g_ci_image_tab = 0;

// Visits the shared list's strips in order, following record indexes until 0 or a record that
// cannot be found.
template <class Visit>
void ci_each_strip(Visit visit) {
  BLIST_HEAD* list = panel_list(PANEL_LIST_IMAGES);
  for (std::int32_t i = list ? list->first : 0; i;) {
    PANEL_IMAGE* strip = panel_rec<PANEL_IMAGE>(i);
    if (!strip) break;
    // Read before the visit, so the walk does not depend on the strip still being there
    // afterwards.
    const std::int32_t next = strip->next;
    visit(i, *strip);
    i = next;
  }
}

// A strip with a file id belongs to the menu file; the others answer 0.
bool ci_is_user_strip(std::int32_t strip) { return image_list_file_id(strip) != 0; }

// The strip that `strip` is the pending replacement of; 0 when none.
std::int32_t ci_replaced_by(const USER_STRIPS& s, std::int32_t strip) {
  // A mark pairs a strip given up with its replacement. A pair of equal values is a removal, so it
  // does not count as a replacement here.
  for (const auto& m : s.marks)
    if (m.second == strip && m.first != strip) return m.first;
  return 0;
}

// Takes the strip out of `added` as well, so that a later roll back does not close it twice. The
// index is passed by value because user_strips_roll_back hands in an element of the vector being
// erased from.
void ci_close_strip(USER_STRIPS& s, std::int32_t strip) {
  s.added.erase(std::remove(s.added.begin(), s.added.end(), strip), s.added.end());
  menufile_remove_image_list(strip);
}

// A strip's pictures side by side on the panel or selection colour.
void ci_draw_strip(const plat::DrawItem& item) {
  if (!item.surface || item.item_id < 0) return;
  const bool selected = (item.state & plat::ODS_SELECTED) != 0;
  item.surface->fill_rect(item.rect, plat::ui().system_color(selected ? kCiHighlight : plat::COLOR_BTNFACE));
  // The row carries the strip's record index; if the record is gone, only the background is
  // painted.
  const PANEL_IMAGE* strip = panel_rec<PANEL_IMAGE>(static_cast<std::int32_t>(item.item_data));
  if (!strip) return;
  // Pictures are set 16 apart after a margin of 2, so the third one starts 34 from the left edge.
  for (std::int32_t n = 0; n < strip->count; ++n)
    image_list_draw(strip->first + n, *item.surface, item.rect.left + 2 + 16 * n, item.rect.top, false, nullptr);
}

struct CiImagesRun {
  USER_STRIPS strips;
};

// The rows have no text, as ci_draw_strip paints them from their data. The reset drops the
// selection, so Replace and Remove go off until a row is selected again.
void images_fill(plat::TmplDialog& d, CiImagesRun& r) {
  d.list_reset(kCiRows);
  for (std::int32_t strip : user_strips_listed(r.strips)) d.list_set_data(kCiRows, d.list_add(kCiRows, ""), strip);
  d.enable(kCiReplace, false);
  d.enable(kCiRemove, false);
}

// 0 means no selection; it cannot be mistaken for a strip, since 0 ends the strip list.
std::int32_t images_selected(plat::TmplDialog& d) {
  const int row = d.list_selection(kCiRows);
  return row >= 0 ? static_cast<std::int32_t>(d.list_data(kCiRows, row)) : 0;
}

std::int32_t ci_load_strip(USER_STRIPS& s) {
  std::string path, bytes;
  if (!menufile_pick_bitmap(path, bytes)) return 0;
  const std::int32_t strip = menufile_add_image_list(bytes, 1 << 30);
  // Noted at once so that Cancel can close the strip again.
  if (strip) s.added.push_back(strip);
  return strip;
}

std::intptr_t images_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void* context) {
  auto* r = static_cast<CiImagesRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: images_fill(d, *r); return 1;
    case plat::WM_DRAWITEM:
      if (lparam) ci_draw_strip(*reinterpret_cast<const plat::DrawItem*>(lparam));
      return 1;
    case plat::WM_HELP: help_show_topic(kCiImagesTopic); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case kCiRows:
          if (plat::hi_word(wparam) == plat::LBN_SELCHANGE) {
            d.enable(kCiReplace, images_selected(d) != 0);
            d.enable(kCiRemove, images_selected(d) != 0);
          }
          return 1;
        case kCiAdd:
          if (ci_load_strip(r->strips)) images_fill(d, *r);
          return 1;
        case kCiReplace: {
          const std::int32_t chosen = images_selected(d);
          if (!chosen) return 1;
          // The new strip is loaded first; if that fails, the chosen one keeps its place and no
          // mark is made.
          if (const std::int32_t strip = ci_load_strip(r->strips)) user_strips_mark(r->strips, chosen, strip);
          images_fill(d, *r);
          return 1;
        }
        case kCiRemove:
          // Removing a strip that was there before the dialog only marks it; it leaves the list
          // now but is closed on OK.
          if (const std::int32_t chosen = images_selected(d)) user_strips_mark(r->strips, chosen, 0);
          images_fill(d, *r);
          return 1;
        case kCiHelp: help_show_topic(kCiImagesTopic); return 1;
        case plat::IDOK: d.end(plat::IDOK); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

// Holds the picture to select on opening and, after OK, the chosen one; -1 for none.
struct CiSelectRun {
  int index = -1;
};

// Lists single pictures, not strips, for the tab shown. A strip with first 40 and count 3 gives
// rows 40, 41 and 42. OK is enabled only when the picture in `index` is among them.
void select_fill(plat::TmplDialog& d, const CiSelectRun& r) {
  d.list_reset(kCiRows);
  const bool user = g_ci_image_tab == 1;
  int chosen = -1;
  ci_each_strip([&](std::int32_t i, const PANEL_IMAGE& strip) {
    if (strip.count <= 0 || ci_is_user_strip(i) != user) return;
    for (std::int32_t n = 0; n < strip.count; ++n) {
      const int row = d.list_add(kCiRows, std::to_string(strip.first + n).c_str());
      d.list_set_data(kCiRows, row, strip.first + n);
      if (strip.first + n == r.index) chosen = row;
    }
  });
  d.list_select(kCiRows, chosen);
  d.enable(plat::IDOK, chosen >= 0);
  d.enable(kCiOwnImages, user);
}

void select_draw(const plat::DrawItem& item) {
  if (!item.surface || item.item_id < 0) return;
  const bool selected = (item.state & plat::ODS_SELECTED) != 0;
  item.surface->fill_rect(item.rect, plat::ui().system_color(selected ? kCiHighlight : plat::COLOR_WINDOW));
  image_list_draw(static_cast<int>(item.item_data), *item.surface, item.rect.left + 1, item.rect.top, false, nullptr);
  item.surface->draw_text(item.rect.left + 24, item.rect.top + 1, item.text.c_str(), static_cast<int>(item.text.size()), 0);
}

// Shared by OK and a double click; without a selection the dialog stays open.
void select_ok(plat::TmplDialog& d, CiSelectRun& r) {
  const int row = d.list_selection(kCiRows);
  if (row < 0) return;
  r.index = static_cast<int>(d.list_data(kCiRows, row));
  d.end(plat::IDOK);
}

std::intptr_t select_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void* context) {
  auto* r = static_cast<CiSelectRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.tab_add(kCiTabs, txt_load(6012));
      d.tab_add(kCiTabs, txt_load(6011));
      d.tab_select(kCiTabs, g_ci_image_tab);
      select_fill(d, *r);
      return 1;
    case plat::WM_DRAWITEM:
      if (lparam) select_draw(*reinterpret_cast<const plat::DrawItem*>(lparam));
      return 1;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || h->id != kCiTabs || h->code != plat::TCN_SELCHANGE) return 0;
      // Kept at once, so the tab is remembered after Cancel too. Tab 1 is the user pictures, as
      // select_fill expects.
      g_ci_image_tab = d.tab_selection(kCiTabs) == 1 ? 1 : 0;
      select_fill(d, *r);
      return 1;
    }
    case plat::WM_HELP: help_show_topic(kCiSelectTopic); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case kCiRows:
          if (plat::hi_word(wparam) == plat::LBN_DBLCLK) select_ok(d, *r);
          else if (plat::hi_word(wparam) == plat::LBN_SELCHANGE) d.enable(plat::IDOK, d.list_selection(kCiRows) >= 0);
          return 1;
        case kCiOwnImages:
          // The list is refilled whatever the answer, since strips may have come or gone. The
          // opening picture is selected again if a listed strip still holds its number.
          menu_user_images_dialog(d.handle());
          select_fill(d, *r);
          return 1;
        case kCiHelp: help_show_topic(kCiSelectTopic); return 1;
        case plat::IDOK: select_ok(d, *r); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

std::vector<std::int32_t> user_strips_listed(const USER_STRIPS& s) {
  std::vector<std::int32_t> out;
  ci_each_strip([&](std::int32_t i, const PANEL_IMAGE& strip) {
    // Only the strip given up is hidden; its replacement is listed in its place and can itself be
    // replaced or removed.
    const bool marked = std::any_of(s.marks.begin(), s.marks.end(), [&](const auto& m) { return m.first == i; });
    if (strip.count > 0 && ci_is_user_strip(i) && !marked) out.push_back(i);
  });
  return out;
}

// Keeps at most one mark for each strip given up. Say 7 was replaced by 9: replacing 9 by 11
// closes 9 and turns the mark (7, 9) into (7, 11), while removing 9 closes it and leaves (7, 7),
// so 7 is removed on OK.
void user_strips_mark(USER_STRIPS& s, std::int32_t strip, std::int32_t with) {
  // Decided before `strip` may be redirected below, because `with` is compared with the strip the
  // caller named.
  const bool removing = !with || with == strip;
  if (const std::int32_t target = ci_replaced_by(s, strip)) {
    // A pending replacement gives way: the strip it was to replace takes the new one.
    ci_close_strip(s, strip);
    strip = target;
  }
  // A removal is stored as the strip paired with itself, after any redirection.
  if (removing) with = strip;
  for (auto& m : s.marks)
    if (m.first == strip) {
      m.second = with;
      return;
    }
  s.marks.emplace_back(strip, with);
}

// For each mark the pictures are moved first and the old strip closed last, since the move needs
// the old strip's range. With old pictures 40 to 42 and a replacement of two starting at 60,
// picture 41 becomes 61 and 42 becomes none.
void user_strips_apply(USER_STRIPS& s) {
  for (const auto& [strip, with] : s.marks) {
    const PANEL_IMAGE* old = panel_rec<PANEL_IMAGE>(strip);
    const PANEL_IMAGE* repl = with != strip ? panel_rec<PANEL_IMAGE>(with) : nullptr;
    if (!old) continue;
    menucmd_remap_images(old->first, old->count, repl ? repl->first : 0, repl ? repl->count : 0);
    // An action open in the editor is a copy outside the tables, so its pictures are moved here by
    // the same rule.
    if (MENU_ACTION* open = menu_action_in_editor) {
      for (std::int16_t* image : {&open->image1, &open->image2}) {
        if (*image < old->first || *image >= old->first + old->count) continue;
        const int offset = *image - old->first;
        *image = repl && offset < repl->count ? static_cast<std::int16_t>(repl->first + offset) : -1;
        // Marks the pictures as customised, so the moved ones count as the action's own when the
        // editor stores it.
        open->flags2 |= MC2_USER_IMAGES;
      }
    }
    menufile_remove_image_list(strip);
  }
  s.marks.clear();
  // The added strips are only forgotten, not closed: from here on they are kept, and a later roll
  // back must not reach them.
  s.added.clear();
  menucmd_build_accel();
}

void user_strips_roll_back(USER_STRIPS& s) {
  while (!s.added.empty()) ci_close_strip(s, s.added.back());
  // The strips given up were only marked, so dropping the marks restores them.
  s.marks.clear();
}

// The dialog itself only collects strips and marks; they take effect or are undone here, after it
// has closed. OK answers 1 even when nothing was changed.
int menu_user_images_dialog(plat::WindowHandle owner) {
  CiImagesRun r;
  const int result = dlg_run_template(kCiUserImages, owner ? owner : plat::ui().main_window(), &images_proc, &r, 1);
  if (result == plat::IDOK) {
    user_strips_apply(r.strips);
    return 1;
  }
  user_strips_roll_back(r.strips);
  return 0;
}

int menu_select_image(plat::WindowHandle owner, int* index) {
  CiSelectRun r;
  // Without an index the chooser opens with no picture selected.
  r.index = index ? *index : -1;
  const int result = dlg_run_template(kCiSelectImage, owner ? owner : plat::ui().main_window(), &select_proc, &r, 1);
  if (result != plat::IDOK || r.index < 0) return 0;
  if (index) *index = r.index;
  return 1;
}

void customise_install() {
  // The menu editor's form picks its pictures and actions with the same dialogs.
  menued_seams.choose_image = [](plat::WindowHandle owner, int* image) { return menu_select_image(owner, image); };
  // The owner is not passed on; menu_action_select always runs over the main window.
  menued_seams.choose_action = [](plat::WindowHandle, std::int32_t* menu_id) { return menu_action_select(menu_id); };
  // Any id other than 1341 opens the action chooser. It gets no number, so it starts on the action
  // chosen last, and only whether actions changed is reported, even after Cancel.
  frame_seams.menuid.customise_dialog = [](std::uint32_t menu_id) -> int {
    if (menu_id == 1341) return menu_user_images_dialog(nullptr);
    bool changed = false;
    menu_action_select(nullptr, &changed);
    return changed ? 1 : 0;
  };
}
