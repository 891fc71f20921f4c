// The panel sheet's mills page and the mill definitions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/files/bfs_le.h"
#include "core/text/resfield.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/dialogs/panel_machining_detail.h"
#include "platform/ui/messages.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

using namespace panel_machining_detail;

namespace {

// Keeps mills as named definitions in a registry, ties them to elements and edges of the panel
// through assignments, and runs the page that edits them. A definition is found by a key made from
// its type and values, so equal mills share one id. Each line of list 601 carries its assignment
// number as data, and Current marks the line the controls belong to. StoreItem takes the controls
// through PanelMillDefine into the assignment, and ShowItem brings them back through PanelMillGet.
// StoreItem therefore has to run before Current moves to another line.
constexpr std::int32_t kMillKind = 1;
// Two doubles at 0 and 8 and three 32-bit integers at 16, 20 and 24 end at 24 + 4 = 28.
// PanelMillDefine and PanelMillGet must agree on these offsets.
constexpr int kMillBytes = 28;
constexpr char kMillPrefix[] = "Mill#";

// Registry names are looked up by prefix, and one key may begin another
// ("…#256" and "…#2564"): a definition is found by its whole name.
NAMED_BODY* mill_find(const std::string& key) {
  for (std::int32_t i = 0; i < named_tables.bodies.count; ++i) {
    auto* t = static_cast<NAMED_BODY*>(barr_at(&named_tables.bodies, i));
    if (t && key == t->name) return t;
  }
  return nullptr;
}

}  // namespace

// Returns the id of an existing definition with the same key, or makes a new one; 0 means failure.
std::int32_t PanelMillDefine(std::int32_t type, const MILL_DATA& mill) {
  const std::string key = MillKey(type, mill);
  // A longer key would be cut when copied into the name, and the whole-name search could then
  // never find it again.
  if (key.size() >= std::size_t(NAMED_NAME_SIZE)) return 0;
  if (const NAMED_BODY* same = mill_find(key)) return same->id;
  std::uint8_t bytes[kMillBytes] = {};
  sf::image_put(bytes, 0, mill.A);
  sf::image_put(bytes, 8, mill.B);
  sf::image_put(bytes, 16, mill.Zero[0]);
  sf::image_put(bytes, 20, mill.Zero[1]);
  sf::image_put(bytes, 24, mill.MillFlags);
  // Made without a name, so that a definition whose key begins this one is not taken for it.
  const std::int32_t id = pnl_treatment_define_shape("", kMillKind, type, kMillBytes, bytes);
  NAMED_BODY* made = id > 0 ? pnl_treatment_find_by_id(id, nullptr) : nullptr;
  if (!made) return 0;
  std::strncpy(made->name, key.c_str(), NAMED_NAME_SIZE - 1);
  return id;
}

// Each output may be null, and none is written unless the assignment proves to be a mill, so a
// caller's values survive a false return.
bool PanelMillGet(const PanelDesc* d, std::int32_t number, std::int32_t* type, MILL_DATA* mill,
                  std::int32_t* element, std::int32_t* edge, std::int32_t* definition) {
  const PNL_ASSIGN* a = pnl_assign_find_by_number(&d->section, number, nullptr);
  if (!a || a->kind != kMillKind) return false;
  char name[NAMED_NAME_SIZE] = {};
  std::int32_t length = 0, reference = 0;
  const std::uint8_t* data = nullptr;
  if (!pnl_treatment_get(a->treatment, nullptr, &length, &data, name, &reference)) return false;
  // The butts' sections share the kind; only a mill key names a mill.
  if (length < kMillBytes || !data || std::strncmp(name, kMillPrefix, sizeof kMillPrefix - 1) != 0) return false;
  MILL_DATA m;
  m.A = sf::image_get<double>(data, 0);
  m.B = sf::image_get<double>(data, 8);
  m.Zero[0] = sf::image_get<std::int32_t>(data, 16);
  m.Zero[1] = sf::image_get<std::int32_t>(data, 20);
  m.MillFlags = sf::image_get<std::int32_t>(data, 24);
  // The type is not in the byte image: it is the reference with its shape bit cleared, or 0 when
  // that bit is not set.
  if (type) *type = (reference & NAMED_SHAPE_REF) ? reference & ~NAMED_SHAPE_REF : 0;
  if (mill) *mill = m;
  if (element) *element = a->item;
  if (edge) *edge = a->side;
  if (definition) *definition = a->treatment;
  return true;
}

