// Slot 0: the OpenGL test dialog "GL_TEST" with its pages, run until OK or Cancel.
#include <cstring>

#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "render/gl/gl_backend.h"
#include "render/gl/gl_settings.h"
#include "render/ops/render_hooks.h"

namespace {

// What the dialog procedure and its pages share through their context pointer. The pages edit
// work, and dop_settings_dialog copies it to the live settings after any answer but Cancel or a
// missing template. The record outlives one run of the dialog, which lets the tab and the place
// survive a reopening.
struct GLTEST_RECORD {
  GL_CTX* tested = nullptr;        // the view's context; null: the test window
  int tab = 0;
  GL_SETTINGS work{}, start{};
  std::vector<plat::TmplDialog*> pages;
  plat::TmplDialog* dialog = nullptr;
  // Where Apply or Defaults left the dialog, to reopen it there.
  bool placed = false;
  plat::UiRect place{};
};

// Bytes 7 to 12 of the settings hold the six criteria in list order, each as an offset from text
// 6229: a 2 in byte 7 shows text 6231 in the top row. The list is rebuilt whole, so the caller
// passes the row to select again.
void criteria_fill(plat::TmplDialog& page, const GL_SETTINGS& s, int selected) {
  page.list_reset(1300);
  for (int i = 0; i < 6; ++i) page.list_add(1300, txt_load(6229 + s.b[7 + i]));
  page.list_select(1300, selected);
}

std::intptr_t info_page(plat::TmplDialog& page, unsigned message, std::uintptr_t wparam, std::intptr_t,
                        void* context) {
  auto* r = static_cast<GLTEST_RECORD*>(context);
  if (message == plat::WM_INITDIALOG) {
    std::string text = gl_info_text(r->tested);
    if (text.size() > 65000) text.resize(65000);
    page.set_text(1001, text.c_str());
    return 1;
  }
  if (message == plat::WM_COMMAND && (wparam & 0xFFFF) == 1201) {
    plat::UiFileDialog fd;
    fd.title = txt_load(6127);
    fd.filter = ftype_filter_one(23);
    fd.save = true;
    fd.path = std::string("J7GlInfo") + ftype_ext(23);
    if (!plat::ui().choose_file(page.handle(), fd)) return 1;
    // The text is read back from the control, so a report cut to 65000 characters is saved cut.
    // The chosen path is in code page 1251 and the writer takes UTF-8.
    if (!gl_info_save(plat::cp1251_to_utf8(fd.path), page.text(1001)))
      msg_box_by_id(page.handle(), 0x10, 6246, fd.path.c_str());
    return 1;
  }
  return 0;
}

std::intptr_t format_page(plat::TmplDialog& page, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void* context) {
  auto* r = static_cast<GLTEST_RECORD*>(context);
  GL_SETTINGS& s = r->work;
  if (message == plat::WM_INITDIALOG) {
    criteria_fill(page, s, 0);
    page.set_range(331, 10, 0);
    page.set_pos(331, 0);
    for (int i = 0; i < 3; ++i) {
      page.set_check(1251 + i, s.b[1] == i);
      page.set_check(1254 + i, s.b[2] == i);
    }
    return 1;
  }
  if (message == plat::WM_NOTIFY && wparam == 331 && lparam) {
    const auto* n = reinterpret_cast<const plat::UpDownNotify*>(lparam);
    const int sel = page.list_selection(1300);
    // A positive delta moves the selected criterion down. With row 2 selected, bytes 9 and 10
    // change places and the selection follows to row 3. No selection, or a step past either end,
    // changes nothing.
    const int to = sel + (n->delta > 0 ? 1 : -1);
    if (sel >= 0 && to >= 0 && to < 6) {
      std::swap(s.b[7 + sel], s.b[7 + to]);
      criteria_fill(page, s, to);
    }
    return 1;
  }
  if (message == plat::WM_COMMAND) {
    const int id = static_cast<int>(wparam & 0xFFFF);
    if (id >= 1251 && id <= 1253) s.b[1] = static_cast<std::uint8_t>(id - 1251);
    if (id >= 1254 && id <= 1256) s.b[2] = static_cast<std::uint8_t>(id - 1254);
  }
  return 0;
}

std::intptr_t buffers_page(plat::TmplDialog& page, unsigned message, std::uintptr_t wparam, std::intptr_t,
                           void* context) {
  auto* r = static_cast<GLTEST_RECORD*>(context);
  GL_SETTINGS& s = r->work;
  static const std::pair<int, std::uint8_t> kChecks[] = {{1221, GLS_PACKED}, {1222, GLS_BLUE_FIRST},
                                                        {1223, GLS_REVERSED}};
  if (message == plat::WM_INITDIALOG) {
    for (int t = 0; t < 2; ++t) {
      const int id = 1451 + t;
      page.list_reset(id);
      for (int i = 0; i < gl_state.buf_tables[t].count; ++i) {
        page.list_add(id, buf_method_text(t, i, 6212, 6216, 0).c_str());
        // The item data carries the method's id, and that id is what goes into the settings on a
        // change, not the row. List 1451 writes byte 3 and list 1452 byte 4.
        page.list_set_data(id, i, gl_state.buf_tables[t].entries[i].id);
      }
      page.list_select(id, gl_state.buf_tables[t].selected);
    }
    for (auto [id, bit] : kChecks) page.set_check(id, (s.b[5] & bit) ? 1 : 0);
    // These two boxes are worded the other way round from their bits: a tick means that the bit is
    // clear. The command branch below inverts them in the same way.
    page.set_check(1224, (s.b[5] & GLS_NO_PBUFFER) ? 0 : 1);
    page.set_check(1225, (s.b[5] & GLS_BUFFER_SWITCH) ? 0 : 1);
    return 1;
  }
  if (message == plat::WM_COMMAND) {
    const int id = static_cast<int>(wparam & 0xFFFF);
    if ((id == 1451 || id == 1452) && (wparam >> 16) == plat::CBN_SELCHANGE) {
      const int sel = page.list_selection(id);
      if (sel >= 0) s.b[3 + id - 1451] = static_cast<std::uint8_t>(page.list_data(id, sel));
    }
    for (auto [cid, bit] : kChecks)
      if (id == cid) s.b[5] = static_cast<std::uint8_t>(page.check(id) ? s.b[5] | bit : s.b[5] & ~bit);
    if (id == 1224) s.b[5] = static_cast<std::uint8_t>(page.check(id) ? s.b[5] & ~GLS_NO_PBUFFER : s.b[5] | GLS_NO_PBUFFER);
    if (id == 1225)
      s.b[5] = static_cast<std::uint8_t>(page.check(id) ? s.b[5] & ~GLS_BUFFER_SWITCH : s.b[5] | GLS_BUFFER_SWITCH);
  }
  return 0;
}

// Clearing the list makes a second call do nothing. That matters because the button handlers close
// the pages before ending the dialog, and dop_settings_dialog calls this again after the modal
// run.
void pages_close(GLTEST_RECORD& r) {
  for (plat::TmplDialog* p : r.pages) plat::tmpl_host().destroy_modeless(p);
  r.pages.clear();
}

void page_show(GLTEST_RECORD& r, int index) {
  for (std::size_t i = 0; i < r.pages.size(); ++i)
    if (r.pages[i]) plat::ui().window_show(r.pages[i]->handle(), static_cast<int>(i) == index);
}

std::intptr_t gltest_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                          void* context) {
  auto* r = static_cast<GLTEST_RECORD*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      r->dialog = &d;
      struct Page {
        int text;
        const char* name;
        plat::TmplProc proc;
      };
      const Page pages[] = {{6222, "GL_INFO_UNMODAL", info_page},
                            {6223, "GL_FORMAT_UNMODAL", format_page},
                            {6221, "GL_BUF_UNMODAL", buffers_page}};
      // Without an OpenGL view the test window shows no buffers page.
      const int count = r->tested ? 3 : 2;
      for (int i = 0; i < count; ++i) {
        d.tab_add(1280, txt_load(pages[i].text));
        // The pages are created in tab order, so a tab number is also an index into r->pages: 0
        // information, 1 format, 2 buffers. Each page gets the same record as its context.
        r->pages.push_back(plat::tmpl_host().create_modeless(d.handle(), pages[i].name, pages[i].proc, r, 0));
      }
      d.tab_select(1280, r->tab);
      page_show(*r, r->tab);
      if (r->placed) plat::ui().window_move(d.handle(), r->place);
      return 1;
    }
    case plat::WM_NOTIFY:
      if (wparam == 1280) {
        r->tab = d.tab_selection(1280);
        page_show(*r, r->tab);
      }
      return 1;
    case plat::WM_CLOSE:
      // Closing the window is turned into the Cancel command, so the pages are taken down on the
      // same path.
      d.post(plat::WM_COMMAND, 2, 0);
      return 1;
    case plat::WM_COMMAND:
      switch (wparam & 0xFFFF) {
        case 1:
          r->tab = d.tab_selection(1280);
          pages_close(*r);
          // The answer steers the loop in dop_settings_dialog: 1 applies and leaves, 0 leaves
          // without applying, 2 applies and opens the dialog again.
          d.end(1);
          return 1;
        case 2:
          pages_close(*r);
          d.end(0);
          return 1;
        case 1202:
          // Defaults replaces the edited copy and then goes on as Apply, so the reset takes effect
          // at once. The information page uses 1201 for its save button, but handles it in its own
          // procedure.
          glset_reset_defaults(r->work);
          [[fallthrough]];
        case 1201:
          r->tab = d.tab_selection(1280);
          r->place = plat::ui().window_rect(d.handle());
          r->placed = true;
          pages_close(*r);
          d.end(2);
          return 1;
        case 80:
          if (render_hooks.help_topic) render_hooks.help_topic(12027);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

}  // namespace

