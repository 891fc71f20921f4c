/*
 * Turns cabinet boxes with cut corners into a flat graph of points and edges, and that graph into
 * an object tree of legs and boards. Construct fixes the order: the stock is made first because it
 * holds the graph, the outlines fill the graph, and the parts are read from it last. Each
 * cabinet's outline is finished in its own graph, placed by the cabinet's matrix, and then merged
 * into the stock's. Objects travel through the builder's one result slot, so a finished leg or
 * board must be taken out before the next is built.
 */
#include "furniture/panels/plinth_builder.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "furniture/elements/item_params.h"
#include "geom/kernel/vec.h"

namespace plinth_builder_work {

// Side marks by corner: a plain cabinet's front corners 0 and 1 are side 1;
// a corner unit has only its corner 2 on side 2.
std::int32_t side_mark(std::int32_t mode, int corner) {
  if (mode == KITCHEN_TABLE_CORNER) return corner == 2 ? 2 : 1;
  return corner < 2 ? 1 : 2;
}

// The points one corner adds to the outline. p1 runs along x and p2 along y,
// both into the box; the outline goes 0, 1, 2, 3 round the box, so at the
// even corners the point on the y side comes first, at the odd ones the
// point on the x side.
void corner_points(const D_POINT& c, int corner, const ElemCornerCut& cut, std::int32_t side,
                   std::vector<CONTUR_POINT>& out) {
  // The signs point from the corner into the box. In a 600 x 500 box corner 2 is at (600, 500)
  // with both signs -1, so a cut of 100 and 50 reaches (500, 500) along x and (600, 450) along y.
  const double sx = corner == 0 || corner == 3 ? 1 : -1;
  const double sy = corner < 2 ? 1 : -1;
  const double p1 = cut.v[0], p2 = cut.v[1];
  const bool y_first = corner % 2 == 0;
  auto add = [&](double x, double y) { out.push_back({x, y, side}); };
  switch (cut.type) {
    case 0:
      add(c.x, c.y);
      break;
    case 1:
    case 3:
    case 4: {
      // Types 3 and 4 use the first value on both sides and ignore the second. With values 100 and
      // 50 at corner 2 of a 600 x 500 box, type 1 gives (600, 450) then (500, 500), while type 3
      // gives (600, 400) then (500, 500).
      const double along_y = cut.type == 1 ? p2 : p1;
      const CONTUR_POINT on_y{c.x, c.y + sy * along_y, side}, on_x{c.x + sx * p1, c.y, side};
      out.push_back(y_first ? on_y : on_x);
      out.push_back(y_first ? on_x : on_y);
      break;
    }
    case 2: {
      const CONTUR_POINT on_y{c.x, c.y + sy * p2, side}, on_x{c.x + sx * p1, c.y, side};
      out.push_back(y_first ? on_y : on_x);
      // The inner point of the notch must lie between the two side points, or the outline would
      // cross itself. The same corner 2 gives (600, 450), (500, 450), (500, 500).
      add(c.x + sx * p1, c.y + sy * p2);
      out.push_back(y_first ? on_x : on_y);
      break;
    }
    // An unlisted type adds no point, so the outline runs straight from the points before this
    // corner to those after it.
    default:
      break;
  }
}

// The vertex at the placed point: a new one, or the one already there.
CVertex* placed_vertex(CGraph& g, const MAT4& m, double x, double y, std::int32_t tag) {
  const D_POINT local{x, y, 0};
  D_POINT p{};
  mat4_xform_point(&m, &local, &p);
  // The graph is flat: the z of the placed point is dropped here, and point_of supplies a new one
  // when parts are built.
  CVertex* v = g.AddVertex(p.x, p.y, tag);
  return v ? v : g.FindVertex({p.x, p.y});
}

D_POINT point_of(const CVertex* v, double z) { return {v->GetPoint()->x, v->GetPoint()->y, z}; }

// The z of a board's foot that puts its top at the height: the section's top
// must reach it. A section that cannot be measured leaves the board on the floor.
double board_foot(std::int32_t board_profile, double height) {
  double width = 0, size_z = 0, low_y = 0, low_z = 0;
  if (!ProfileSectionExtents(board_profile, &width, &size_z, &low_y, &low_z)) return 0;
  // The section spans low_z to low_z + size_z about the board's origin. For height 100, size_z 80
  // and low_z -10 the foot is 30, and the top is 30 - 10 + 80 = 100.
  return height - size_z - low_z;
}

}  // namespace plinth_builder_work