// --- The mills page

std::unique_ptr<COrdelPanelPage> MakePanelMillPage() { return std::make_unique<COrdelPanelSetMillDlg>(); }

namespace {

std::string mill_line(const COrdelPanelPage& page, std::int32_t element, std::int32_t edge) {
  std::string text = page.Panel() ? page.Panel()->GetElementName(element, edge) : std::string();
  // Edge -1 stands for no single edge; the extra text is added then, except on the panel's base
  // item.
  if (edge == -1 && element != page.Desc().section.base_item) text += mach_field_text(kMachNamesText, 14);
  return text;
}

}  // namespace

bool COrdelPanelSetMillDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  Current = 0;
  d.set_text(103, "0");
  d.set_text(104, "0");
  d.list_reset(231);
  std::int32_t at = 0;
  while (const NAMED_SHAPE* s = pnl_shape_next(&at)) d.list_set_data(231, d.list_add(231, s->name), s->id);
  d.list_select(231, d.list_count(231) > 0 ? 0 : -1);
  d.list_reset(233);
  for (int k = 0; k < 2; ++k) d.list_add(233, mach_field_text(kMachSlotTexts, k).c_str());
  d.list_select(233, -1);
  d.enable(233, false);
  d.show(233, false);
  d.show(473, false);
  mach_fill_maps(d, 235);
  d.list_reset(601);
  for (std::int32_t i = 0; i < Desc().section.assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(&Desc().section, i);
    MILL_DATA m;
    if (!a || !PanelMillGet(&Desc(), a->number, nullptr, &m, nullptr, nullptr, nullptr)) continue;
    // Hidden mills get no line, so they cannot be selected, changed or deleted from this page.
    if (m.MillFlags & MILL_HIDDEN_BIT) continue;
    d.list_set_data(601, d.list_add(601, mill_line(*this, a->item, a->side).c_str()), a->number);
  }
  Current = d.list_count(601) > 0 ? 0 : -1;
  d.enable(201, true);
  d.enable(202, false);
  return true;
}

void COrdelPanelSetMillDlg::FillEdgeList() {
  plat::TmplDialog& d = *window();
  d.list_reset(234);
  PanelFillElementCombo(d, 232, &Desc(), WorkContour);
  d.list_select(232, 0);
}

void COrdelPanelSetMillDlg::FillSubList() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(232);
  if (sel < 0) d.list_reset(234);
  else PanelFillEdgeCombo(d, 234, &Desc(), WorkContour, std::int32_t(d.list_data(232, sel)), true);
}

// Decides whether the element offers a choice of side, and shows or hides 473 and 233 to match. It
// can also clear the side bit in Mill, which is why StoreItem calls it before making the
// definition.
void COrdelPanelSetMillDlg::UpdateSide(std::int32_t element) {
  plat::TmplDialog& d = *window();
  bool allowed = element == Desc().section.base_item;
  if (!allowed) {
    PNL_OP* op = nullptr;
    if (pnl_op_find_by_item(&Desc().section, element, &op, nullptr, nullptr) && op) {
      // A cut or an addition that does not go into the panel's depth has two sides to mill.
      allowed = (op->place.flags & (PNL_CUT | PNL_ADD)) != 0 && std::fabs(op->place.a[3]) < 0.1;
      if (!allowed) Mill.MillFlags &= ~MILL_SIDE_BIT;
    }
  }
  d.show(473, allowed);
  d.show(233, allowed);
  d.enable(233, allowed);
  d.list_select(233, (Mill.MillFlags & MILL_SIDE_BIT) ? 1 : 0);
}

