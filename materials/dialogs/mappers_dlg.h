// The mapper dialog: the looks and texture placement of the parts of one or
// more furniture elements whose assignments live in mapping sets rather than
// on scene objects. Each set becomes a material record (every part present
// and its own, every value set); the tree lists the elements and their parts
// by their mapper's names, the three pages of the object material dialog edit
// the selected one, and a part whose look was changed shows a "*". No state
// images and no preview. OK converts the records back into the sets; Cancel
// leaves them as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/params/mapset.h"
#include "geom/model/o_ext.h"
#include "materials/dialogs/record_pages.h"
#include "platform/ui/dlg_template.h"

// A set as a material record: its mapper code as the named list (state bit
// 0x20000), its header with every render bit, and per variant (at most 256)
// a present, own part whose value mask has every bit; a variant not set
// takes variant 0's look and placement.
void unipar_set_to_record(const MAPSET& set, EXT_WORK* record);
// The record back into the set: the header fields the record sets (a clear
// render bit gives that field's default), and per part up to the smaller
// count its own flag, its look (0 without mask bit 0) and its placement (the
// default for a field without its bit).
void unipar_set_from_record(const EXT_WORK& record, MAPSET* set);

class CSetMappersDlg {
 public:
  enum : int { kTemplate = 3015, ID_TAB = 1044, ID_TREE = 1057 };

  // Copies of the sets as records; a title replaces the template's caption.
  CSetMappersDlg(MAPSET* const* sets, int count, const char* title);

  // The modal run's end code (1 OK, 2 Cancel, -1 without the template or sets).
  int Run();
  // The edited records into the sets they came from; 1.
  int StoreInto(MAPSET* const* sets, int count) const;
  int count() const { return static_cast<int>(pages_.records.size()); }
  const EXT_WORK& record(int r) const { return *pages_.records[static_cast<std::size_t>(r)]; }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void Init(plat::TmplDialog& d);
  void FillTree();
  void Select(int node);
  void LookChanged();
  void End(int ok);

  CMatRecordPages pages_;
  std::vector<std::vector<int>> nodes_;  // per record, per part
  std::vector<std::vector<bool>> marked_;
  std::string title_;
  plat::TmplDialog* window_ = nullptr;
};

// Fills the mapper dialog's entry slot, and the furniture module's mapping
// dialog over parameter rows (its plug-in export).
void mappers_dialog_install();
