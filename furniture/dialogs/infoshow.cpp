/*
 * Shows where the panels of a drawing carry edge bands and fixings, as temporary bodies sorted
 * into a tree; selecting a node highlights the bodies below it. FillTree makes the nodes first,
 * then walks the objects, and OnVisitObject makes bodies for each panel found and hangs them on
 * nodes. Each edge piece starts under the "no band" node and moves to its band's node when an
 * assignment names one. Empty nodes are then pruned and the rest shown. A body is held both by a
 * node in entries_ and by its panel's list in temporary_, and CleanUp empties the two together.
 * The dialog is modeless: its answer is posted, and the entry object at the end carries it to the
 * waiting command.
 */
#include "furniture/dialogs/infoshow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/break_check.h"
#include "core/app/post_input.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/bars/progress.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/catalogue/requests.h"
#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/elements/blob_field.h"
#include "furniture/model/seams.h"
#include "furniture/panels/panel_desc.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_work.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlg_place.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

namespace {

constexpr int kBreakText = 13003;
constexpr double kBandList = 201, kVariantList = 205;
constexpr int kBodyMode = 5;
constexpr int kTempSlot = 2;  // the panels' temporary lists

// The instance the walk's plain callback reports to: the first one constructed, until it is
// destroyed.
COrdelInfoShowDlg* g_current = nullptr;

std::string text_field(int id, int n) {
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}

// The names of a list answer (the answer freed); false when the request failed.
bool list_names(DB_REQUEST& r, std::vector<std::string>* names) {
  DB_MATERIAL_INFO ignored;
  // Success without a list counts as failure too, so a caller that gets true has read a real
  // answer, possibly with no entries.
  if (!DbBridgeCommand(&ignored, &r) || !r.list) return false;
  const DB_LIST_ANSWER& a = *r.list;
  // Lengths are held to 0..511: a negative one gives an empty name and 600 is cut to 511.
  for (std::int32_t i = 0; i < a.count; ++i)
    names->emplace_back(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
  DbBridgeFreeAnswer(&r.list, DB_MATERIAL);
  return true;
}

// The id of entry `index` (1-based) of a list; false when the request failed.
bool list_id(double list, int index, std::int32_t owner, std::int32_t* id) {
  DB_REQUEST r{};
  r.command = 4;
  r.number_a = list;
  r.number_b = index;
  if (owner) r.ids[0] = db_oid_of(owner);
  DB_MATERIAL_INFO m;
  if (!DbBridgeCommand(&m, &r)) return false;
  *id = db_oid_number(m.id);
  return true;
}

// Answers 2, as a user break does, when no dialog is there to receive the object.
int visit(ENT_HEADER* object, OMOD_WALK* walk) {
  return g_current ? g_current->OnVisitObject(object, walk) : 2;
}

// The object at the top of the body's owners.
ENT_HEADER* top_object(ENT_HEADER* e) {
  while (e && e->owner) e = e->owner;
  return e;
}

}  // namespace

// Writes a 16-bit blob kind and then five 32-bit values, 22 bytes in that order; InfoBodyTagGet
// must read them in the same order. When no blob can be made the body is left as it was and 0
// returned.
int InfoBodyTagSet(ENT_HEADER* body, const INFO_BODY_TAG& tag) {
  BlobWriter w;
  w.put<std::uint16_t>(INFO_BODY_BLOB_KIND);
  for (std::int32_t v : {tag.kind, tag.element, tag.edge, tag.id, tag.subid}) w.put<std::int32_t>(v);
  std::uint8_t* blob = w.finish();
  if (!blob) return 0;
  blob_replace(body, blob);
  return 1;
}

int InfoBodyTagGet(const ENT_HEADER* body, INFO_BODY_TAG* out) {
  BlobReader r(body ? body->blob : nullptr);
  std::uint16_t kind = 0;
  // Length and kind are both checked, so a blob of another sort on the object is not read as a
  // tag.
  if (r.length() != INFO_BODY_BLOB_LENGTH || !r.get(&kind) || kind != INFO_BODY_BLOB_KIND) return 0;
  // Read into a local first, so *out changes only when all five values were there.
  INFO_BODY_TAG t;
  if (!r.get(&t.kind) || !r.get(&t.element) || !r.get(&t.edge) || !r.get(&t.id) || !r.get(&t.subid)) return 0;
  *out = t;
  return 1;
}

// A second instance does not displace the first; it never becomes current, so CreateWindow refuses
// it and FillTree walks nothing for it.
COrdelInfoShowDlg::COrdelInfoShowDlg() {
  if (!g_current) g_current = this;
}

// Bodies go first, while entries_ and temporary_ still know them. Destroying the window then sends
// WM_DESTROY to proc, which still uses this object.
COrdelInfoShowDlg::~COrdelInfoShowDlg() {
  CleanUp();
  if (window_) plat::tmpl_host().destroy_modeless(window_);
  if (g_current == this) g_current = nullptr;
}

COrdelInfoShowDlg* COrdelInfoShowDlg::Current() { return g_current; }

// Takes the node's identity from relation_, kind_, id_, subid_ and flag_, which the caller sets
// beforehand, and returns its index. The text depends on them: a nonzero id uses `text`, a flag
// the field flag_ - 1 of kNoBandText, otherwise kind_ - 1 of kCategoryText, so kind 2 reads field
// 1. Without a text no node is made and -1 comes back.
int COrdelInfoShowDlg::AddNode(int parent, const char* text) {
  std::string t;
  if (parent < 0) t = text_field(kRootText, 0);
  else if (id_ != 0) t = text ? text : "";
  else if (flag_) t = text_field(kNoBandText, flag_ - 1);
  else t = text_field(kCategoryText, kind_ - 1);
  if (t.empty()) return -1;
  ORDEL_INFO_DATA e;
  e.relation = relation_, e.kind = kind_, e.id = id_, e.subid = subid_, e.flag = flag_;
  e.parent = parent;
  e.text = t;
  const bool category = id_ == 0 && flag_ == 0;
  e.image = category ? kImageClosed : kImageItem;
  e.selected_image = category ? kImageClosed : kImageSelected;
  entries_.push_back(std::move(e));
  return int(entries_.size()) - 1;
}

// The four values together are the key: a band's own node has subid -1, and its variants carry
// their own under the same id. The first match wins; -1 when there is none.
int COrdelInfoShowDlg::FindNode(std::int32_t kind, std::int32_t flag, std::int32_t id, std::int32_t subid) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ORDEL_INFO_DATA& e = entries_[i];
    if (e.kind == kind && e.flag == flag && e.id == id && e.subid == subid) return int(i);
  }
  return -1;
}