CKitchenTable::CKitchenTable(const FURN_BOX& box, const ElemCornerCut* cuts, std::int32_t mode)
    : CFurnitureProducts(box), mode_(mode) {
  // Without cuts the corner cuts stay as the base class set them up.
  if (cuts)
    for (int k = 0; k < 4; ++k) CornerCut(k) = cuts[k];
}

std::vector<CONTUR_POINT> CKitchenTable::GetContour() const {
  D_POINT corners[8];
  GetCorners(corners);
  std::vector<CONTUR_POINT> out;
  for (int k = 0; k < 4; ++k)
    plinth_builder_work::corner_points(corners[k], k, CornerCut(k), plinth_builder_work::side_mark(mode_, k), out);
  return out;
}

CKitchenStock::CKitchenStock(double height) : height_(height) { box_.max.z = height; }

// The box top and height_ must change together. Legs and boards already added keep the length they
// were built with.
void CKitchenStock::SetHeight(double height) {
  box_.max.z = height;
  height_ = height;
}

CKitchenStockLeg::CKitchenStockLeg(const D_POINT& point) {
  // The quarter turn brings the x axis, along which the leg's profile runs, to the vertical; the
  // move to the point comes after it.
  mat4_rotate_axis(&matrix_, -2, -std::numbers::pi / 2);
  mat4_translate(&matrix_, &point);
}

CProfileStockLeg::CProfileStockLeg(const D_POINT& point, double height, std::int32_t profile_id)
    : CKitchenStockLeg(point), height_(height), profile_id_(profile_id) {}

CKitchenStockProfile::CKitchenStockProfile(const D_POINT& p1, const D_POINT& p2, std::int32_t profile_id)
    : length_(vec3_distance(&p1, &p2)), profile_id_(profile_id) {
  // Just the heading in plan is turned: a board from (0, 0) to (0, 600) gets a quarter turn.
  // BuildParts gives both ends the same z, so the 3D length and the plan heading agree.
  mat4_rotate_axis(&matrix_, -3, angle_of_xy(p2.x - p1.x, p2.y - p1.y));
  mat4_translate(&matrix_, &p1);
}

void CSimpleStockBuilder::BuildStock(double height) { result_ = std::make_unique<CSimpleStock>(height); }

void CSimpleStockBuilder::BuildLeg(const D_POINT& point, double height, std::int32_t id) {
  result_ = std::make_unique<CProfileStockLeg>(point, height, id);
}

void CSimpleStockBuilder::BuildStockProfile(const D_POINT& p1, const D_POINT& p2, std::int32_t id) {
  result_ = std::make_unique<CKitchenStockProfile>(p1, p2, id);
}

// Unlike the other building steps this one extends the result instead of replacing it, so a leg or
// board must have been built first; without a result it does nothing.
void CSimpleStockBuilder::BuildProfile(double length, std::int32_t id) {
  if (!result_) return;
  const MAT4 placed = *result_->GetMatrix();
  // The profile repeats its parent's placement because CObjSupplier hands on the profile's own
  // matrix without combining it with the parent's.
  result_->Add(std::make_unique<CFurnitureProfile>(length, id), placed);
}

void CSimpleStockBuilder::BuildOutlines(CFurnitureProductGroup& group, CKitchenStock& stock) {
  const FurnChildList* children = group.GetChildren();
  if (!children) return;
  for (const auto& child : *children) {
    auto* table = dynamic_cast<CKitchenTable*>(child.get());
    if (!table) continue;
    // A graph per cabinet keeps the corner edges merging with that cabinet's outline alone before
    // neighbours join in.
    CGraph g;
    BuildOutline(*table, g);
    AddCornerEdges(*table, g);
    stock.GetGraph().Merge(g);
  }
}

void CSimpleStockBuilder::BuildParts() {
  auto* stock = dynamic_cast<CKitchenStock*>(result_.get());
  if (!stock) return;
  const CGraph& s = stock->GetGraph();
  const double height = stock->GetHeight();
  // A second builder makes the parts, since BuildLeg and BuildStockProfile replace the result, and
  // this builder's result is the stock being filled.
  CSimpleStockBuilder parts(leg_profile_, board_profile_);
  CBuildFurnitureManager manager(&parts);
  auto vertices = s.CreateVertexIterator();
  for (vertices->First(); !vertices->IsDone(); vertices->Next()) {
    manager.BuildLegAt(plinth_builder_work::point_of(vertices->CurrentItem(), 0), height, leg_profile_);
    stock->Add(parts.TakeResult());
  }
  // The boards share one profile, so one foot height serves them all; the legs above start at z 0.
  const double z = plinth_builder_work::board_foot(board_profile_, height);
  EdgePtrList edges;
  auto walk = s.CollectEdges(edges);
  for (walk->First(); !walk->IsDone(); walk->Next()) {
    const CEdge* e = walk->CurrentItem();
    manager.BuildBoardBetween(plinth_builder_work::point_of(e->GetFrom(), z),
                              plinth_builder_work::point_of(e->GetTo(), z), board_profile_);
    stock->Add(parts.TakeResult());
  }
}

