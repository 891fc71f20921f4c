// A small in-memory model of furniture, apart from the scene: boxes with a
// placement put together into a tree (product groups, products, assembly
// units, units, details, profiles). Composites own their children and choose
// what they take; iterators walk a child list and visitors a whole tree.
// Nothing of it is stored in files.
//
// Ownership: a composite owns its children. `Add` takes a child only when the
// composite accepts it and answers null; a refused child comes back to the
// caller. `Remove` unlinks a child and gives it back; an absent child gives
// null. Nothing here reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "furniture/elements/elem_desc.h"
#include "geom/kernel/mat4.h"

// The holder that owns one object of the model and deletes it with itself.
template <class T>
using CSmPtr = std::unique_ptr<T>;

// A node's box: minimum corner, then maximum corner.
struct FURN_BOX {
  D_POINT min, max;
};

template <class Item>
class Iterator {
 public:
  virtual ~Iterator() = default;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool IsDone() const = 0;
  // The item at the position; a null (value-initialised) item when done.
  virtual Item CurrentItem() const = 0;
};

// An iterator by position over a list the caller keeps alive and unchanged;
// a list of owning pointers gives the objects themselves.
template <class Item, class List = std::vector<Item>>
class TListIterator : public Iterator<Item> {
 public:
  explicit TListIterator(const List* list) : list_(list) {}
  void First() override { index_ = 0; }
  void Next() override { ++index_; }
  bool IsDone() const override { return !list_ || index_ >= list_->size(); }
  Item CurrentItem() const override {
    if (IsDone()) return Item{};
    const auto& entry = (*list_)[index_];
    if constexpr (std::is_convertible_v<decltype(entry), Item>)
      return entry;
    else
      return entry.get();
  }

 private:
  const List* list_;
  std::size_t index_ = 0;
};

class CFurnitureObject;
class CCompositeFurnitureObject;

// The walk over an empty set: done at once.
class TNullIterator : public Iterator<CFurnitureObject*> {
 public:
  void First() override {}
  void Next() override {}
  bool IsDone() const override { return true; }
  CFurnitureObject* CurrentItem() const override { return nullptr; }
};

class CFurnitureObjectVisitor {
 public:
  virtual ~CFurnitureObjectVisitor() = default;
  virtual void Visit(CFurnitureObject* node) = 0;
  virtual void Leave(CFurnitureObject* node) = 0;
  virtual void Start(CFurnitureObject* root) = 0;
  virtual void Finish() = 0;
};

using FurnObjectList = std::vector<CFurnitureObject*>;
using FurnChildList = std::vector<CSmPtr<CFurnitureObject>>;

class CFurnitureObject {
 public:
  // The box (0, 0, 0)..(1, 1, 1); the matrix the identity.
  CFurnitureObject();
  explicit CFurnitureObject(const FURN_BOX& box);
  virtual ~CFurnitureObject();
  CFurnitureObject(const CFurnitureObject&) = delete;
  CFurnitureObject& operator=(const CFurnitureObject&) = delete;

  // A leaf takes nothing: the child comes back.
  virtual CSmPtr<CFurnitureObject> Add(CSmPtr<CFurnitureObject> child, const MAT4& matrix);
  virtual CSmPtr<CFurnitureObject> Add(CSmPtr<CFurnitureObject> child);
  virtual CSmPtr<CFurnitureObject> Remove(CFurnitureObject* child);
  // The box itself, for changing in place.
  virtual FURN_BOX* GetBox();
  virtual void SetBox(const FURN_BOX& box);
  virtual MAT4* GetMatrix();
  virtual void SetMatrix(const MAT4& matrix);
  // At min z: (min x, min y), (max x, min y), (max x, max y), (min x, max y);
  // then the same four at max z.
  virtual void GetCorners(D_POINT out[8]) const;
  // Null for a leaf.
  virtual const FurnChildList* GetChildren() const;
  virtual CSmPtr<Iterator<CFurnitureObject*>> CreateIterator();
  virtual void Accept(CFurnitureObjectVisitor& visitor);
  virtual CCompositeFurnitureObject* GetComposite();
  virtual int ChildCount() const;
  // Appends every node below this one, each once, parents before children.
  virtual void CollectDescendants(FurnObjectList& list);
  virtual void DrawPreview();
  // max z - min z of the box.
  virtual double GetHeight() const;
  // -1 for anything but a profile.
  virtual double GetLength() const;

