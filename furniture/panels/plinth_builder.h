// The plinth under a run of floor cabinets, built as a furniture object tree:
// the cabinets come as `CKitchenTable`s of a product group (box, corner cuts,
// placement, corner-unit mode); the result is a `CSimpleStock` with a leg at
// every point of the cabinets' merged floor outline and a board along every
// outline edge. `CBuildFurnitureManager` directs, `CSimpleStockBuilder`
// makes the parts.
//
// Board height: the board profile's section (its catalogue item, read through
// ProfileSectionExtents) puts the top of each board at the plinth height; a
// board whose section cannot be measured stands at z = 0.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/panels/contour_graph.h"
#include "furniture/panels/furn_objects.h"

constexpr std::int32_t PLINTH_LEG_PROFILE = 1581;
constexpr std::int32_t PLINTH_BOARD_PROFILE = 1582;

// Cabinet modes.
enum : std::int32_t { KITCHEN_TABLE_PLAIN = 0, KITCHEN_TABLE_CORNER = 15 };

// A point of a cabinet's floor outline with the side mark of its corner.
struct CONTUR_POINT {
  double x, y;
  std::int32_t side;
};

class CKitchenTable : public CFurnitureProducts {
 public:
  // Corner cuts for corners 0..3 (null: none); mode 0 or KITCHEN_TABLE_CORNER.
  CKitchenTable(const FURN_BOX& box, const ElemCornerCut* cuts, std::int32_t mode);
  std::int32_t GetMode() const { return mode_; }
  // The floor outline in the cabinet's own coordinates, corner by corner
  // (0..3 as `GetCorners` gives them), each corner as its cut shapes it.
  std::vector<CONTUR_POINT> GetContour() const;

 private:
  std::int32_t mode_;
};

class CKitchenStock : public CFurnitureAssemblyUnits {
 public:
  // The box reaches up to the height.
  explicit CKitchenStock(double height);
  double GetHeight() const override { return height_; }
  virtual void SetHeight(double height);
  CGraph& GetGraph() { return graph_; }
  const CGraph& GetGraph() const { return graph_; }

 private:
  double height_;
  CGraph graph_;
};

class CSimpleStock : public CKitchenStock {
 public:
  using CKitchenStock::CKitchenStock;
};

// A leg standing at a point: its x axis turned upward.
class CKitchenStockLeg : public CFurnitureUnits {
 public:
  explicit CKitchenStockLeg(const D_POINT& point);
};

class CProfileStockLeg : public CKitchenStockLeg {
 public:
  CProfileStockLeg(const D_POINT& point, double height, std::int32_t profile_id);
  double GetHeight() const override { return height_; }
  std::int32_t GetProfileId() const { return profile_id_; }

 private:
  double height_;
  std::int32_t profile_id_;
};

// A board from p1 to p2: its x axis along the board.
class CKitchenStockProfile : public CFurnitureUnits {
 public:
  CKitchenStockProfile(const D_POINT& p1, const D_POINT& p2, std::int32_t profile_id);
  double GetLength() const override { return length_; }
  std::int32_t GetProfileId() const { return profile_id_; }

 private:
  double length_;
  std::int32_t profile_id_;
};

// Each building operation replaces the builder's result (the object the
// builder holds until `TakeResult` hands it on); the others do nothing here.
class CFurnitureBuilder {
 public:
  virtual ~CFurnitureBuilder() = default;
  virtual void BuildStock(double) {}
  virtual void BuildParts() {}
  virtual void BuildLeg(const D_POINT&, double, std::int32_t) {}
  virtual void BuildStockProfile(const D_POINT&, const D_POINT&, std::int32_t) {}
  virtual void BuildProfile(double, std::int32_t) {}
  virtual void BuildOutlines(CFurnitureProductGroup&, CKitchenStock&) {}
  virtual CFurnitureObject* GetResult() const = 0;
  virtual void SetResult(CSmPtr<CFurnitureObject> object) = 0;
  // The result, now the caller's.
  virtual CSmPtr<CFurnitureObject> TakeResult() = 0;
};

class CStockBuilder : public CFurnitureBuilder {
 public:
  CFurnitureObject* GetResult() const override { return result_.get(); }
  void SetResult(CSmPtr<CFurnitureObject> object) override { result_ = std::move(object); }
  CSmPtr<CFurnitureObject> TakeResult() override { return std::move(result_); }

 protected:
  CSmPtr<CFurnitureObject> result_;
};

class CSimpleStockBuilder : public CStockBuilder {
 public:
  CSimpleStockBuilder(std::int32_t leg_profile = PLINTH_LEG_PROFILE, std::int32_t board_profile = PLINTH_BOARD_PROFILE)
      : leg_profile_(leg_profile), board_profile_(board_profile) {}
  // Result: a new `CSimpleStock` of the height.
  void BuildStock(double height) override;
  // Legs and boards of the result's outline graph, added to the result.
  void BuildParts() override;
  // Result: a new `CProfileStockLeg`.
  void BuildLeg(const D_POINT& point, double height, std::int32_t id) override;
  // Result: a new `CKitchenStockProfile`.
  void BuildStockProfile(const D_POINT& p1, const D_POINT& p2, std::int32_t id) override;
  // A `CFurnitureProfile` of the length added to the result, placed as the result is.
  void BuildProfile(double length, std::int32_t id) override;
  // The stock's graph takes in the outline of each `CKitchenTable` of the
  // group, placed by its matrix; other children are passed over.
  void BuildOutlines(CFurnitureProductGroup& group, CKitchenStock& stock) override;

 private:
  std::int32_t leg_profile_;
  std::int32_t board_profile_;
};

// Directs a builder it does not own.
class CBuildFurnitureManager {
 public:
  explicit CBuildFurnitureManager(CFurnitureBuilder* builder) : builder_(builder) {}
  // The whole plinth of the height under the group's cabinets; the builder's
  // result is then the stock (take it with `TakeResult`). The stock's box
  // spans the outline in x and y (0..0 without cabinets) and 0..height in z.
  void Construct(CFurnitureProductGroup& group, double height);
  // A leg with one upright profile as long as the leg is high.
  void BuildLegAt(const D_POINT& point, double height, std::int32_t id);
  // A board with one profile as long as the board.
  void BuildBoardBetween(const D_POINT& p1, const D_POINT& p2, std::int32_t id);

 private:
  CFurnitureBuilder* builder_;
};

// The outline of the cabinet, placed by its matrix, into g: a vertex per
// point (tag its side mark, points on one spot sharing a vertex) and an edge
// from each to the next, the last back to the first.
void BuildOutline(CKitchenTable& table, CGraph& g);
// For a corner unit whose corner 2 is cut: the edges that run from the cut
// into the unit, towards sides 1 and 3, merged into g.
void AddCornerEdges(CKitchenTable& table, CGraph& g);
