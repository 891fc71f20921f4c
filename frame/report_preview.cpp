/*
 * Shows reports in preview child windows and drives the report library's form through numbered
 * actions. Opening makes a record, then the MDI child, then a client window whose creation builds
 * the form and the report. Once the client exists, its user value owns the record, and destroying
 * the client closes the form and frees it. Menu commands and the form's own news both update the
 * record, which the status cell and the command states then read through the active child. The
 * library module has to be set before the first preview is opened, because it is passed on when
 * the form is made.
 */
#include "frame/report_preview.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/binding/libbind.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/status_bar.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/window_seams.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

void* report_preview_module = nullptr;

constexpr const char* kKindClass = "RepPreviewMDI";
constexpr const char* kClientClass = "RepPreviewClient";
constexpr int kPageText = 6112, kOfText = 6113, kSaveTitle = 6127;
constexpr int kPreparedReportKind = 26;
constexpr std::uint16_t kChecked = 256, kDisabled = 512;
constexpr int kClientWidth = 800, kClientHeight = 600;

// The library's action codes.
enum : int {
  kClose = 114, kGoTo = 160, kSetZoom = 161, kFitPage = 162, kFitWidth = 163, kPrint = 164, kSetup = 165,
  kAttach = 166, kPageCount = 167, kCurrentPage = 168, kSave = 169,
};

// The WM_USER news of the form.
enum : std::uintptr_t { kPagesMade = 1, kClickFitted = 2, kClickZoomAsked = 3, kZoomSet = 4 };

// Shared by all previews and kept between saves; it ends with a slash once a save has set it.
std::string g_save_folder;

// Gives null for a missing or destroyed window and for one whose user value was cleared, so
// callers must test the result before each use.
PREVIEW_RECORD* record_of(plat::WindowHandle client) {
  return client && plat::wnd_exists(client) ? reinterpret_cast<PREVIEW_RECORD*>(plat::wnd_user(client)) : nullptr;
}

// The client window of each preview child.
struct ChildClient {
  plat::WindowHandle child, client;
};
// An entry is added when a preview opens and removed when its client is destroyed. Commands and
// the active-preview lookup both go through it.
std::vector<ChildClient> g_clients;

plat::WindowHandle client_of(plat::WindowHandle child) {
  for (const ChildClient& c : g_clients)
    if (c.child == child) return c.client;
  return nullptr;
}

// The target must have room for PREVIEW_TEXT_MAX + 1 characters; longer text is cut and null
// becomes an empty string.
void copy_text(char* out, const char* text) { std::snprintf(out, PREVIEW_TEXT_MAX + 1, "%.257s", text ? text : ""); }

void read_pages(PREVIEW_RECORD& r) {
  report_form_action(r.form, kCurrentPage, &r.current_page);
  report_form_action(r.form, kPageCount, &r.page_count);
}

// The page number travels in the pointer argument itself, not behind it. The current page is then
// read back, so the record holds what the form reports and not merely what was asked for.
void go_to(PREVIEW_RECORD& r, int page) {
  report_form_action(r.form, kGoTo, reinterpret_cast<void*>(static_cast<std::intptr_t>(page)));
  report_form_action(r.form, kCurrentPage, &r.current_page);
}

void fit(PREVIEW_RECORD& r, int action, int mode) {
  // Saved first, because the action below lets the form write its new zoom straight into r.zoom.
  r.previous_zoom = r.zoom;
  report_form_action(r.form, action, &r.zoom);
  r.zoom_mode = mode;
}

// The index is not checked here, so callers must pass 0 to PREVIEW_PRESETS - 1. Zoom mode 2 means
// a fixed zoom, beside 0 for fit to page and 1 for fit to width.
void preset(PREVIEW_RECORD& r, int index) {
  r.preset = index;
  r.zoom_mode = 2;
  r.previous_zoom = r.zoom;
  r.zoom = preview_zoom_presets[index];
  report_form_action(r.form, kSetZoom, reinterpret_cast<void*>(static_cast<std::intptr_t>(r.zoom)));
}

// The kind's menu bar and the status cell show the new state.
void refresh(const PREVIEW_RECORD& r) {
  if (const std::int32_t kind = kind_of_window(r.child)) kind_refresh_menu(kind);
  if (bars_state.status_bar.window && plat::wnd_exists(bars_state.status_bar.window))
    plat::wnd_invalidate(bars_state.status_bar.window);
}

int close_window(PREVIEW_RECORD* r) {
  // Both handles are copied first, because the record no longer exists after the next call.
  const plat::WindowHandle child = r->child, client = r->client;
  plat::wnd_destroy(client);  // WM_DESTROY closes the form and frees the record
  if (child) frame_host().request_close(child);
  return 1;
}