void COrdelInfoShowDlg::AddBandNodes() {
  DB_REQUEST r{};
  r.command = 3;
  r.number_a = kBandList;
  r.number_b = 1;
  std::vector<std::string> names;
  if (!list_names(r, &names)) return;
  for (std::size_t e = 0; e < names.size(); ++e) {
    std::int32_t band = 0;
    // list_id counts from 1 while names counts from 0, hence the + 1.
    if (!list_id(kBandList, int(e) + 1, 0, &band)) continue;
    kind_ = 1, id_ = band, subid_ = -1, flag_ = 0;
    const int node = AddNode(bands_, names[e].c_str());
    if (node < 0 || band == 0) continue;
    DB_REQUEST v{};
    v.command = 3;
    v.number_a = kVariantList;
    v.number_b = 1;
    v.ids[1] = db_oid_of(band);
    std::vector<std::string> variants;
    if (!list_names(v, &variants)) continue;
    // With a single variant, a separate "any" node would tell nothing more, so it appears from two
    // variants on, with subid 0.
    if (variants.size() > 1) {
      subid_ = 0;
      AddNode(node, text_field(kAnyVariantText, kAnyVariantField).c_str());
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
      std::int32_t sub = 0;
      if (!list_id(kVariantList, int(i) + 1, band, &sub)) sub = 0;
      subid_ = sub;
      AddNode(node, variants[i].c_str());
    }
  }
}

