/*
 * Builds and walks a tree of placed boxes. The base class answers as a leaf, and the composite
 * overrides those answers to hold children. Each way of adding first asks its own virtual gate,
 * then changes the child's matrix if the call has a placement, and only then moves the child into
 * the list. Accept combines the collected descendants with the nodes' iterators to drive a
 * visitor, so a new node class takes part by overriding CollectDescendants and CreateIterator
 * together.
 */
#include "furniture/panels/furn_objects.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "input/rubber.h"

namespace furn_objects_work {

constexpr int kPreviewSlot = 1;

// The test is by dynamic_cast, so derived classes pass too: a CFurnitureProfile is taken wherever
// CFurnitureDetale is listed.
template <class... Classes>
bool is_one_of(const CFurnitureObject& node) {
  return ((dynamic_cast<const Classes*>(&node) != nullptr) || ...);
}

}  // namespace furn_objects_work

CFurnitureObject::CFurnitureObject() : CFurnitureObject(FURN_BOX{{0, 0, 0}, {1, 1, 1}}) {}

CFurnitureObject::CFurnitureObject(const FURN_BOX& box) : box_(box) { mat4_identity(&matrix_); }

CFurnitureObject::~CFurnitureObject() = default;

CSmPtr<CFurnitureObject> CFurnitureObject::Add(CSmPtr<CFurnitureObject> child, const MAT4&) { return child; }
CSmPtr<CFurnitureObject> CFurnitureObject::Add(CSmPtr<CFurnitureObject> child) { return child; }
CSmPtr<CFurnitureObject> CFurnitureObject::Remove(CFurnitureObject*) { return nullptr; }
FURN_BOX* CFurnitureObject::GetBox() { return &box_; }
void CFurnitureObject::SetBox(const FURN_BOX& box) { box_ = box; }
MAT4* CFurnitureObject::GetMatrix() { return &matrix_; }
void CFurnitureObject::SetMatrix(const MAT4& matrix) { matrix_ = matrix; }

// The corners are in the node's own coordinates, since the matrix is not applied. For the default
// box, out[2] is (1, 1, 0) and out[6] is (1, 1, 1).
void CFurnitureObject::GetCorners(D_POINT out[8]) const {
  const D_POINT& a = box_.min;
  const D_POINT& b = box_.max;
  const double zs[2] = {a.z, b.z};
  for (int level = 0; level < 2; ++level) {
    D_POINT* q = out + 4 * level;
    q[0] = {a.x, a.y, zs[level]};
    q[1] = {b.x, a.y, zs[level]};
    q[2] = {b.x, b.y, zs[level]};
    q[3] = {a.x, b.y, zs[level]};
  }
}

const FurnChildList* CFurnitureObject::GetChildren() const { return nullptr; }
// A leaf gives an iterator that is done at once rather than null, so Accept can call First and
// IsDone on it without a check.
CSmPtr<Iterator<CFurnitureObject*>> CFurnitureObject::CreateIterator() { return std::make_unique<TNullIterator>(); }
// On a leaf the visitor hears nothing, not even Start or Finish.
void CFurnitureObject::Accept(CFurnitureObjectVisitor&) {}
CCompositeFurnitureObject* CFurnitureObject::GetComposite() { return nullptr; }
int CFurnitureObject::ChildCount() const { return 0; }
void CFurnitureObject::CollectDescendants(FurnObjectList&) {}
void CFurnitureObject::DrawPreview() {}
double CFurnitureObject::GetHeight() const { return box_.max.z - box_.min.z; }
double CFurnitureObject::GetLength() const { return -1; }

CFurnitureProfile::CFurnitureProfile(double length, std::int32_t profile_id)
    : length_(length), profile_id_(profile_id) {}

// Only the profile's own matrix is used; the matrices of composites above it are not multiplied
// in.
void CFurnitureProfile::DrawPreview() {
  using furn_objects_work::kPreviewSlot;
  const D_POINT start{0, 0, 0}, end{length_, 0, 0};
  D_POINT a{}, b{};
  mat4_xform_point(&matrix_, &start, &a);
  mat4_xform_point(&matrix_, &end, &b);
  rubber_set_param_a(kPreviewSlot, 5);
  rubber_set_color_b(kPreviewSlot, 1);
  inp_rubber_segment(kPreviewSlot, &a, &b);
}

double CFurnitureProfile::GetLength() const { return length_; }
std::int32_t CFurnitureProfile::GetProfileId() const { return profile_id_; }

CCompositeFurnitureObject::~CCompositeFurnitureObject() = default;

// Callers have already ruled out a null child, and the list relies on that: CollectDescendants and
// DrawPreview dereference each entry unchecked. The null answer tells the caller that the child
// was taken.
CSmPtr<CFurnitureObject> CCompositeFurnitureObject::append(CSmPtr<CFurnitureObject> child) {
  children_.push_back(std::move(child));
  return nullptr;
}

CSmPtr<CFurnitureObject> CCompositeFurnitureObject::Add(CSmPtr<CFurnitureObject> child, const MAT4& matrix) {
  // The gate comes before the matrix is touched, so a refused child goes back exactly as it came.
  if (!child || !TakesWithMatrix(*child)) return child;
  mat4_premultiply(child->GetMatrix(), &matrix);
  return append(std::move(child));
}

CSmPtr<CFurnitureObject> CCompositeFurnitureObject::Add(CSmPtr<CFurnitureObject> child) {
  if (!child || !Takes(*child)) return child;
  return append(std::move(child));
}