int handle_command(PREVIEW_RECORD& r, std::uint32_t id) {
  const bool known = r.page_count > 0 && r.current_page > 0;
  switch (id) {
    case PREVIEW_FIRST_PAGE:
      if (known && r.current_page > 1) go_to(r, 1);
      break;
    case PREVIEW_LAST_PAGE:
      if (r.current_page < r.page_count) go_to(r, r.page_count);
      break;
    case PREVIEW_NEXT_PAGE:
      if (r.current_page < r.page_count) go_to(r, r.current_page + 1);
      break;
    case PREVIEW_PREVIOUS_PAGE:
      if (r.current_page > 1) go_to(r, r.current_page - 1);
      break;
    case PREVIEW_FIT_PAGE: fit(r, kFitPage, 0); break;
    case PREVIEW_FIT_WIDTH: fit(r, kFitWidth, 1); break;
    case PREVIEW_PRINT: report_form_action(r.form, kPrint, nullptr); break;
    case PREVIEW_PRINTER_SETUP: report_form_action(r.form, kSetup, nullptr); break;
    // Returns at once: the record is freed by now, so the refresh below must not touch it.
    case PREVIEW_CLOSE: return close_window(&r);
    case PREVIEW_ZOOM_IN:
      // Takes the first preset above the present zoom, which need not be a preset itself: from a
      // fitted 87 it goes to the next larger entry. This relies on the table rising. Above the
      // last entry nothing changes.
      for (int i = 0; i < PREVIEW_PRESETS; ++i)
        if (preview_zoom_presets[i] > r.zoom) {
          preset(r, i);
          break;
        }
      break;
    case PREVIEW_ZOOM_OUT:
      // The same search from the top end, giving the nearest smaller preset.
      for (int i = PREVIEW_PRESETS - 1; i >= 0; --i)
        if (preview_zoom_presets[i] < r.zoom) {
          preset(r, i);
          break;
        }
      break;
    case PREVIEW_SAVE:
    case PREVIEW_SAVE_AS: report_preview_save(&r); break;
    default:
      if (id >= PREVIEW_PRESET_FIRST && id <= PREVIEW_PRESET_LAST) {
        preset(r, static_cast<int>(id - PREVIEW_PRESET_FIRST));
        break;
      }
      // An unknown id is answered with 0 and no refresh, which report_preview_command passes on as
      // not handled.
      return 0;
  }
  refresh(r);
  return 1;
}

// Here the form has already changed, or asks something, so for clicks and set zooms only the
// record is updated and no zoom action goes back. With zoom 100, a click that fits to 62 stores
// 100 as the previous zoom, and the next kClickZoomAsked is answered with 100.
std::intptr_t handle_news(PREVIEW_RECORD& r, std::uintptr_t what, std::intptr_t value) {
  std::intptr_t answer = 0;
  switch (what) {
    case kPagesMade: fit(r, kFitPage, 0); break;
    case kClickFitted:
      r.previous_zoom = r.zoom;
      r.zoom = static_cast<int>(value);
      r.zoom_mode = 0;
      break;
    case kClickZoomAsked: answer = r.previous_zoom; break;
    case kZoomSet:
      r.previous_zoom = r.zoom;
      r.zoom = static_cast<int>(value);
      r.zoom_mode = 2;
      // A zoom that equals no preset leaves the old preset index in place.
      for (int i = 0; i < PREVIEW_PRESETS; ++i)
        if (preview_zoom_presets[i] == r.zoom) r.preset = i;
      break;
    default: return 0;
  }
  refresh(r);
  return answer;
}

void form_to_client_size(const PREVIEW_RECORD& r) {
  int w = 0, h = 0;
  plat::wnd_client_size(r.client, &w, &h);
  report_set_form_size(r.form, w, h);
}

}  // namespace

// With a null form the report is made without any preview window.
int report_print_direct(const char* kind, const char* text, const char* data) {
  report_create_reports(nullptr, kind, text, data);
  return 1;
}