void COrdelInfoShowDlg::AddFixingNodes() {
  if (!COrdelPanelSetFixingDlg::Types) return;
  for (const PanelFixingType& t : COrdelPanelSetFixingDlg::Types()) {
    // AddNode takes id 0 for a category and would ignore the type's name.
    if (t.Id == 0) continue;
    kind_ = 2, id_ = t.Id, subid_ = -1, flag_ = 0;
    AddNode(fixings_, t.Name.c_str());
  }
}

int COrdelInfoShowDlg::FillTree(ENT_HEADER* first) {
  // An indicator someone else runs is left to them.
  const bool own_wait = progress_wait_start(nullptr, 0) != 0;
  // Filled again: the old bodies and nodes go first.
  if (!entries_.empty()) {
    // CleanUp finds the bodies through entries_, so it has to run before the nodes are cleared.
    CleanUp();
    entries_.clear();
  }
  // AddNode reads these members, so they are set anew before each category: kind 0 makes the root,
  // kind 1 the bands, flag 1 the "no band" node, kind 2 the fixings. AddBandNodes leaves the last
  // band's id behind, which is why id_ and subid_ are reset before the fixings.
  relation_ = '=', kind_ = 0, id_ = 0, subid_ = -1, flag_ = 0;
  root_ = AddNode(-1, nullptr);
  kind_ = 1;
  bands_ = AddNode(root_, nullptr);
  flag_ = 1;
  no_band_ = AddNode(bands_, nullptr);
  flag_ = 0;
  AddBandNodes();
  kind_ = 2, id_ = 0, subid_ = -1, flag_ = 0;
  fixings_ = AddNode(root_, nullptr);
  AddFixingNodes();
  broken_ = false;
  // The walk comes after all nodes exist, since AddBody and MoveBody look their targets up and do
  // not create any.
  if (first && g_current == this) omod_walk_chain(1, 1, first, 0, &visit, nullptr, nullptr);
  // MakeBody opens the batch with the first body; it is closed here once, also after a user break,
  // and not at all when there were no bodies.
  if (batch_open_) {
    obj_redraw_batch_end();
    batch_open_ = false;
  }
  // Pruning must precede ShowTree, which hands the entries' indexes to the tree control;
  // renumbering later would leave its items pointing at the wrong nodes.
  Prune();
  if (own_wait) progress_wait_stop(0);
  ShowTree();
  // A break still leaves the bodies and nodes made so far on show; only the result tells.
  return broken_ ? 0 : 1;
}

// Nodes without children and without bodies go, pass after pass; the
// survivors keep their order and their parents are renumbered.
void COrdelInfoShowDlg::Prune() {
  std::vector<bool> gone(entries_.size(), false);
  // Parents stand before their children, so a pass removes one empty level: variants without
  // bodies go first, their band in the next pass, then the category. Without any bodies even the
  // root goes and entries_ ends up empty.
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (gone[i] || (entries_[i].objects && !entries_[i].objects->empty())) continue;
      bool parent = false;
      for (std::size_t c = 0; c < entries_.size() && !parent; ++c)
        parent = !gone[c] && entries_[c].parent == int(i);
      if (parent) continue;
      gone[i] = true;
      again = true;
    }
  }
  std::vector<int> index(entries_.size(), -1);
  std::vector<ORDEL_INFO_DATA> kept;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (gone[i]) continue;
    index[i] = int(kept.size());
    kept.push_back(std::move(entries_[i]));
  }
  // A node with a living child is never removed, so the parent of a kept node has a valid new
  // index.
  for (ORDEL_INFO_DATA& e : kept)
    if (e.parent >= 0) e.parent = index[std::size_t(e.parent)];
  entries_ = std::move(kept);
  // A pruned category gets -1 here, which AddBody and MoveBody test for.
  for (int* n : {&root_, &bands_, &no_band_, &fixings_})
    if (*n >= 0) *n = index[std::size_t(*n)];
}

