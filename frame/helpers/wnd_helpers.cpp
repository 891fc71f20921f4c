/*
 * Gathers multi-step or checked operations on windows, template dialogs, tabs, trees and toolbars.
 * dlg_tab_add_page makes a tab's page and stores its pointer as the tab's data; dlg_tab_page reads
 * it back, and dlg_tab_show_current uses that to switch pages. button_strip_create sets up a
 * toolbar and fills it through toolbar_add_button. Tabs and strips share image_list_draw for their
 * pictures, while the other routines stand alone.
 */
#include "frame/helpers/wnd_helpers.h"

#include <vector>

#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "frame/panels/image_list.h"
#include "frame/panels/resources.h"

int os_version_code() { return 303; }

void wnd_move_to(plat::WindowHandle window, int x, int y) {
  if (!window) return;
  const plat::UiRect r = plat::ui().window_rect(window);
  // The new right and bottom come from the old extent: a window at 10..110 moved to x = 50 spans
  // 50..150.
  plat::ui().window_move(window, {x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
}

void dlg_set_radio_group(plat::TmplDialog& dialog, int first_id, int count, int chosen) {
  // A chosen value outside 0..count-1 clears the whole group.
  for (int i = 0; i < count; ++i) dialog.set_check(first_id + i, i == chosen ? 1 : 0);
}

int updown_delta_sign(std::intptr_t notify, int control_id) {
  const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(notify);
  // Only the common header may be read until the code matches; the larger up-down record is
  // assumed after that.
  if (!hdr || hdr->code != plat::UDN_DELTAPOS || hdr->id != control_id) return 0;
  const int delta = reinterpret_cast<const plat::UpDownNotify*>(notify)->delta;
  return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

int tab_sel_changed(plat::TmplDialog& dialog, std::intptr_t notify, int control_id) {
  const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(notify);
  // The failure value is -1 because 0 is the index of the first tab.
  if (!hdr || hdr->code != plat::TCN_SELCHANGE || hdr->id != control_id) return -1;
  return dialog.tab_selection(control_id);
}

namespace {

std::string id_text(int text_id) {
  if (text_id == 0) return {};
  char buf[TXT_BUFFER_SIZE];
  txt_lang_string(text_id, buf, sizeof buf);
  return buf;
}


}  // namespace

int dlg_tab_add_page(plat::TmplDialog& dialog, int tab_id, int text_id, int picture, int select,
                     plat::TmplProc page_proc, const char* page_template, void* context) {
  const int index = dialog.tab_add(tab_id, id_text(text_id).c_str());
  if (index < 0) return -1;
  if (picture >= 0) {
    // The list is set only if the control has none, so a list the dialog chose itself is kept.
    if (!dialog.tab_has_image_list(tab_id))
      dialog.tab_set_image_list(tab_id, &image_list_draw, nullptr, IMAGE_WIDTH, IMAGE_HEIGHT);
    dialog.tab_set_image(tab_id, index, picture);
  }
  if (select) dialog.tab_select(tab_id, index);
  if (page_proc) {
    plat::TmplDialog* page = dialog.tab_make_page(tab_id, index, page_template, page_proc, context, 0);
    if (!page) return -1;
    // The tab's data is a raw page pointer that dlg_tab_page casts back without a check, so no
    // other kind of value may be stored there on a tab control used with these routines.
    dialog.tab_set_data(tab_id, index, reinterpret_cast<std::intptr_t>(page));
    page->show(0, select != 0);
  }
  return index;
}

plat::TmplDialog* dlg_tab_page(plat::TmplDialog& dialog, int tab_id, int index) {
  // The range test comes before the data is read and cast; callers still test for null, since a
  // tab may have no page.
  if (index < 0 || index >= dialog.tab_count(tab_id)) return nullptr;
  return reinterpret_cast<plat::TmplDialog*>(dialog.tab_data(tab_id, index));
}

void dlg_tab_show_current(plat::TmplDialog& dialog, int tab_id, int index) {
  const int n = dialog.tab_count(tab_id);
  // Hiding comes first, so two pages do not show at once during the switch. An index out of range
  // leaves them all hidden.
  for (int i = 0; i < n; ++i)
    if (plat::TmplDialog* page = dlg_tab_page(dialog, tab_id, i)) page->show(0, false);
  if (plat::TmplDialog* page = dlg_tab_page(dialog, tab_id, index)) page->show(0, true);
}

std::intptr_t tree_get_item_data(plat::WindowHandle tree, plat::TreeItemHandle item, std::intptr_t* value) {
  std::intptr_t read = 0;
  // Reset on failure, so a value the call may have written before failing does not get out.
  if (!tree || !plat::ui().tree_item_data(tree, item, &read)) read = 0;
  if (value) *value = read;
  return read;
}

int panel_draw_cross_bitmap(plat::Surface2D* surface, const plat::UiRect& rect) {
  const void* data = nullptr;
  int length = 0;
  PICTURE picture;
  // The order matters: the picture is looked up only when there is a surface, and decoded only
  // when the lookup has set data and length.
  if (!surface || !res_find(res_language_module(), "CROSS", LANG_RES_BITMAP, &data, &length) ||
      !picture_from_png(data, static_cast<std::size_t>(length), &picture))
    return 0;
  surface->draw_image(picture.pixels.data(), picture.width, picture.height, rect, -1);
  return 1;
}

bool wnd_capture_bitmap(plat::WindowHandle window, PICTURE& out) {
  // Cleared before the checks, so a window without a surface does not leave an earlier picture in
  // out.
  out = PICTURE{};
  plat::Surface2D* surface = window ? plat::ui().window_surface(window) : nullptr;
  if (!surface || surface->width() <= 0 || surface->height() <= 0 || !surface->read_pixels(out.pixels)) return false;
  out.width = surface->width(), out.height = surface->height();
  return true;
}

int wnd_draw_bitmap_fit(plat::WindowHandle window, const PICTURE* picture) {
  plat::Surface2D* surface = window ? plat::ui().window_surface(window) : nullptr;
  if (!surface || !picture || picture->pixels.empty()) return 0;
  surface->draw_image(picture->pixels.data(), picture->width, picture->height,
                      {0, 0, surface->width(), surface->height()}, -1);
  return 1;
}

int toolbar_add_button(int text_id, plat::ToolbarCtl& toolbar, std::int32_t command, std::int32_t picture) {
  plat::TbButton b;
  // A separator ignores both the picture and the text id.
  if (command == 0) {
    b.style = plat::BTNS_SEP;
    b.image = -1;
  } else {
    b.command = command;
    b.image = picture;
    b.text = id_text(text_id);
  }
  return toolbar.add_button(b);
}

plat::ToolbarCtl* button_strip_create(plat::TmplDialog& parent, int id, int n, const std::int32_t* commands,
                                      const std::int32_t* pictures, const std::int32_t* text_ids) {
  unsigned style = plat::CCS_NODIVIDER | plat::CCS_NORESIZE;
  // os_version_code returns 303, so the flat style is set.
  if (os_version_code() > 300) style |= plat::TBSTYLE_FLAT;
  if (text_ids) style |= plat::TBSTYLE_TOOLTIPS;
  const plat::UiRect client = parent.rect(0);
  plat::TmplControl control;
  control.id = id;
  control.cls = plat::TmplClass::Toolbar;
  control.style = style;
  control.rect = {0, 0, client.right - client.left + 1, STRIP_HEIGHT};
  // The control has to be added to the parent before its toolbar object can be fetched by id.
  if (!parent.add_control(control)) return nullptr;
  plat::ToolbarCtl* toolbar = parent.toolbar(id);
  if (!toolbar) return nullptr;
  toolbar->set_bitmap_size(IMAGE_WIDTH, IMAGE_HEIGHT);
  toolbar->set_image_list(&image_list_draw, nullptr);
  toolbar->set_button_size(STRIP_BUTTON_WIDTH, STRIP_BUTTON_HEIGHT);
  // Texts are tooltips only: no caption rows.
  toolbar->set_max_text_rows(0);
  // commands must hold n entries, and so must pictures and text_ids when given. Without pictures
  // each button gets -1, and without text_ids it gets text id 0, which is an empty text.
  for (int i = 0; i < n; ++i)
    toolbar_add_button(text_ids ? text_ids[i] : 0, *toolbar, commands[i], pictures ? pictures[i] : -1);
  parent.invalidate();
  return toolbar;
}