CSmPtr<CFurnitureObject> CCompositeFurnitureObject::AddPlaced(CSmPtr<CFurnitureObject> child, const D_POINT& point,
                                                              double angle) {
  if (!child || !TakesPlaced(*child)) return child;
  MAT4* m = child->GetMatrix();
  // Rotation must come before translation, or the child would swing around the parent's z axis.
  // With an identity matrix, angle 180 and point (100, 0, 0), the child's point (10, 0, 0) goes to
  // (-10, 0, 0) and then to (90, 0, 0); in the other order it would end at (-110, 0, 0).
  mat4_rotate_axis(m, 3, angle);
  mat4_translate(m, &point);
  return append(std::move(child));
}

CSmPtr<CFurnitureObject> CCompositeFurnitureObject::Remove(CFurnitureObject* child) {
  // Only direct children are searched, by address.
  const auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Ownership leaves the slot before the erase, which would otherwise delete the child.
  CSmPtr<CFurnitureObject> out = std::move(*it);
  children_.erase(it);
  return out;
}

const FurnChildList* CCompositeFurnitureObject::GetChildren() const { return &children_; }

CSmPtr<Iterator<CFurnitureObject*>> CCompositeFurnitureObject::CreateIterator() {
  return std::make_unique<TListIterator<CFurnitureObject*, FurnChildList>>(&children_);
}

// Depth first without recursion: every node below is visited once, in the
// order its parent lists it, and left when its last child has been left.
void CCompositeFurnitureObject::Accept(CFurnitureObjectVisitor& visitor) {
  FurnObjectList order;
  CollectDescendants(order);
  // A node is erased from this set as it is visited, so the outer loop starts a walk only at nodes
  // not yet reached. For a root with children A and C, where A holds B, the calls are Start(root),
  // Visit A, Visit B, Leave B, Leave A, Visit C, Leave C, Finish.
  std::unordered_set<CFurnitureObject*> unvisited(order.begin(), order.end());
  visitor.Start(this);
  struct Frame {
    CFurnitureObject* node;
    CSmPtr<Iterator<CFurnitureObject*>> walk;
  };
  std::vector<Frame> stack;
  for (CFurnitureObject* first : order) {
    if (!unvisited.contains(first)) continue;
    Frame at{first, first->CreateIterator()};
    at.walk->First();
    unvisited.erase(first);
    visitor.Visit(first);
    for (;;) {
      bool descended = false;
      while (!at.walk->IsDone()) {
        CFurnitureObject* c = at.walk->CurrentItem();
        // The iterator moves on before the descent, so the saved frame resumes at the next
        // sibling.
        at.walk->Next();
        if (!unvisited.contains(c)) continue;
        stack.push_back(std::move(at));
        at = Frame{c, c->CreateIterator()};
        at.walk->First();
        unvisited.erase(c);
        visitor.Visit(c);
        descended = true;
        break;
      }
      if (descended) continue;
      // No unvisited child remains here, so the node is left and its parent's frame, if there is
      // one, goes on.
      visitor.Leave(at.node);
      if (stack.empty()) break;
      at = std::move(stack.back());
      stack.pop_back();
    }
  }
  visitor.Finish();
}

CCompositeFurnitureObject* CCompositeFurnitureObject::GetComposite() { return this; }
int CCompositeFurnitureObject::ChildCount() const { return static_cast<int>(children_.size()); }

void CCompositeFurnitureObject::CollectDescendants(FurnObjectList& list) {
  for (const auto& c : children_) {
    list.push_back(c.get());
    c->CollectDescendants(list);
  }
}

void CCompositeFurnitureObject::DrawPreview() {
  for (const auto& c : children_) c->DrawPreview();
}

bool CCompositeFurnitureObject::Takes(const CFurnitureObject&) const { return true; }
// A class that overrides only Takes narrows the plain Add and AddPlaced. The form with a matrix
// has a separate gate that needs its own override, as in CFurnitureProductGroup and
// CFurnitureUnits.
bool CCompositeFurnitureObject::TakesPlaced(const CFurnitureObject& child) const { return Takes(child); }
bool CCompositeFurnitureObject::TakesWithMatrix(const CFurnitureObject&) const { return true; }

bool CFurnitureProductGroup::Takes(const CFurnitureObject& child) const {
  return furn_objects_work::is_one_of<CFurnitureProducts, CFurnitureAssemblyUnits, CFurnitureUnits,
                                      CFurnitureDetale>(child);
}
// Placing by point and angle takes any child, even another product group, which the plain Add
// refuses.
bool CFurnitureProductGroup::TakesPlaced(const CFurnitureObject&) const { return true; }
bool CFurnitureProductGroup::TakesWithMatrix(const CFurnitureObject& child) const { return Takes(child); }

// The list names only the levels below, so the plain Add does not nest one product in another.
bool CFurnitureProducts::Takes(const CFurnitureObject& child) const {
  return furn_objects_work::is_one_of<CFurnitureAssemblyUnits, CFurnitureUnits, CFurnitureDetale>(child);
}

bool CFurnitureAssemblyUnits::Takes(const CFurnitureObject& child) const {
  return furn_objects_work::is_one_of<CFurnitureUnits, CFurnitureDetale>(child);
}

bool CFurnitureUnits::Takes(const CFurnitureObject& child) const {
  return furn_objects_work::is_one_of<CFurnitureDetale>(child);
}
bool CFurnitureUnits::TakesWithMatrix(const CFurnitureObject& child) const { return Takes(child); }