void COrdelInfoShowDlg::ShowTree() {
  if (!window_) return;
  plat::TmplDialog& d = *window_;
  d.tree_reset(kTree);
  // entries_ keeps parents before children, so the parent's item already exists when a child is
  // added. The entry's index goes along as the item's data and comes back in the selection notice.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    ORDEL_INFO_DATA& e = entries_[i];
    const int parent = e.parent >= 0 ? entries_[std::size_t(e.parent)].item : 0;
    e.item = d.tree_add(kTree, parent, e.text.c_str(), std::intptr_t(i));
  }
  // Opens the root and the categories directly under it; bands stay closed over their variants.
  for (const ORDEL_INFO_DATA& e : entries_)
    if (e.parent < 0 || entries_[std::size_t(e.parent)].parent < 0) d.tree_expand(kTree, e.item, true);
  if (!entries_.empty()) d.tree_select(kTree, entries_.front().item);
}

// Makes one body for a piece of the panel and returns null when that fails. `nth` picks among
// pieces with the same element and edge. The panel becomes the body's owner, but the body goes
// into the temporary list, not into the panel's members.
ENT_HEADER* COrdelInfoShowDlg::MakeBody(ENT_HEADER* panel, PanelDesc* d, const INFO_BODY_TAG& tag, int nth) {
  const auto make = furn_model_seams.panels.element_body;
  ENT_HEADER* body = make ? make(d, tag.element, tag.edge, nth, d->thickness, &d->placement, kBodyMode) : nullptr;
  if (!body) return nullptr;
  // The tag is how AddBody and MoveBody recognise a body later, so one that cannot be tagged is
  // destroyed at once.
  if (!InfoBodyTagSet(body, tag)) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  body->owner = panel;
  if (!batch_open_) {
    obj_redraw_batch_begin();
    batch_open_ = true;
  }
  if (model_seams.obj_redraw) model_seams.obj_redraw(body, 0);
  lst_append_in_slot(kTempSlot, &temporary_[panel], body);
  return body;
}

// Erased, out of its panel's temporary list and destroyed.
void COrdelInfoShowDlg::DropBody(ENT_HEADER* body) {
  obj_erase(body);
  // The owner is the key to the temporary list, so it is cleared only after the body has left that
  // list. The nodes are not touched: a caller must drop any pointer entries_ still holds.
  if (auto t = temporary_.find(body->owner); t != temporary_.end()) lst_remove_in_slot(kTempSlot, &t->second, body);
  body->owner = nullptr;
  obj_destroy(body, nullptr);
}

void COrdelInfoShowDlg::Attach(int node, ENT_HEADER* body) {
  ORDEL_INFO_DATA& e = entries_[std::size_t(node)];
  if (!e.objects) e.objects = std::make_unique<std::vector<ENT_HEADER*>>();
  e.objects->push_back(body);
}

// Hangs a new body on its node, or merges it into one already there with the same tag. The merge
// destroys `body`, as does the lack of any target node, so a caller must not use it afterwards.
void COrdelInfoShowDlg::AddBody(ENT_HEADER* panel, ENT_HEADER* body, std::int32_t kind, std::int32_t flag,
                                std::int32_t element, std::int32_t edge, std::int32_t id, std::int32_t subid) {
  // Flagged bodies share the one "no band" node of their kind, whatever their id; the others are
  // looked up by id and subid.
  const int node = flag ? FindNode(kind, 1, 0, -1) : FindNode(kind, 0, id, subid);
  if (flag && node >= 0 && entries_[std::size_t(node)].objects) {
    const INFO_BODY_TAG tag{kind, element, edge, id, subid};
    // Happens when an edge comes in several pieces: they share element and edge, so their tags are
    // equal. Keeping one body per tag lets MoveBody carry the whole edge with a single move.
    for (ENT_HEADER* old : *entries_[std::size_t(node)].objects) {
      INFO_BODY_TAG t;
      if (old->owner != panel || !InfoBodyTagGet(old, &t) || !(t == tag)) continue;
      // One body per code: a group takes the new body's members, any other body stands for both.
      if (old->type == OT_GROUP && body->type == OT_GROUP) {
        ENT_LIST& from = ent_data_as<COMPOSITE_DATA>(body)->members;
        ENT_LIST& to = ent_data_as<COMPOSITE_DATA>(old)->members;
        // Taking the first member until none is left empties the new group, so destroying it
        // afterwards does not take the moved members along.
        while (ENT_HEADER* m = from.first) {
          lst_remove_in_slot(0, &from, m);
          lst_append_in_slot(0, &to, m);
          m->owner = old;
        }
      }
      DropBody(body);
      obj_draw_tree(old, 1);
      return;
    }
  }
  // A fixing whose id has no node stays under the fixing category, so that it is cleaned up too.
  const int target = node >= 0 ? node : (kind == 2 ? fixings_ : no_band_);
  if (target < 0) {
    DropBody(body);
    return;
  }
  Attach(target, body);
}

