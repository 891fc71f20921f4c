/*
 * Hosts the drawing program's view control in a modal dialog and lets a caller's callback draw
 * into its document. Run opens the dialog; on WM_INITDIALOG proc binds control_ and fills export_,
 * and ends the dialog at once when there is no document. The menu, the combo box and the export
 * button lead to Command, which hands export_ to the callback, saves the file or sends a view
 * command. The callback's drawing comes back through the hooks set by kompas_install, whose void*
 * document has to be that same export_.
 */
#include "exchange/kompas/kompas_dlg.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cdwdraw/cdwdraw.h"
#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/drawing/drawing_doc.h"
#include "furniture/elements/seams.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlg_place.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int TXT_REPLACE_FILE = 15501;

plat::WindowHandle main_window() {
  return ui_record ? static_cast<plat::WindowHandle>(ui_record->main_window) : nullptr;
}

// The entry table's object over the dialog.
class KompasEntry final : public DlgEntryObject {
 public:
  // Builds the dialog from up to two values, the title and the callback; a missing one counts as
  // null. Run before this answers DLG_END_FAILED.
  void TakeValues(void* const* values, int count) override {
    const char* title = count > 0 ? static_cast<const char*>(values[0]) : nullptr;
    dialog_ = std::make_unique<CKompasDraftDlg>(title, count > 1 ? values[1] : nullptr);
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  // Private, so outside code can end the object only through Destroy, which deletes it; it
  // therefore has to come from new, as in kompas_install.
  ~KompasEntry() = default;
  std::unique_ptr<CKompasDraftDlg> dialog_;
};

CDW_EXPORT* doc(void* d) { return static_cast<CDW_EXPORT*>(d); }

// The dialog's placement under its settings name: "flags,show,left,top,right,bottom",
// the right and bottom edges those of its client area. The size comes back; the
// host places the dialog.
constexpr const char* kPlacementKey = "Kompas.Draft";

void save_placement(plat::TmplDialog& d) { dlg_placement_save(d, kPlacementKey); }

void restore_size(plat::TmplDialog& d) {
  std::string text;
  opt_get_string(&text, kPlacementKey, "");
  int v[6] = {};
  // Fewer than six numbers, as with nothing stored, keeps the template's size.
  // "0,1,100,80,900,680" gives w = 900 - 100 = 800 and h = 680 - 80 = 600.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return;
  const int w = v[4] - v[2], h = v[5] - v[3];
  const plat::UiRect client = d.rect(0);
  // Never smaller than the template, never beyond the screen.
  const plat::UiRect area = plat::ui().work_area();
  // A size out of bounds is dropped whole, not clamped to the nearest one allowed.
  if (w < client.right - client.left || h < client.bottom - client.top) return;
  if (w > area.right - area.left || h > area.bottom - area.top) return;
  const plat::UiRect at = plat::ui().window_rect(d.handle());
  plat::ui().window_move(d.handle(), {at.left, at.top, at.left + w, at.top + h});
}

}  // namespace

CKompasDraftDlg::CKompasDraftDlg(const char* title, void* callback) : title_(title ? title : ""), callback_(callback) {}

int CKompasDraftDlg::Run() {
  const std::string name = "#" + std::to_string(KOMPAS_DLG_TEMPLATE);
  const int code = plat::tmpl_host().run_modal(main_window(), name.c_str(), &proc, this, 0);
  // The dialog is gone: the document hears of it, then both drivers go.
  if (export_.main.holds()) cdw_close(&export_);
  // Only after the close, which still calls through main.
  cdw_server_release(&export_);
  return code == plat::TMPL_MISSING ? DLG_END_FAILED : code;
}

