/*
 * Edits the looks and texture placement of mapping sets in a modal dialog, using material records
 * as the working copy. The constructor turns the sets into records, the tree picks a record and
 * part for the shared pages to edit, and OK stores the pages into the records. The sets themselves
 * change only when StoreInto runs afterwards, so a cancelled run needs no undoing. MappersEntry
 * offers this sequence through the common dialog entry interface, and mappers_dialog_on_rows
 * reaches it for parameter rows by way of a temporary set.
 */
#include "materials/dialogs/mappers_dlg.h"

#include <algorithm>
#include <cstring>

#include "core/msg/txt.h"
#include "core/params/mapper.h"
#include "core/params/uniptab.h"
#include "frame/helpers/wnd_helpers.h"
#include "furniture/protocol/protocol.h"
#include "materials/dialogs/objmat_dlg.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/wndplace.h"

namespace {

// State bit that makes ObjMatPartName look up part names by the mapper code in the record's style.
constexpr std::uint32_t kMappersNamedList = 0x20000;
constexpr std::uint32_t kMappersPageBits = CAddRendDlg::kBits;

}  // namespace

// The variant count is held between 0 and EXT_PARTS, so a set with a negative count gives a record
// without parts.
void unipar_set_to_record(const MAPSET& set, EXT_WORK* r) {
  *r = EXT_WORK{};
  r->state = -1;  // every header field is the set's own
  r->defaults = set.header;
  r->style = set.mapper_code;
  const int n = std::clamp(set.variant_count, 0, EXT_PARTS);
  r->part_count = n;
  const MAPSET_ENTRY* first = n > 0 && set.entries ? &set.entries[0] : nullptr;
  for (int i = 0; i < n; ++i) {
    // A variant that is not set borrows entry 0: with variants 0 and 2 set, part 1 gets the
    // material and mapping of variant 0.
    const MAPSET_ENTRY& e = set.entries[i].set || !first ? set.entries[i] : *first;
    r->own[i] = 1;
    r->list1[i] = 1;
    // With all mask bits on, converting the record back takes the material and the placement
    // fields from the record instead of resetting them.
    r->third[i] = -1;
    r->material[i] = e.material;
    r->mapping[i] = e.mapping;
  }
}

void unipar_set_from_record(const EXT_WORK& r, MAPSET* set) {
  const auto state = static_cast<std::uint32_t>(r.state);
  // A render field the page left unset goes back to its default.
  REND_INFO page = rend_info_default();
  rend_info_apply(&page, state & kMappersPageBits, &r.defaults);
  REND_INFO header = r.defaults;
  // The page fields, now complete with defaults, overwrite their four places in the header. The
  // other header fields come straight from the record.
  rend_info_apply(&header, kMappersPageBits, &page);
  set->header = header;
  // The smallest of the three counts keeps the loop inside both arrays. With 6 variants in the set
  // and 4 parts in the record, entries 4 and 5 stay as they were.
  const int n = std::min({set->variant_count, r.part_count, EXT_PARTS});
  for (int i = 0; i < n; ++i) {
    MAPSET_ENTRY& e = set->entries[i];
    const auto mask = static_cast<std::uint32_t>(r.third[i]);
    e.set = r.own[i] ? 1 : 0;
    e.material = (mask & EXT_PART_LOOK) ? r.material[i] : 0;
    // Placement starts from the default and then takes just the fields whose mask bits are set, so
    // nothing of the set's earlier placement survives.
    e.mapping = tex_map_default();
    tex_map_apply(&e.mapping, mask & TEX_MASK_ALL, &r.mapping[i]);
  }
}

CSetMappersDlg::CSetMappersDlg(MAPSET* const* sets, int count, const char* title) : title_(title ? title : "") {
  if (title_.size() > 255) title_.resize(255);
  for (int i = 0; sets && i < count; ++i) {
    auto record = std::make_unique<EXT_WORK>();
    if (sets[i]) unipar_set_to_record(*sets[i], record.get());
    // A null set still gets an empty record, because StoreInto pairs records and sets by index.
    pages_.records.push_back(std::move(record));
  }
  const auto close = [](int ok, void* self) { static_cast<CSetMappersDlg*>(self)->End(ok); };
  // The look page alone reports its changes, which LookChanged turns into a mark in the tree. The
  // other two pages pass null for that callback, and all three hand their closing to End.
  pages_.look.SetCallbacks([](int, void* self) { static_cast<CSetMappersDlg*>(self)->LookChanged(); }, close,
                           nullptr, nullptr, this);
  pages_.place.SetCallbacks(nullptr, close, this);
  pages_.rend.SetCallbacks(nullptr, close, this);
}