// Moves an edge's body from "no band" to the node of its band and variant and rewrites its tag to
// match. Once moved it is no longer found here, so a further assignment for the same edge changes
// nothing.
void COrdelInfoShowDlg::MoveBody(ENT_HEADER* panel, std::int32_t kind, std::int32_t element, std::int32_t edge,
                                 std::int32_t band, std::int32_t sub) {
  if (no_band_ < 0 || !entries_[std::size_t(no_band_)].objects) return;
  auto& list = *entries_[std::size_t(no_band_)].objects;
  const INFO_BODY_TAG was{kind, element, edge, 0, -1};
  for (std::size_t i = 0; i < list.size(); ++i) {
    INFO_BODY_TAG t;
    if (list[i]->owner != panel || !InfoBodyTagGet(list[i], &t) || !(t == was)) continue;
    const int node = FindNode(kind, 0, band, sub);
    // A band or variant without a node leaves the body where it is: it is still listed, so still cleaned up.
    if (node < 0) return;
    ENT_HEADER* body = list[i];
    list.erase(list.begin() + std::ptrdiff_t(i));
    // `list` refers to the vector released here and must not be used after this line.
    if (list.empty()) entries_[std::size_t(no_band_)].objects.reset();
    InfoBodyTagSet(body, INFO_BODY_TAG{kind, element, edge, band, sub});
    Attach(node, body);
    return;
  }
}

// Its answers steer the walk: 1 goes on into the object, 3 goes on without its members, 2 ends the
// walk. A panel answers 3 once its bodies are made; groups that are not panels answer 1, so panels
// nested in them are reached.
int COrdelInfoShowDlg::OnVisitObject(ENT_HEADER* object, OMOD_WALK*) {
  progress_wait_draw(0);
  if (user_break_check()) {
    msg_show(kBreakText, nullptr, 0);
    broken_ = true;
    return 2;
  }
  // Block instances, hidden objects and those a hidden selector hides with its second bit are passed over.
  constexpr std::uint32_t kSelectorSecond = 0x1000;
  if (object->type == OT_INSERT || (object->flags & ENT_HIDDEN) ||
      ((object->flags & ENT_HIDDEN_SEL) && (object->flags & kSelectorSecond)))
    return 3;
  if (object->type != OT_GROUP) return 1;
  PanelDesc d;
  if (!PanelDescFromObject(object, &d, 1)) return 1;
  const std::vector<PanelPiece> pieces = PanelContourPieces(&d);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const PanelPiece& p = pieces[i];
    int nth = 0;
    // Counts the earlier pieces with the same element and edge: for (1,2), (1,3), (1,2) the
    // numbers are 0, 0 and 1.
    for (std::size_t k = 0; k < i; ++k) nth += pieces[k].Element == p.Element && pieces[k].Edge == p.Edge;
    const INFO_BODY_TAG tag{1, p.Element, p.Edge, 0, -1};
    if (ENT_HEADER* body = MakeBody(object, &d, tag, nth)) AddBody(object, body, 1, 1, p.Element, p.Edge, 0, -1);
  }
  // The bands: assignments of kind 2 whose treatment is named "band#variant#…".
  for (std::int32_t i = 0; i < d.section.assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(&d.section, i);
    if (!a || a->kind != BAND_KIND || a->item == 0 || a->side == 0) continue;
    char name[256] = {};
    int band = 0, sub = 0;
    // "12#3#x" gives band 12 and variant 3. A name without two numbers is skipped, and its edges
    // stay under "no band".
    if (!pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr) ||
        std::sscanf(name, "%d#%d", &band, &sub) != 2)
      continue;
    if (a->side != -1) {
      MoveBody(object, 1, a->item, a->side, band, sub);
      continue;
    }
    // Side -1 stands for all edges of the element, so each edge that has a piece is moved in turn.
    for (std::int32_t edge : PanelPieceEdges(pieces, a->item)) MoveBody(object, 1, a->item, edge, band, sub);
  }
  for (const PanelFixing& f : d.fixings) {
    // A fixing on an edge for which the contour has no piece gets no body.
    if (!PanelPiecesHave(pieces, f.contour, f.element)) continue;
    // For fixings the tag's id is the fixing's kind, matching the Id under which AddFixingNodes
    // made the node.
    const INFO_BODY_TAG tag{2, f.contour, f.element, f.kind, -1};
    if (ENT_HEADER* body = MakeBody(object, &d, tag, 0)) AddBody(object, body, 2, 0, f.contour, f.element, f.kind, -1);
  }
  return 3;
}