std::intptr_t CKompasDraftDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                    void* context) {
  auto* self = static_cast<CKompasDraftDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      if (!self->title_.empty()) d.set_caption(self->title_.c_str());
      plat::UiBackend& ui = plat::ui();
      const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
      self->control_.Attach(d.control_object(KOMPAS_ID_CONTROL));
      cdw_server_attach(&self->export_, &self->control_);
      // Put back before the test below, so the early return leaves no wait cursor behind.
      ui.set_cursor(kept);
      // Neither attach result is tested above: without a control object or without its document
      // main stays empty, and this one check catches both.
      if (!cdw_server_is_open(&self->export_)) {
        d.end(DLG_END_FAILED);
        return 0;
      }
      d.show(KOMPAS_ID_COMBO, false);
      const int fields = txt_res_field_count(KOMPAS_MENU_TEXT);
      for (int i = 0; i < fields; ++i) {
        const std::string field = txt_res_field(KOMPAS_MENU_TEXT, i);
        d.list_add(KOMPAS_ID_COMBO, field.c_str());
      }
      // The start rectangles are taken before restore_size, whose window move can bring a WM_SIZE;
      // layout measures against them.
      self->client_ = d.rect(0);
      for (int id : {int(plat::IDOK), int(KOMPAS_ID_EXPORT), int(KOMPAS_ID_MENU), int(KOMPAS_ID_CONTROL)})
        self->anchors_.push_back({id, d.rect(id)});
      restore_size(d);
      return 1;
    }
    case plat::WM_SIZE: self->layout(d); return 0;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK || id == plat::IDCANCEL) {
        save_placement(d);
        d.end(id == plat::IDOK ? DLG_END_OK : DLG_END_CANCEL);
      } else if (id == KOMPAS_ID_EXPORT) {
        self->Command(d, 13);
        self->control_.cdw_view_command(cdwdraw::kViewRedraw);
      } else if (id == KOMPAS_ID_MENU) {
        std::vector<plat::UiMenuItem> items;
        const int fields = txt_res_field_count(KOMPAS_MENU_TEXT);
        // A field starting with "-" becomes a separator but still uses up its number, so ids
        // follow the order of the text: field 8 gives id 1009, which runs Command 9.
        for (int i = 0; i < fields; ++i) {
          const std::string field = txt_res_field(KOMPAS_MENU_TEXT, i);
          if (!field.empty() && field[0] == '-') items.push_back({0, {}, true, false, false});
          else items.push_back({KOMPAS_FIRST_COMMAND + i + 1, field, false, false, false});
        }
        const plat::UiRect r = d.rect(KOMPAS_ID_MENU);
        // The command comes back as a message once the menu is gone.
        plat::ui().popup_menu_to(d.handle(), items, r.left, r.bottom, [&d](int command) {
          d.post(plat::WM_COMMAND, plat::make_wparam(unsigned(command), 0), 0);
        });
      } else if (id == KOMPAS_ID_COMBO) {
        if (code == plat::CBN_SELCHANGE) self->Command(d, d.list_selection(KOMPAS_ID_COMBO));
      } else if (id > KOMPAS_FIRST_COMMAND) {
        self->Command(d, id - KOMPAS_FIRST_COMMAND);
      }
      return 1;
    }
    default: return 0;
  }
}

void CKompasDraftDlg::layout(plat::TmplDialog& d) {
  const plat::UiRect now = d.rect(0);
  if (client_.right <= client_.left || anchors_.empty()) return;
  // The differences are against the start, not the last size, so repeated resizing does not add
  // up. Grown by 100 x 50, the control gets 100 wider and 50 taller, OK and the export button move
  // 100 right and 50 down, and the menu button moves only down.
  const int dx = (now.right - now.left) - (client_.right - client_.left);
  const int dy = (now.bottom - now.top) - (client_.bottom - client_.top);
  for (const Anchor& a : anchors_) {
    plat::UiRect r = a.rect;
    if (a.id == KOMPAS_ID_CONTROL) {
      r.right += dx, r.bottom += dy;  // fills the dialog
    } else {
      r.top += dy, r.bottom += dy;  // the buttons stay on the bottom edge
      if (a.id != KOMPAS_ID_MENU) r.left += dx, r.right += dx;
    }
    d.move(a.id, r);
  }
}