 protected:
  FURN_BOX box_;
  MAT4 matrix_;
};

class CFurnitureDetale : public CFurnitureObject {
 public:
  using CFurnitureObject::CFurnitureObject;
};

// A straight length of a catalogue profile along its x axis.
class CFurnitureProfile : public CFurnitureDetale {
 public:
  CFurnitureProfile(double length, std::int32_t profile_id);
  // Its axis, (0, 0, 0)..(length, 0, 0) through the matrix, as a preview segment.
  void DrawPreview() override;
  double GetLength() const override;
  virtual std::int32_t GetProfileId() const;

 private:
  double length_;
  std::int32_t profile_id_;
};

class CCompositeFurnitureObject : public CFurnitureObject {
 public:
  using CFurnitureObject::CFurnitureObject;
  ~CCompositeFurnitureObject() override;

  // The child's matrix becomes matrix × its matrix.
  CSmPtr<CFurnitureObject> Add(CSmPtr<CFurnitureObject> child, const MAT4& matrix) override;
  CSmPtr<CFurnitureObject> Add(CSmPtr<CFurnitureObject> child) override;
  CSmPtr<CFurnitureObject> Remove(CFurnitureObject* child) override;
  const FurnChildList* GetChildren() const override;
  CSmPtr<Iterator<CFurnitureObject*>> CreateIterator() override;
  // Visits every node below this one once, depth first, parents first.
  void Accept(CFurnitureObjectVisitor& visitor) override;
  CCompositeFurnitureObject* GetComposite() override;
  int ChildCount() const override;
  void CollectDescendants(FurnObjectList& list) override;
  void DrawPreview() override;
  // The child's matrix becomes translation to point × rotation about z by
  // angle (degrees) × its matrix.
  virtual CSmPtr<CFurnitureObject> AddPlaced(CSmPtr<CFurnitureObject> child, const D_POINT& point, double angle);

 protected:
  // Whether the plain `Add`, `AddPlaced` and `Add` with a matrix take such a child.
  virtual bool Takes(const CFurnitureObject& child) const;
  virtual bool TakesPlaced(const CFurnitureObject& child) const;
  virtual bool TakesWithMatrix(const CFurnitureObject& child) const;

 private:
  CSmPtr<CFurnitureObject> append(CSmPtr<CFurnitureObject> child);

  FurnChildList children_;
};

class CFurnitureProductGroup : public CCompositeFurnitureObject {
 public:
  using CCompositeFurnitureObject::CCompositeFurnitureObject;

 protected:
  bool Takes(const CFurnitureObject& child) const override;
  bool TakesPlaced(const CFurnitureObject& child) const override;
  bool TakesWithMatrix(const CFurnitureObject& child) const override;
};

// A product (a cabinet) with a corner cut at each box corner 0..3, in the
// order of `GetCorners`.
class CFurnitureProducts : public CCompositeFurnitureObject {
 public:
  using CCompositeFurnitureObject::CCompositeFurnitureObject;
  ElemCornerCut& CornerCut(int corner) { return cuts_[corner & 3]; }
  const ElemCornerCut& CornerCut(int corner) const { return cuts_[corner & 3]; }

 protected:
  bool Takes(const CFurnitureObject& child) const override;

 private:
  ElemCornerCut cuts_[4];
};

class CFurnitureAssemblyUnits : public CCompositeFurnitureObject {
 public:
  using CCompositeFurnitureObject::CCompositeFurnitureObject;

 protected:
  bool Takes(const CFurnitureObject& child) const override;
};

class CFurnitureUnits : public CCompositeFurnitureObject {
 public:
  using CCompositeFurnitureObject::CCompositeFurnitureObject;

 protected:
  bool Takes(const CFurnitureObject& child) const override;
  bool TakesWithMatrix(const CFurnitureObject& child) const override;
};