void COrdelInfoShowDlg::Highlight(int node, bool on) {
  if (node < 0 || node >= int(entries_.size())) return;
  std::vector<int> nodes{node};
  // The list grows while it is walked, by index because push_back may move its storage; children
  // of children are reached too, so a category lights up all its bodies.
  for (std::size_t k = 0; k < nodes.size(); ++k)
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].parent == nodes[k]) nodes.push_back(int(i));
  for (int n : nodes) {
    if (!entries_[std::size_t(n)].objects) continue;
    for (ENT_HEADER* body : *entries_[std::size_t(n)].objects) {
      if (on) {
        body->flags2 |= ENT2_SELECTED;
        obj_highlight(body);
      } else {
        body->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
        obj_draw_tree(body, 1);
      }
    }
  }
}

void COrdelInfoShowDlg::SelectNode(int old_node, int new_node) {
  obj_redraw_batch_begin();
  // The old node is switched off before the new one is switched on: when one lies below the other
  // they share bodies, and these must end up highlighted.
  Highlight(old_node, false);
  Highlight(new_node, true);
  obj_redraw_batch_end();
}

// Returns a separate list of pointers, so CleanUp can destroy the bodies while going through it.
std::vector<ENT_HEADER*> COrdelInfoShowDlg::Bodies() const {
  std::vector<ENT_HEADER*> out;
  for (const ORDEL_INFO_DATA& e : entries_)
    if (e.objects) out.insert(out.end(), e.objects->begin(), e.objects->end());
  return out;
}

// Removes all bodies and then redraws what they lay on. A second call finds nothing and returns
// early, so both a refill and the destructor may call it.
void COrdelInfoShowDlg::CleanUp() {
  std::vector<ENT_HEADER*> tops;
  for (ENT_HEADER* body : Bodies()) {
    // The top object is taken before DropBody, which clears the owner. Each top is noted once,
    // however many bodies lay on its panels.
    ENT_HEADER* top = top_object(body->owner);
    if (body->owner && body->owner->type == OT_GROUP && std::find(tops.begin(), tops.end(), top) == tops.end())
      tops.push_back(top);
    DropBody(body);
  }
  for (ORDEL_INFO_DATA& e : entries_) e.objects.reset();
  // A body no node listed (it cannot happen, but the scene must not keep one).
  for (auto& [panel, list] : temporary_)
    while (ENT_HEADER* body = list.first) DropBody(body);
  temporary_.clear();
  if (tops.empty()) return;
  obj_redraw_batch_begin();
  for (ENT_HEADER* top : tops) obj_draw_tree(top, 0);
  obj_redraw_batch_end();
  obj_views_mark_all();
}