std::intptr_t report_preview_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
  switch (message) {
    case plat::WM_CREATE: {
      auto* r = reinterpret_cast<PREVIEW_RECORD*>(reinterpret_cast<const plat::WndCreate*>(lparam)->user);
      // A window made without a record cannot work, so -1 refuses its creation.
      if (!r) return -1;
      r->client = window;
      r->form = report_create_preview_form(window, report_preview_module);
      if (r->form) r->report = report_create_reports(r->form, r->kind, r->title, r->data);
      // Reached with a null report both when the form failed and when only the report did; a form
      // that was made is closed again here.
      if (!r->report) {
        if (r->form) report_form_action(r->form, kClose, nullptr);
        r->form = nullptr;
        // The opener frees the record; the window's end must not.
        plat::wnd_set_user(window, 0);
        return -1;
      }
      // The form's news (pages made, clicks) come as WM_USER.
      plat::ui().set_window_handler(window, [window](unsigned m, std::uintptr_t w, std::intptr_t l) {
        // The handler captures only the window handle and the record is looked up anew for each
        // message, so it never holds a pointer to a freed record.
        return std::optional<std::intptr_t>(report_preview_proc(window, m, w, l));
      });
      return 0;
    }
    case plat::WM_SIZE:
      // Sizes may arrive before there is a form, so those are passed over; report_preview_open
      // sets the size once the client is embedded.
      if (PREVIEW_RECORD* r = record_of(window); r && r->form) form_to_client_size(*r);
      return 0;
    case plat::WM_COMMAND:
      if (PREVIEW_RECORD* r = record_of(window); r && r->form)
        return handle_command(*r, static_cast<std::uint32_t>(wparam & 0xFFFF));
      return 0;
    case plat::WM_USER:
      if (PREVIEW_RECORD* r = record_of(window); r && r->form) return handle_news(*r, wparam, lparam);
      return 0;
    case plat::WM_DESTROY: {
      PREVIEW_RECORD* r = record_of(window);
      // The handler and the list entry go before the record does, so neither can lead a later call
      // to it.
      plat::ui().set_window_handler(window, nullptr);
      for (auto it = g_clients.begin(); it != g_clients.end(); ++it)
        if (it->client == window) {
          g_clients.erase(it);
          break;
        }
      // The user value was cleared because creation failed, and the record still belongs to
      // report_preview_open.
      if (!r) return 0;
      // Cleared before the form is closed, so that any message sent meanwhile finds no record.
      plat::wnd_set_user(window, 0);
      if (r->form) report_form_action(r->form, kClose, nullptr);
      delete r;
      return 0;
    }
    default: return 0;
  }
}

int report_preview_open(const char* kind, const char* title, const char* data) {
  auto* r = new PREVIEW_RECORD{};
  r->data = data;
  r->preset = 3;
  r->previous_zoom = r->zoom = 100;
  copy_text(r->kind, kind);
  copy_text(r->title, title);
  plat::wnd_register_class(kClientClass, &report_preview_proc);
  const std::int32_t k = kind_by_class_name(kKindClass);
  r->child = k ? kind_create_window(k, reinterpret_cast<std::intptr_t>(r)) : nullptr;
  // No client has taken the record over yet, so it is freed here. An unregistered window kind ends
  // here too.
  if (!r->child) {
    delete r;
    return 0;
  }
  plat::WindowHandle client = plat::wnd_create(kClientClass, nullptr, {0, 0, kClientWidth, kClientHeight}, 0,
                                               reinterpret_cast<std::intptr_t>(r));
  // A refused WM_CREATE has left the record to this function, and the child made for it has to be
  // closed as well.
  if (!client) {
    frame_host().request_close(r->child);
    delete r;
    return 0;
  }
  frame_host().embed_child_client(r->child, client);
  g_clients.push_back({r->child, client});
  frame_host().set_child_title(r->child, r->title);
  // Embedding may have changed the client's size, so the form is fitted only now. The report is
  // then attached before the form is shown, and the page numbers are read after that.
  form_to_client_size(*r);
  report_form_action(r->form, kAttach, r->report);
  report_form_show(r->form, 1);
  read_pages(*r);
  plat::wnd_show(client, true);
  refresh(*r);
  return 1;
}

PREVIEW_RECORD* report_preview_active() {
  // When the active child is no preview, client_of gives null and record_of passes that on.
  PREVIEW_RECORD* r = record_of(client_of(frame_host().active_child()));
  return r && r->form ? r : nullptr;
}

int report_preview_status(plat::Surface2D* surface, const plat::UiRect& cell) {
  const PREVIEW_RECORD* r = report_preview_active();
  if (!r || !surface) return 0;
  char text[128];
  // Both texts come through one buffer: the first is copied before the second loads.
  const std::string page = txt_load(kPageText);
  // Nothing is put between the parts, so the loaded texts must bring their own spaces around the
  // numbers.
  std::snprintf(text, sizeof text, "%s%d%s%d", page.c_str(), r->current_page, txt_load(kOfText), r->page_count);
  return status_rect_text_draw(surface, cell, text, plat::ui().system_color(18), false);
}

