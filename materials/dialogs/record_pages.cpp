/*
 * Carries values between one selected part of a material record and the three tab pages that edit
 * it. A tree node's number picks the selection: MoveTo first writes the pages into the part being
 * left, then changes the indices, and ShowSelection fills the pages from the new part. With
 * nothing selected, storing and showing do nothing.
 */
#include "materials/dialogs/record_pages.h"

#include <string>

#include "frame/helpers/wnd_helpers.h"
#include "materials/dialogs/objmat_dlg.h"

namespace {
constexpr int kRecordLookPage = 6010, kRecordPlacePage = 6067, kRecordRenderPage = 6096;
}  // namespace

void CMatRecordPages::AddPages(plat::TmplDialog& d, int tab) {
  dlg_tab_add_page(d, tab, kRecordLookPage, -1, 1, &CSelectMatDlg::proc, "#3010", &look);
  dlg_tab_add_page(d, tab, kRecordPlacePage, -1, 0, &CTexPlaceDlg::proc, "#3009", &place);
  dlg_tab_add_page(d, tab, kRecordRenderPage, -1, 0, &CAddRendDlg::proc, "#3011", &rend);
}

void CMatRecordPages::StorePages() {
  if (sel_record < 0 || sel_part < 0) return;
  EXT_WORK& r = *records[static_cast<std::size_t>(sel_record)];
  const int i = sel_part;
  look.Read(&r.third[i], &r.material[i]);
  place.Read(&r.third[i], &r.mapping[i]);
  rend.Read(&r.state, &r.defaults);
}

void CMatRecordPages::ShowSelection() {
  if (sel_record < 0 || sel_part < 0) return;
  const EXT_WORK& r = *records[static_cast<std::size_t>(sel_record)];
  const int i = sel_part;
  std::string title = ObjMatPartName(r, 0, 0, 0);
  if (i > 0) title += ":" + ObjMatPartName(r, 0, 0, i);
  // The earlier value is put back instead of 0, so a caller that already set busy keeps it set.
  const int was = busy;
  busy = 1;
  look.Show(r.third[i], r.material[i]);
  look.SetTitle(title.c_str());
  place.Show(r.third[i], r.mapping[i]);
  place.SetTitle(title.c_str());
  rend.Show(static_cast<std::uint32_t>(r.state), r.defaults);
  busy = was;
}

bool CMatRecordPages::MoveTo(std::intptr_t data) {
  // Data 515 gives record 2 and part 3 (2 * 256 + 3). If record 2 has only three parts, part 0 is
  // selected instead.
  int r = static_cast<int>(data / kPartsPerRecord), i = static_cast<int>(data % kPartsPerRecord);
  if (r < 0 || r >= static_cast<int>(records.size())) r = -1, i = 0;
  if (r >= 0 && i >= records[static_cast<std::size_t>(r)]->part_count) i = 0;
  if (r == sel_record && i == sel_part) return false;
  StorePages();
  sel_record = r, sel_part = i;
  return r >= 0;
}