// Works for the current instance and for one window at a time. The tree is filled after the window
// exists, as ShowTree does nothing without one.
plat::TmplDialog* COrdelInfoShowDlg::CreateWindow(ENT_HEADER* first) {
  if (g_current != this || window_) return nullptr;
  window_ = plat::tmpl_host().create_modeless(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
  if (!window_) return nullptr;
  FillTree(first);
  return window_;
}

std::intptr_t COrdelInfoShowDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                      std::intptr_t lparam, void* context) {
  auto* self = static_cast<COrdelInfoShowDlg*>(context);
  if (!self) return 0;
  if (self->anchors_.on_size_message(d, message, lparam)) return 1;
  switch (message) {
    case plat::WM_INITDIALOG:
      self->window_ = &d;
      self->anchors_.take(d, {{kTree, 0, 0, 100, 100},
                              {plat::IDOK, 100, 100, 100, 100},
                              {plat::IDCANCEL, 100, 100, 100, 100}});
      // The corner placement applies when no saved place could be restored and dlg_keep_place is
      // not set.
      if (!dlg_placement_restore(d, kPlaceKey, self->anchors_.width(), self->anchors_.height()) && !dlg_keep_place)
        wnd_fit_to_view_corner(d.handle());
      return 1;
    case plat::WM_DESTROY:
      // The command's wait destroys the window; the bodies go with the dialog.
      dlg_placement_save(d, kPlaceKey);
      // Keeps the destructor from destroying the window a second time.
      self->window_ = nullptr;
      return 0;
    case plat::WM_CLOSE: self->Answer(2); return 1;
    case plat::WM_COMMAND: {
      const unsigned id = plat::lo_word(wparam);
      if (id != plat::IDOK && id != plat::IDCANCEL) return 0;
      self->Answer(id == plat::IDOK ? 1 : 2);
      return 1;
    }
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || h->id != kTree || h->code != plat::TVN_SELCHANGED) return 0;
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      // The item handle tells whether there is a node, not the data, since index 0 is a valid
      // entry; -1 makes Highlight do nothing.
      self->SelectNode(n->old_item ? int(n->old_data) : -1, n->new_item ? int(n->new_data) : -1);
      return 1;
    }
    default: return 0;
  }
}

// The first answer ends the command's wait; later ones change nothing.
void COrdelInfoShowDlg::Answer(int value) {
  if (posted_) return;
  posted_ = value;
  txtparam_set_value(value);
}

namespace {

// Values: the first object and the list of the chosen objects.
class InfoShowEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    auto* object = count > 0 ? static_cast<ENT_HEADER*>(values[0]) : nullptr;
    const auto* list = count > 1 ? static_cast<const ENT_LIST*>(values[1]) : nullptr;
    // The single object takes precedence; without it the walk starts at the head of the list, and
    // with neither it has nothing to visit.
    first_ = object ? object : list ? list->first : nullptr;
  }
  // This dialog runs modeless only, so a modal run reports failure.
  int Run() override { return DLG_END_FAILED; }
  void GiveBack(void* const*, int) override {}
  void* CreateModeless(int) override {
    // Tested before constructing, because a second instance would not become current and could not
    // open its window.
    if (COrdelInfoShowDlg::Current()) return nullptr;  // one at a time
    dialog_ = std::make_unique<COrdelInfoShowDlg>();
    plat::TmplDialog* w = dialog_->CreateWindow(first_);
    if (!w) {
      dialog_.reset();
      return nullptr;
    }
    // The wait holds a plain pointer while dialog_ keeps ownership, so this entry must live as
    // long as the wait does.
    COrdelInfoShowDlg* d = dialog_.get();
    plat::tmpl_host().play_modeless(w, [d] { return d->Posted() != 0; });
    return w->handle();
  }
  int Flag(int which) override { return which == DLG_FLAG_POSTED_ANSWER && dialog_ ? dialog_->Posted() : 0; }
  void Destroy() override { delete this; }

 private:
  // Private, so that the entry ends through Destroy; dialog_ goes with it and takes the bodies out
  // of the scene.
  ~InfoShowEntry() = default;
  ENT_HEADER* first_ = nullptr;
  std::unique_ptr<COrdelInfoShowDlg> dialog_;
};

}  // namespace

// Each call of the seam makes a fresh entry, which its receiver ends with Destroy.
void infoshow_install() {
  dlg_entry_seams.COrdelInfoShowDlg = [](int) -> DlgEntryObject* { return new InfoShowEntry(); };
}