void CKompasDraftDlg::save_proposed(plat::TmplDialog& d) {
  const std::string name = cdw_proposed_name();
  std::error_code ec;
  // With the error_code form a failed check throws nothing and answers false, so the save then
  // goes ahead without the question.
  if (std::filesystem::exists(plat::cp1251_to_utf8(name), ec)) {
    const std::string question = std::string(txt_load(TXT_REPLACE_FILE)) + " " + name + "?";
    if (ui_message_box(d.handle(), question.c_str(), d.caption().c_str(), plat::MB_YESNO | plat::MB_ICONQUESTION, 0) !=
        plat::IDYES)
      return;
  }
  cdw_save_document(&export_, name.c_str());
}

void CKompasDraftDlg::Command(plat::TmplDialog& d, int a) {
  cdw_server_create(&export_);
  // Numbers 1 to 5 pass straight through as view commands, while 6 and 8 share one. 7, 11 and
  // numbers not listed do nothing in this chain, yet the focus still moves below.
  if (a >= 1 && a <= 5) {
    if (cdw_doc_state(&export_)) control_.cdw_view_command(a);
  } else if (a == 6 || a == 8) {
    if (cdw_doc_state(&export_)) control_.cdw_view_command(cdwdraw::kViewClear);
  } else if (a == 9) {
    save_proposed(d);
  } else if (a == 10) {
    // The empty name makes cdw_save_document ask through the file choice; 9 instead takes the
    // proposed name and asks only before replacing a file.
    cdw_save_document(&export_, "");
  } else if (a == 12 || a == 13) {
    // The stored void* is cast back to a function here, so whoever supplies it must hand over one
    // that can be called as a DrawingExportCallback; with null these commands draw nothing.
    if (callback_) reinterpret_cast<DrawingExportCallback>(callback_)(&export_);
  }
  d.set_focus(KOMPAS_ID_CONTROL);
}

int kompas_dialog_run(const char* title, void* callback) { return RunKompasDraftDialog(title, callback); }

void kompas_install() {
  dlg_entry_seams.CKompasDraftDlg = [](int) -> DlgEntryObject* { return new KompasEntry(); };
  // The section drawing is exported through this dialog, its walk as the callback.
  furn_elem_seams.section.export_dialog = [](const char* caption, int (*walk)(void* document)) {
    // walk travels as a void* and becomes a function again in Command, which calls it with the
    // export object.
    return kompas_dialog_run(caption, reinterpret_cast<void*>(walk));
  };
  // The drawing hooks from here on cast their void* and forward it. doc checks nothing, so the
  // pointer has to be the CDW_EXPORT that Command gave to the callback.
  drawing_doc_seams.add_line = [](void* d, double x1, double y1, double x2, double y2, int style) {
    return cdw_add_line(doc(d), x1, y1, x2, y2, style);
  };
  drawing_doc_seams.add_circle = [](void* d, double x, double y, double r, int style) {
    return cdw_add_circle(doc(d), x, y, r, style);
  };
  drawing_doc_seams.add_text = [](void* d, double x, double y, double w, double h, double one, int flags,
                                  const char* text) { return cdw_add_text(doc(d), x, y, w, h, one, flags, text); };
  drawing_doc_seams.add_dimension = [](void* d, const double p1[2], const double p2[2], const double p3[2],
                                       int orientation, const char* texts, int flags) {
    return cdw_add_dimension(doc(d), p1, p2, p3, orientation, texts, flags);
  };
  drawing_doc_seams.begin_hatch = [](void* d, int kind, double angle, double s1, double s2, double x, double y) {
    return cdw_begin_hatch(doc(d), kind, angle, s1, s2, x, y);
  };
  drawing_doc_seams.end_object = [](void* d) { return cdw_end_object(doc(d)); };
  // The low half marks draft annotation blobs.
  std::uint32_t* tag = draft_blob_tag_ptr();
  *tag = (*tag & 0xFFFF0000u) | 402u;
}
