// The material records a dialog edits and its three pages for the selected
// record's part: the look, the texture placement and the render header. The
// tree nodes' data name a record and a part as record * kPartsPerRecord + part.
// Both material dialogs keep one and add their own tree and steps around it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geom/model/o_ext.h"
#include "materials/dialogs/addrend_page.h"
#include "materials/dialogs/selectmat_page.h"
#include "materials/dialogs/texplace_page.h"
#include "platform/ui/dlg_template.h"

class CMatRecordPages {
 public:
  static constexpr std::int32_t kPartsPerRecord = 256;

  // The three pages as tabs of the tab control, the look first and shown.
  void AddPages(plat::TmplDialog& d, int tab);
  // The pages' values into the selected part and its record's header.
  void StorePages();
  // The selected part on the pages, titled "record" or "record:part"; the
  // pages' change calls are held back meanwhile.
  void ShowSelection();
  // A tree node's data as the selection, the pages stored first. False when
  // the selection stays or the data names no record (nothing selected then).
  bool MoveTo(std::intptr_t data);

  std::vector<std::unique_ptr<EXT_WORK>> records;
  CSelectMatDlg look;
  CTexPlaceDlg place;
  CAddRendDlg rend;
  int sel_record = -1, sel_part = -1;
  int busy = 0;  // set while the dialog itself fills the pages
};