bool gl_info_save(const std::string& utf8_path, const std::string& text) {
  // The platform's one writer: a failed write keeps the old file.
  return plat::write_file_atomic(utf8_path, text);
}

int gltest_last_answer = 0;
int gltest_passes = 0;

// Runs the dialog until OK, Cancel or a missing template. Each pass starts from a fresh copy of
// the live settings, so Cancel drops the edits made since the last Apply and keeps what was
// applied before.
void dop_settings_dialog() {
  GLTEST_RECORD r;
  int tab = 0;
  for (bool first = true;; first = false) {
    // Asked again on each pass, because applying takes the views out of OpenGL and back, and the
    // context of the pass before may be gone.
    r.tested = render_hooks.tested_view_context ? render_hooks.tested_view_context() : nullptr;
    if (!r.tested && first) {
      // No OpenGL view: the dialog tests its test window.
      plat::ui().beep(0);
      msg_box_by_id(nullptr, 0x40, 6211);
    }
    r.start = gl_state.gl_settings;
    r.work = gl_state.gl_settings;
    // Tab 2 is the buffers page, which does not exist without a tested context, so the first page
    // is opened instead.
    r.tab = (!r.tested && tab == 2) ? 0 : tab;
    r.pages.clear();
    const int answer = plat::tmpl_host().run_modal(plat::ui().main_window(), "GL_TEST", gltest_proc, &r, 0);
    pages_close(r);
    gltest_last_answer = answer;
    ++gltest_passes;
    if (answer == plat::TMPL_MISSING) {
      // A template that cannot be loaded ends the loop instead of reopening it.
      msg_box_by_id(nullptr, 0x10, 6213, "GL_TEST");
      return;
    }
    if (answer == 0) return;
    // The order matters: the views leave OpenGL while the old settings still hold, then the
    // settings change and the pixel format is forgotten, and the views that return get contexts
    // chosen by the new settings.
    if (render_hooks.views_leave_gl) render_hooks.views_leave_gl();
    gl_state.gl_settings = r.work;
    gl_forget_format();
    if (render_hooks.views_back_to_gl) render_hooks.views_back_to_gl();
    glset_save();
    tab = r.tab;
    if (answer == 1) return;
  }
}