// Query 1 tells whether an id is one of the zoom choices that can carry a check mark, and needs no
// open preview. Query 0 gives the real state for the active preview. An answer of 0 means the id
// or query is not dealt with here.
int report_preview_command_state(int query, std::int32_t id, std::uint16_t* state) {
  const bool zoom_ids = id == static_cast<std::int32_t>(PREVIEW_FIT_PAGE) ||
                        id == static_cast<std::int32_t>(PREVIEW_FIT_WIDTH) ||
                        (id >= static_cast<std::int32_t>(PREVIEW_PRESET_FIRST) &&
                         id <= static_cast<std::int32_t>(PREVIEW_PRESET_LAST));
  if (query == 1) {
    if (!zoom_ids) return 0;
    if (state) *state = kChecked;
    return 1;
  }
  if (query != 0) return 0;
  const PREVIEW_RECORD* r = report_preview_active();
  if (!r || !state) return 0;
  bool disabled = false, checked = false;
  switch (id) {
    case PREVIEW_FIRST_PAGE:
    // On page 1 of 5 these two are disabled, while last and next stay enabled; a report of one
    // page disables all four.
    case PREVIEW_PREVIOUS_PAGE: disabled = !(r->page_count >= 2 && r->current_page >= 2); break;
    case PREVIEW_LAST_PAGE:
    case PREVIEW_NEXT_PAGE: disabled = !(r->page_count >= 2 && r->current_page < r->page_count); break;
    case PREVIEW_FIT_PAGE: checked = r->zoom_mode == 0; break;
    case PREVIEW_FIT_WIDTH: checked = r->zoom_mode == 1; break;
    // The limits 300 and 10 are written out here and not read from the preset table, so a change
    // of its ends has to be made here as well.
    case PREVIEW_ZOOM_IN: disabled = r->zoom >= 300; break;
    case PREVIEW_ZOOM_OUT: disabled = r->zoom <= 10; break;
    default:
      if (id >= static_cast<std::int32_t>(PREVIEW_PRESET_FIRST) && id <= static_cast<std::int32_t>(PREVIEW_PRESET_LAST)) {
        // Goes by the zoom value, not the mode, so a fit that happens to land on a preset checks
        // both the fit command and that preset.
        checked = r->zoom == preview_zoom_presets[id - PREVIEW_PRESET_FIRST];
        break;
      }
      return 0;
  }
  *state = static_cast<std::uint16_t>((disabled ? kDisabled : 0) | (checked ? kChecked : 0));
  return 1;
}

int report_preview_save(PREVIEW_RECORD* record) {
  if (!record || !record->form) return 0;
  // The user folder is only the starting point; after an accepted save the chosen folder takes its
  // place.
  if (g_save_folder.empty() && app_record) g_save_folder = app_record->user_folder;
  plat::UiFileDialog dialog;
  dialog.title = txt_load(kSaveTitle);
  dialog.filter = ftype_filter_build1(1, kPreparedReportKind, 0);
  dialog.save = true;
  dialog.path = g_save_folder;
  if (!plat::ui().choose_file(plat::ui().main_window(), dialog)) return 0;
  const std::size_t slash = dialog.path.find_last_of('/');
  // Keeps the slash: "/a/b/c.x" gives "/a/b/". A path without a slash leaves the remembered folder
  // as it was.
  if (slash != std::string::npos) g_save_folder = dialog.path.substr(0, slash + 1);
  report_form_action(record->form, kSave, const_cast<char*>(dialog.path.c_str()));
  return 1;
}

// Adapts the drawing to a status item's call; the device must really be a Surface2D, since the
// cast is unchecked.
int report_preview_status_item(std::int32_t, void* device, const plat::UiRect* cell, int) {
  return cell ? report_preview_status(static_cast<plat::Surface2D*>(device), *cell) : 0;
}

int report_preview_command(plat::WindowHandle child, std::uint32_t id) {
  const plat::WindowHandle client = client_of(child);
  if (!client || !record_of(client)) return 0;
  // Sent, not posted, so the answer of handle_command comes back and tells the caller whether the
  // id was taken.
  return plat::wnd_send(client, plat::WM_COMMAND, id, 0) != 0;
}

void report_preview_install() {
  // A window kind installed earlier (the text editor) passes the preview's ids on itself.
  if (!frame_window_seams.kind_child_command) frame_window_seams.kind_child_command = &report_preview_command;
  // Fills the slot only when it is empty, so the order of installing decides who answers; the two
  // trailing arguments are not needed here.
  if (!frame_seams.menuid.child_state)
    frame_seams.menuid.child_state = [](int query, std::int32_t id, std::uint16_t* state, std::intptr_t,
                                        std::intptr_t) { return report_preview_command_state(query, id, state); };
}

void report_preview_set_module(void* module) { report_preview_module = module; }