void COrdelPanelSetMillDlg::RefreshList() {
  plat::TmplDialog& d = *window();
  // Drops the lines whose assignment is gone or is no longer a mill. Going from the end keeps the
  // indexes still to be visited valid after a deletion.
  for (int i = d.list_count(601); i-- > 0;)
    if (!PanelMillGet(&Desc(), std::int32_t(d.list_data(601, i)), nullptr, nullptr, nullptr, nullptr, nullptr))
      d.list_delete(601, i);
  const int sel = d.list_selection(601);
  // Clamps to what is left: with Current 3, no selection and two lines remaining it becomes 1, and
  // with an empty list -1.
  Current = std::min(sel >= 0 ? sel : Current, d.list_count(601) - 1);
  d.list_select(601, Current);
  FillEdgeList();
  ShowItem();
}

void COrdelPanelSetMillDlg::ShowItem() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(601);
  if (sel < 0) {
    // Without a selected line the controls fall back to the base item only while EditEdge is -1.
    // Once StoreItem has put an element there, the user's choices stay as they are.
    if (EditEdge != -1) return;
    d.enable(202, false);
    d.list_select(232, mach_index_of_data(d, 232, Desc().section.base_item));
    FillSubList();
    UpdateSide(std::int32_t(mach_selected_data(d, 232, 0)));
    d.list_select(235, mach_index_of_data(d, 235, 1));
    DrawPreview();
    return;
  }
  std::int32_t type = 0, element = 0, edge = 0;
  if (!PanelMillGet(&Desc(), std::int32_t(d.list_data(601, sel)), &type, &Mill, &element, &edge, nullptr)) return;
  d.list_select(231, mach_index_of_data(d, 231, type));
  d.list_select(232, mach_index_of_data(d, 232, element));
  // The edge list depends on the element, so it is refilled between selecting the element and
  // selecting the edge.
  FillSubList();
  d.list_select(234, mach_index_of_data(d, 234, edge));
  UpdateSide(element);
  d.set_text(103, mach_number_text(Mill.A).c_str());
  d.set_text(104, mach_number_text(Mill.B).c_str());
  d.enable(202, true);
  // The map number sits in bits 8 to 15: flags 0x0300 give 3. A stored 0 is shown as map 1.
  const std::int32_t map = (Mill.MillFlags >> 8) & 0xff;
  d.list_select(235, mach_index_of_data(d, 235, map ? map : 1));
  DrawPreview();
}

void COrdelPanelSetMillDlg::DrawPreview() {
  // The element and edge the mill is set on, on the top face.
  plat::TmplDialog& d = *window();
  const auto element = std::int32_t(mach_selected_data(d, 232, 0));
  if (element) PanelPagePreview(*this, element, std::int32_t(mach_selected_data(d, 234, -1)), Desc().thickness);
  else ClearPreview();
}

// Reads the controls into Mill, EditEdge, EditSub and MillId, then updates the current line's
// assignment if there is one. Returns 0 when a choice is missing, a number does not evaluate or a
// step fails. With no current line it still returns 1, leaving the values ready for AddItem.
int COrdelPanelSetMillDlg::StoreItem() {
  plat::TmplDialog& d = *window();
  MillId = 0;
  if (d.list_selection(231) < 0 || d.list_selection(232) < 0) return 0;
  const auto type = std::int32_t(mach_selected_data(d, 231, 0));
  EditEdge = std::int32_t(mach_selected_data(d, 232, 0));
  EditSub = std::int32_t(mach_selected_data(d, 234, -1));
  Mill.Zero[0] = Mill.Zero[1] = 0;
  Mill.MillFlags = MillFlagsOf(d.list_selection(233) != 0, std::int32_t(mach_selected_data(d, 235, 0)));
  if (!EvalDouble(103, &Mill.A, false) || !EvalDouble(104, &Mill.B, false)) return 0;
  UpdateSide(EditEdge);
  MillId = PanelMillDefine(type, Mill);
  if (!MillId) return 0;
  // The line shown until now: a list change stores into the line it leaves.
  const int sel = Current < d.list_count(601) ? Current : -1;
  if (sel < 0) return 1;
  const auto handle = std::int32_t(d.list_data(601, sel));
  std::int32_t definition = 0, element = 0, edge = 0;
  if (!PanelMillGet(&Desc(), handle, nullptr, nullptr, &element, &edge, &definition)) return 0;
  // Equal values give the same definition id, so comparing ids is enough to see that nothing
  // changed and to avoid a needless Changed.
  if (definition == MillId && element == EditEdge && edge == EditSub) return 1;
  if (element != EditEdge || edge != EditSub) {
    d.list_delete(601, sel);
    // The line is replaced to renew its text; the same handle goes back on it, since the
    // assignment is altered and not recreated.
    d.list_set_data(601, d.list_insert(601, sel, mill_line(*this, EditEdge, EditSub).c_str()), handle);
    d.list_select(601, sel);
  }
  if (pnl_assign_change(&Desc().section, handle, MillId, EditEdge, EditSub)) Changed();
  return 1;
}