int CSetMappersDlg::Run() {
  // FillTree selects the first node of the first record, so the dialog must not open without
  // records.
  if (pages_.records.empty()) return DLG_END_FAILED;
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

int CSetMappersDlg::StoreInto(MAPSET* const* sets, int count) const {
  const auto& records = pages_.records;
  // Stops at the shorter of the two lists, so the caller may pass fewer sets than the constructor
  // was given.
  for (int i = 0; sets && i < count && i < static_cast<int>(records.size()); ++i)
    if (sets[i]) unipar_set_from_record(*records[static_cast<std::size_t>(i)], sets[i]);
  return 1;
}

void CSetMappersDlg::End(int ok) {
  // Sends the dialog the same command as its own buttons, so closing from a page also goes through
  // the OK branch that stores the pages.
  if (window_) window_->send(plat::WM_COMMAND, plat::make_wparam(ok ? plat::IDOK : plat::IDCANCEL, plat::BN_CLICKED), 0);
}

void CSetMappersDlg::FillTree() {
  plat::TmplDialog& d = *window_;
  d.tree_reset(ID_TREE);
  const auto& records = pages_.records;
  nodes_.assign(records.size(), {});
  marked_.assign(records.size(), {});
  for (std::size_t r = 0; r < records.size(); ++r) {
    EXT_WORK& rec = *records[r];
    // The parts are named by the set's mapper.
    rec.state |= static_cast<std::int32_t>(kMappersNamedList);
    // A record without parts still gets a top node, so nodes_[r][0] always exists.
    const int n = std::max(rec.part_count, 1);
    nodes_[r].assign(static_cast<std::size_t>(n), 0);
    marked_[r].assign(static_cast<std::size_t>(n), false);
    // The node data packs record and part into one number: part 3 of record 2 is 2 *
    // kPartsPerRecord + 3. Select hands this number to MoveTo.
    const auto base = static_cast<std::intptr_t>(r) * CMatRecordPages::kPartsPerRecord;
    const int top = d.tree_add(ID_TREE, 0, ObjMatPartName(rec, 0, 0, 0).c_str(), base);
    nodes_[r][0] = top;
    for (int i = 1; i < rec.part_count; ++i)
      nodes_[r][static_cast<std::size_t>(i)] = d.tree_add(ID_TREE, top, ObjMatPartName(rec, 0, 0, i).c_str(), base + i);
    d.tree_expand(ID_TREE, top, true);
  }
  d.tree_select(ID_TREE, nodes_[0][0]);
  // Set directly, because Init holds busy while the tree is filled and Select ignores
  // notifications during that time.
  pages_.sel_record = 0, pages_.sel_part = 0;
}

void CSetMappersDlg::Init(plat::TmplDialog& d) {
  window_ = &d;
  // Keeps the selection and change events raised during filling from acting on pages that are not
  // yet built. ShowSelection is called explicitly below instead.
  pages_.busy = 1;
  d.set_font(ID_TAB, plat::ui().dialog_font());
  d.set_font(ID_TREE, plat::ui().dialog_font());
  if (!title_.empty()) d.set_caption(title_.c_str());
  FillTree();
  pages_.AddPages(d, ID_TAB);
  d.set_focus(ID_TREE);
  pages_.ShowSelection();
  pages_.busy = 0;
  wnd_fit_to_view_corner(d.handle());
}

void CSetMappersDlg::Select(int node) {
  if (pages_.busy || !window_) return;
  if (pages_.MoveTo(window_->tree_data(ID_TREE, node))) pages_.ShowSelection();
}

void CSetMappersDlg::LookChanged() {
  // Part 0 is the top node and never gets a mark.
  if (pages_.busy || !window_ || pages_.sel_record < 0 || pages_.sel_part <= 0) return;
  const auto r = static_cast<std::size_t>(pages_.sel_record), i = static_cast<std::size_t>(pages_.sel_part);
  // Repeated edits of a part add a single star, which stays for as long as the dialog is open.
  if (i >= marked_[r].size() || marked_[r][i]) return;
  marked_[r][i] = true;
  const int node = nodes_[r][i];
  window_->tree_set_text(ID_TREE, node, (window_->tree_text(ID_TREE, node) + "*").c_str());
}

std::intptr_t CSetMappersDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                   void* context) {
  auto* self = static_cast<CSetMappersDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->Init(d);
      return 1;
    case plat::WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->id == ID_TAB && hdr->code == plat::TCN_SELCHANGE) {
        dlg_tab_show_current(d, ID_TAB, d.tab_selection(ID_TAB));
        return 1;
      }
      if (hdr->id == ID_TREE && hdr->code == plat::TVN_SELCHANGED) {
        self->Select(reinterpret_cast<const plat::TreeViewNotify*>(lparam)->new_item);
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        // Values still in the controls must reach the records before the dialog ends, since
        // StoreInto reads nothing else.
        self->pages_.StorePages();
        d.end(DLG_END_OK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(DLG_END_CANCEL);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

namespace {

// Values: the set count, the array of sets, the 256-byte title field.
class MappersEntry final : public DlgEntryObject {
 public:
  // With too few values, a null count or array, or a count of 0 or less, no dialog is made; Run
  // then reports failure and Store gives 0. The array of sets is borrowed, so it must stay valid
  // until Store has run.
  void TakeValues(void* const* values, int count) override {
    if (count < 3 || !values[0] || !values[1]) return;
    count_ = *static_cast<int*>(values[0]);
    if (count_ <= 0) return;
    sets_ = static_cast<MAPSET* const*>(values[1]);
    dialog_ = std::make_unique<CSetMappersDlg>(sets_, count_, static_cast<const char*>(values[2]));
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  void GiveBack(void* const*, int) override {}
  int Store() override { return dialog_ ? dialog_->StoreInto(sets_, count_) : 0; }
  int Flag(int which) override { return which == DLG_VALUE_RESULT && dialog_ ? 1 : 0; }
  // The destructor is private, so the object has to be made with new, as the installer does, and
  // ended through this call.
  void Destroy() override { delete this; }

 private:
  ~MappersEntry() = default;
  std::unique_ptr<CSetMappersDlg> dialog_;
  MAPSET* const* sets_ = nullptr;
  int count_ = 0;
};

constexpr std::int32_t kMappersParamsKey1 = 2001;

// The mapper a parameter row names, else the core's plain one.
int mappers_code_of_rows(const std::vector<_NumUniPar>& nums, const std::vector<_StrUniPar>& strs) {
  // The first numeric row decides, and the first text row is asked only when there are no numeric
  // ones. A key that is not positive or that mapper_find does not know gives code 1.
  const int key2 = !nums.empty() ? nums.front().Key2 : !strs.empty() ? strs.front().Key2 : 0;
  return key2 > 0 && mapper_find(key2) ? key2 : 1;
}

// The plug-in's mapping dialog: the rows as one mapping set, the dialog on
// it, and on OK the set's values as the rows (Key1 2001).
int mappers_dialog_on_rows(int caption, int mode, std::vector<_NumUniPar>* nums, std::vector<_StrUniPar>* strs) {
  // Any mode but 1 answers 0 and leaves the rows untouched.
  if (!nums || !strs || mode != 1) return 0;
  CUniParTable table;
  table.key1 = kMappersParamsKey1;
  table.SetNumList(nums->data(), static_cast<int>(nums->size()));
  table.SetStrList(strs->data(), static_cast<int>(strs->size()));
  MAPSET set{};
  mapset_init(&set, mappers_code_of_rows(*nums, *strs));
  table.FillMappingList(&set, 0);
  MAPSET* sets[] = {&set};
  const int ok = RunMappingDialog(txt_load(caption), 1, sets);
  if (ok) {
    // The table is emptied and keyed again before the edited set is written into it, so the rows
    // handed back describe that set and not the old values.
    table.Clear();
    table.key1 = kMappersParamsKey1;
    mapset_emit(&set, &unipar_collect_mapping, &table);
    nums->assign(table.num_list.begin(), table.num_list.end());
    strs->assign(table.str_list.begin(), table.str_list.end());
  }
  // The temporary set is freed after OK and Cancel alike, once its values have been written out.
  mapset_free(&set);
  return ok;
}

}  // namespace

void mappers_dialog_install() {
  dlg_entry_seams.CSetMappersDlg = [](int) -> DlgEntryObject* { return new MappersEntry(); };
  protocol_seams.furn_run_mapping_dialog = &mappers_dialog_on_rows;
}
