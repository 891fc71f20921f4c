/*
 * Runs a modal list of catalogue sets read from the TSet table and makes the choice current in the
 * shared tobj_state. PickCatalogueSet seeds a TObjSet from that state and runs it; Proc hands the
 * messages to Open, Ok and DrawPicture, which reach the window through d_. FillList puts the
 * records into rows_ and the list box in the same order, so a list index is also a row index for
 * Ok and DrawPicture. Ok leaves the choice in the public members, and PickCatalogueSet stores a
 * chosen set in tobj_state once the dialog has ended.
 */
#include "furniture/dialogs/set_dlg.h"

#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "dabrix/CADORecordset.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/ui/ui.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kSetTemplate = "#11544";

void set_copy_text(char (&out)[TOBJ_TEXT], const std::string& text) {
  // Cut to TOBJ_TEXT - 1 bytes so that the terminator fits; a longer text is shortened without
  // notice.
  const std::size_t n = std::min<std::size_t>(text.size(), TOBJ_TEXT - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

TObjSet::TObjSet(TObjState* state, int option_in) : option(option_in), state_(state) {}

int TObjSet::DoModal() {
  // Proc gets this object back as its context and sets d_ on WM_INITDIALOG; the pointer is good
  // only until the run returns.
  const int result = dlg_run_template(kSetTemplate, plat::ui().main_window(), &TObjSet::Proc, this, 1);
  d_ = nullptr;
  return result;
}

// False means there is nothing to choose from: no recordset, a failed query or no visible set.
// Open then disables OK.
bool TObjSet::FillList() {
  plat::TmplDialog& d = *d_;
  rows_.clear();
  if (!state_ || !state_->rs) return false;
  CADORecordset* rs = state_->rs;
  if (!tobj_open(rs, "SELECT SetCode, SetName, SetPrompt, SetDraw, DrawFolder FROM TSet where Visible ORDER BY USort"))
    return false;
  if (rs->GetRecordCount() > 0 && rs->MoveFirst())
    for (; !rs->IsEOF(); rs->MoveNext())
      rows_.push_back({static_cast<int>(tobj_int_field(rs, "SetCode")), tobj_text_field(rs, "SetName"),
                       tobj_text_field(rs, "SetDraw"), tobj_text_field(rs, "DrawFolder")});
  // Closed before the empty test, so the shared recordset is released on both ways out.
  rs->Close();
  if (rows_.empty()) return false;
  d.list_reset(SET_ID_LIST);
  // The first row stays selected when code is 0 or no row carries it.
  int select = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    d.list_add(SET_ID_LIST, rows_[i].name.c_str());
    if (code != 0 && rows_[i].code == code) select = static_cast<int>(i);
  }
  d.list_select(SET_ID_LIST, select);
  return true;
}

void TObjSet::Open() {
  plat::TmplDialog& d = *d_;
  cur_set_wait();
  if (tobj_user_level() != 0) {
    // With the box cleared and disabled, Ok reads the option as 0 whatever the caller passed in.
    d.set_check(SET_ID_OPTION, 0);
    d.enable(SET_ID_OPTION, false);
  } else {
    d.set_check(SET_ID_OPTION, option ? 1 : 0);
  }
  if (!FillList()) d.enable(plat::IDOK, false);
  d.set_check(SET_ID_NONE, code == 0 ? 1 : 0);
  d.enable(SET_ID_LIST, code != 0);
  cur_restore();
}

void TObjSet::Ok() {
  plat::TmplDialog& d = *d_;
  // A double click in the list calls Ok directly, so the disabled button has to be tested here
  // too.
  if (!d.enabled(plat::IDOK)) return;
  if (!state_ || !state_->rs) {
    d.end(plat::IDOK);
    return;
  }
  if (d.check(SET_ID_NONE) == 1) {
    name.clear();
    code = 0;
    tobj_set_pictures_folder("");
  } else {
    const int at = d.list_selection(SET_ID_LIST);
    if (rows_.empty() || at < 0 || at >= static_cast<int>(rows_.size())) {
      // Without a usable row the dialog ends as cancelled, and PickCatalogueSet changes nothing.
      d.end(plat::IDCANCEL);
      return;
    }
    const Row& r = rows_[static_cast<std::size_t>(at)];
    name = r.name;
    picture = r.draw;
    code = r.code;
    folder = tobj_set_folder_for(r.folder);
  }
  option = d.check(SET_ID_OPTION) == 1 ? 1 : 0;
  d.end(plat::IDOK);
}

void TObjSet::DrawPicture(plat::Surface2D* surface) {
  if (!surface || !d_) return;
  plat::TmplDialog& d = *d_;
  plat::UiRect r = d.rect(SET_ID_PICTURE);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  // Filled before the tests below, so a choice without a picture wipes the one drawn before.
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  const int at = d.list_selection(SET_ID_LIST);
  if (d.check(SET_ID_NONE) == 1 || at < 0 || at >= static_cast<int>(rows_.size())) return;
  const std::string& draw = rows_[static_cast<std::size_t>(at)].draw;
  // No separator is put between the two parts. An empty draw would leave the bare folder as the
  // path, hence the test that follows.
  const std::string path = tobj_default_pictures_folder() + draw;
  if (draw.empty() || !file_exists(path.c_str(), 0) || !app_seams.picture_file_draw) return;
  app_seams.picture_file_draw(surface, path.c_str(), &r);
}

std::intptr_t TObjSet::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context) {
  auto* self = static_cast<TObjSet*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->Open();
      return 1;
    case plat::WM_PAINT: self->DrawPicture(reinterpret_cast<plat::Surface2D*>(lparam)); return 0;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned notify = plat::hi_word(wparam);
      switch (id) {
        case SET_ID_NONE:
          d.enable(SET_ID_LIST, d.check(SET_ID_NONE) != 1);
          d.invalidate();
          return 1;
        case SET_ID_LIST:
          if (notify == plat::LBN_DBLCLK) self->Ok();
          else if (notify == plat::LBN_SELCHANGE) d.invalidate();
          return 1;
        case plat::IDOK: self->Ok(); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

int PickCatalogueSet(int* option) {
  TObjSet dialog(tobj_state, option ? *option : 0);
  if (tobj_state) {
    dialog.code = tobj_state->set_code;
    dialog.name = tobj_state->set_name;
    dialog.picture = tobj_state->set_draw;
  }
  // Kept before the run, because Ok overwrites dialog.code.
  const int current = dialog.code;
  if (dialog.DoModal() != plat::IDOK) return 0;
  // Runs while tobj_state still holds the old set; the new code and texts are stored further down.
  if (dialog.code != current) ClearCurrentSet();
  std::string echoed;
  if (dialog.code <= 0) {
    echoed = txt_res_field(TXT_SET_NONE, TXT_SET_NONE_FIELD);
  } else {
    if (option) *option = dialog.option;
    if (tobj_state) {
      tobj_state->set_code = dialog.code;
      set_copy_text(tobj_state->set_name, dialog.name);
      set_copy_text(tobj_state->set_draw, dialog.picture);
    }
    tobj_set_pictures_folder(dialog.folder);
    echoed = dialog.name;
  }
  tobj_refresh_title();
  catalogue_echo_pick(echoed);
  return 1;
}

void catalogue_echo_pick(const std::string& name) {
  cmdwnd_print("//", 1, 1, 1);
  cmdwnd_print(("\"" + name + "\"").c_str(), 1, 1, 1);
}