void COrdelPanelSetMillDlg::Changed() {
  AfterChange();
  DrawPreview();
}

// StoreItem first brings the current line up to date, then the new assignment takes the same
// element, edge and definition.
void COrdelPanelSetMillDlg::AddItem() {
  plat::TmplDialog& d = *window();
  if (!StoreItem()) return;
  const std::int32_t handle = pnl_assign_add_by_treatment(&Desc().section, EditEdge, EditSub, MillId);
  if (handle <= 0) return;
  Current = d.list_add(601, mill_line(*this, EditEdge, EditSub).c_str());
  d.list_set_data(601, Current, handle);
  d.list_select(601, Current);
  ShowItem();
  // A new mill is a change like any other: rebuilt at once or left for Apply.
  Changed();
}

void COrdelPanelSetMillDlg::DeleteItem() {
  plat::TmplDialog& d = *window();
  Current = d.list_selection(601);
  if (Current < 0) return;
  if (!pnl_assign_remove_by_number(&Desc().section, std::int32_t(d.list_data(601, Current)))) return;
  Changed();
  d.list_delete(601, Current);
  // Selects the line that moved up into the gap, or the new last one: deleting index 2 of three
  // lines gives 1, and deleting the only line gives -1.
  Current = std::min(Current, d.list_count(601) - 1);
  d.list_select(601, Current);
  ShowItem();
}

bool COrdelPanelSetMillDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  // The contour must be worked out before RefreshList, which fills the element and edge lists from
  // it.
  WorkContour = PanelContourPieces(&Desc());
  RefreshList();
  // Set only after the controls are filled, so an edit losing focus before that stores nothing.
  Active = 1;
  return true;
}

bool COrdelPanelSetMillDlg::OnKillActive() {
  // The result is ignored, so a value that does not evaluate does not by itself keep the user on
  // the page.
  StoreItem();
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

std::intptr_t COrdelPanelSetMillDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || !window()) return 0;
  plat::TmplDialog& d = *window();
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == 601 && code == plat::LBN_SELCHANGE) {
    // The list's selection has already moved here, but Current still names the old line, so the
    // controls are stored there before the new line is shown.
    StoreItem();
    Current = d.list_selection(601);
    ShowItem();
  } else if (id == 201 && code == plat::BN_CLICKED) {
    AddItem();
  } else if (id == 202 && code == plat::BN_CLICKED) {
    DeleteItem();
  } else if ((id == 103 || id == 104) && code == plat::EN_KILLFOCUS) {
    if (Active) {
      StoreItem();
      ShowItem();
    }
  } else if ((id == 231 || id == 233 || id == 235) && code == plat::CBN_SELCHANGE) {
    StoreItem();
  } else if (id == 232 && code == plat::CBN_SELCHANGE) {
    // The edges of the newly chosen element must be listed first, because StoreItem reads its edge
    // from 234.
    FillSubList();
    StoreItem();
    ShowItem();
  } else if (id == 234 && code == plat::CBN_SELCHANGE) {
    StoreItem();
    ShowItem();
  } else {
    return 0;
  }
  return 1;
}