void CBuildFurnitureManager::Construct(CFurnitureProductGroup& group, double height) {
  builder_->BuildStock(height);
  auto* stock = dynamic_cast<CKitchenStock*>(builder_->GetResult());
  // A builder whose BuildStock leaves no CKitchenStock ends the construction here, with its result
  // as it is.
  if (!stock) return;
  builder_->BuildOutlines(group, *stock);
  FURN_BOX* box = stock->GetBox();
  // Just x and y are set here; the z range comes from the stock's constructor.
  if (stock->GetGraph().VertexCount() > 0) {
    GRAPH_POINT lo{}, hi{};
    stock->GetGraph().GetExtents(&lo, &hi);
    box->min.x = lo.x;
    box->min.y = lo.y;
    box->max.x = hi.x;
    box->max.y = hi.y;
  } else {
    // Without cabinets the empty extents would turn the box inside out.
    box->min.x = box->min.y = box->max.x = box->max.y = 0;
  }
  builder_->BuildParts();
}

void CBuildFurnitureManager::BuildLegAt(const D_POINT& point, double height, std::int32_t id) {
  builder_->BuildLeg(point, height, id);
  // The profile's length is asked of the leg itself. A builder that left no result gets no
  // profile.
  if (const CFurnitureObject* leg = builder_->GetResult()) builder_->BuildProfile(leg->GetHeight(), id);
}

void CBuildFurnitureManager::BuildBoardBetween(const D_POINT& p1, const D_POINT& p2, std::int32_t id) {
  builder_->BuildStockProfile(p1, p2, id);
  if (const CFurnitureObject* board = builder_->GetResult()) builder_->BuildProfile(board->GetLength(), id);
}

void BuildOutline(CKitchenTable& table, CGraph& g) {
  const std::vector<CONTUR_POINT> points = table.GetContour();
  const MAT4& m = *table.GetMatrix();
  std::vector<CVertex*> v;
  v.reserve(points.size());
  // The list keeps one entry per outline point, even where two points share a vertex, so the edges
  // below follow the outline's order.
  for (const CONTUR_POINT& p : points) v.push_back(plinth_builder_work::placed_vertex(g, m, p.x, p.y, p.side));
  // The modulo closes the loop: with 5 points, i = 4 joins the last to the first. With no points
  // the loop is not entered, so there is no division by zero.
  for (std::size_t i = 0; i < v.size(); ++i) g.AddEdge(v[i], v[(i + 1) % v.size()]);
}

void AddCornerEdges(CKitchenTable& table, CGraph& g) {
  const ElemCornerCut& cut = table.CornerCut(2);
  // The cut's type is not looked at: one non-zero value is enough for a corner unit to get these
  // edges.
  if (table.GetMode() != KITCHEN_TABLE_CORNER || (cut.v[0] == 0 && cut.v[1] == 0)) return;
  D_POINT c[8];
  table.GetCorners(c);
  const double p1 = cut.v[0], p2 = cut.v[1];
  const MAT4& m = *table.GetMatrix();
  CGraph h;
  using plinth_builder_work::placed_vertex;
  // The four edges meet at this inner point. In a 900 x 900 unit with values 300 and 400 it is
  // (600, 500), joined to (600, 0), (900, 500), (600, 900) and (0, 500).
  CVertex* v = placed_vertex(h, m, c[2].x - p1, c[2].y - p2, 0);
  h.AddEdge(placed_vertex(h, m, c[1].x - p1, c[1].y, 0), v);
  h.AddEdge(placed_vertex(h, m, c[2].x, c[2].y - p2, 0), v);
  h.AddEdge(v, placed_vertex(h, m, c[2].x - p1, c[2].y, 0));
  h.AddEdge(v, placed_vertex(h, m, c[3].x, c[3].y - p2, 0));
  g.Merge(h);
}
