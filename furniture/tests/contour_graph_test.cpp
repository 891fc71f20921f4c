// The contour graph: vertex identity by point, one edge per side, merging
// outlines with splits at foreign vertices, extents and the depth-first walk.
#include "furniture/panels/contour_graph.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geom/kernel/vec.h"

namespace contour_graph_test {

// A closed outline through the points, each joined to the next.
void outline(CGraph& g, const std::vector<GRAPH_POINT>& points, std::int32_t tag = 1) {
  std::vector<CVertex*> v;
  for (const GRAPH_POINT& p : points) {
    CVertex* made = g.AddVertex(p.x, p.y, tag);
    // AddVertex gives null when the point is already taken, so the existing vertex is looked up.
    // That lets a second outline share corners with the first.
    v.push_back(made ? made : g.FindVertex(p));
  }
  // The remainder joins the last point back to the first. With two points the closing edge repeats
  // the same side and is refused, so one edge remains.
  for (std::size_t i = 0; i < v.size(); ++i) g.AddEdge(v[i], v[(i + 1) % v.size()]);
}

std::vector<GRAPH_POINT> rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The sides as unordered point pairs, so that tests do not depend on direction.
std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> sides(const CGraph& g) {
  std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> out;
  EdgePtrList list;
  g.CollectEdges(list);
  for (const CEdge* e : list) {
    std::pair a{e->GetFrom()->GetPoint()->x, e->GetFrom()->GetPoint()->y};
    std::pair b{e->GetTo()->GetPoint()->x, e->GetTo()->GetPoint()->y};
    // The smaller point goes first, so a side gives the same pair whichever way it is stored. The
    // set also folds repeats, so comparing its size with EdgeCount reveals a doubled side.
    out.insert(a < b ? std::pair{a, b} : std::pair{b, a});
  }
  return out;
}

TEST(ContourGraph, VerticesAreKeptApartByTheToleranceAndEdgesByTheirSide) {
  CGraph g;
  CVertex* a = g.AddVertex(0, 0, 1);
  ASSERT_NE(a, nullptr);
  // Half a tolerance away counts as the same point, and a different tag does not make it a new
  // one.
  EXPECT_EQ(g.AddVertex(geo_tolerance / 2, -geo_tolerance / 2, 2), nullptr);
  EXPECT_EQ(g.VertexCount(), 1);
  EXPECT_EQ(g.FindVertex({geo_tolerance / 2, 0}), a);
  // Three tolerances away is far enough to be a vertex of its own.
  CVertex* b = g.AddVertex(3 * geo_tolerance, 0, 1);
  ASSERT_NE(b, nullptr);

  // The edge is stored from b to a. Adding treats both directions as the same side and refuses
  // either, while FindEdge and RemoveEdge answer only to the stored direction.
  ASSERT_NE(g.AddEdge(b, a), nullptr);
  EXPECT_EQ(g.AddEdge(a, b), nullptr);
  EXPECT_EQ(g.AddEdge(b, a), nullptr);
  EXPECT_EQ(g.AddEdge(a, a), nullptr);
  EXPECT_NE(g.FindEdge(b, a), nullptr);
  EXPECT_EQ(g.FindEdge(a, b), nullptr);
  EXPECT_EQ(g.EdgeCount(), 1);
  // A vertex of another graph is not this graph's.
  CGraph other;
  CVertex* stranger = other.AddVertex(50, 50, 0);
  EXPECT_EQ(g.AddEdge(a, stranger), nullptr);
  EXPECT_FALSE(g.ContainsVertex(stranger));
  EXPECT_EQ(g.EdgesOf(stranger), nullptr);

  g.RemoveEdge(a, b);  // the other direction: nothing
  EXPECT_EQ(g.EdgeCount(), 1);
  g.RemoveEdge(b, a);
  EXPECT_EQ(g.EdgeCount(), 0);
}

TEST(ContourGraph, VertexEqualityAndCopiesKeepTheirClass) {
  const CPoint2DVertex plain(10, 20);
  const CCounturVertex marked(10, 20, 2), other_mark(10, 20, 1);
  // A plain vertex is compared by its point alone; two marked ones must also agree in their tag.
  EXPECT_TRUE(plain.IsEqual(marked));
  EXPECT_FALSE(marked.IsEqual(other_mark));
  EXPECT_TRUE(marked.IsEqual(CCounturVertex(10 + geo_tolerance / 2, 20, 2)));
  CGraph g;
  CVertex* p = g.AddVertexCopy(&plain);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->AsPoint2D(), nullptr);
  EXPECT_EQ(p->AsCounturVertex(), nullptr);
  EXPECT_EQ(g.AddVertexCopy(&marked), nullptr);  // the point is taken
  const CCounturVertex elsewhere(1, 1, 2);
  // The copy keeps the class and tag of its source, so it can still be asked for as a
  // CCounturVertex.
  CVertex* m = g.AddVertexCopy(&elsewhere);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetTag(), 2);
  EXPECT_NE(m->AsCounturVertex(), nullptr);
}

TEST(ContourGraph, MergingOutlinesSharesVerticesAndSplitsEdges) {
  // Three in a row have 12 corners and 12 sides, and each of the two joins shares 2 corners and 1
  // side, leaving 8 and 10. For the long side, the cuts at 300 and 900 turn its 4 edges into 6,
  // and the short outline adds its 3 others, giving 9.
  struct Case {
    const char* name;
    std::vector<std::vector<GRAPH_POINT>> outlines;
    int vertices, edges;
  } const cases[] = {
      {"three 500 x 580 in a row", {rect(0, 0, 500, 580), rect(500, 0, 1000, 580), rect(1000, 0, 1500, 580)}, 8, 10},
      {"the same walked the other way", {rect(1000, 0, 1500, 580), rect(500, 0, 1000, 580), rect(0, 0, 500, 580)}, 8,
       10},
      // A long top side under a short outline: cut at 300 and 900, the
      // middle part being the short outline's own side.
      {"one long side", {rect(0, -400, 1500, 0), rect(300, 0, 900, 580)}, 8, 9},
      {"apart", {rect(0, 0, 100, 100), rect(200, 0, 300, 100)}, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGraph merged;
    for (const auto& points : c.outlines) {
      // A new graph for each outline, so vertices and splits can be shared only through Merge.
      CGraph one;
      outline(one, points);
      merged.Merge(one);
      EXPECT_EQ(one.VertexCount(), 4);  // the merged-in graph stays as it was
    }
    EXPECT_EQ(merged.VertexCount(), c.vertices);
    EXPECT_EQ(merged.EdgeCount(), c.edges);
    EXPECT_EQ(static_cast<int>(sides(merged).size()), c.edges);  // no side twice
  }
  CGraph merged;
  CGraph long_side, marks;
  CVertex* a = long_side.AddVertex(0, 0, 0);
  CVertex* b = long_side.AddVertex(1500, 0, 0);
  long_side.AddEdge(a, b);
  // These vertices have no edges, so points alone must split the line. They come in the order 900,
  // 300, so the second cut has to find the piece from 0 to 900 left by the first.
  marks.AddVertex(900, 0, 0);
  marks.AddVertex(300, 0, 0);
  marks.AddVertex(600, 1e-3, 0);  // near the line but off it
  merged.Merge(long_side);
  merged.Merge(marks);
  const auto got = sides(merged);
  const std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> want = {
      {{0, 0}, {300, 0}}, {{300, 0}, {900, 0}}, {{900, 0}, {1500, 0}}};
  EXPECT_EQ(got, want);
}

TEST(ContourGraph, ExtentsAndIterators) {
  CGraph g;
  GRAPH_POINT lo{}, hi{};
  // An empty graph still answers 1 and gives an inverted box, low above high, so the answer alone
  // does not tell that there are no points.
  EXPECT_EQ(g.GetExtents(&lo, &hi), 1);
  EXPECT_EQ(lo.x, 1e35);
  EXPECT_EQ(lo.y, 1e35);
  EXPECT_EQ(hi.x, -1e35);
  EXPECT_EQ(hi.y, -1e35);
  outline(g, {{-5, 2}, {7, 2}, {7, 9}});
  EXPECT_EQ(g.GetExtents(&lo, &hi), 1);
  EXPECT_EQ(lo.x, -5);
  EXPECT_EQ(lo.y, 2);
  EXPECT_EQ(hi.x, 7);
  EXPECT_EQ(hi.y, 9);
  std::string order;
  auto v = g.CreateVertexIterator();
  // First must be called before the iterator is read. Vertices come in the order they were added.
  for (v->First(); !v->IsDone(); v->Next()) order += std::to_string(int(v->CurrentItem()->GetPoint()->x)) + " ";
  EXPECT_EQ(order, "-5 7 7 ");
  // An edge is listed under the vertex it starts from. The edge arriving from (7, 2) is therefore
  // not seen here, just the closing one to (-5, 2).
  auto e = g.CreateEdgeIterator(g.FindVertex({7, 9}));
  e->First();
  ASSERT_FALSE(e->IsDone());
  EXPECT_EQ(e->CurrentItem()->GetTo()->GetPoint()->x, -5);
  e->Next();
  EXPECT_TRUE(e->IsDone());
  // A null vertex gives an iterator that is already done, not a null pointer.
  auto none = g.CreateEdgeIterator(nullptr);
  none->First();
  EXPECT_TRUE(none->IsDone());
}

// Writes the visitor's calls by the vertices' x.
class Walk : public CGraphVisitor {
 public:
  static std::string x(const CVertex* v) { return std::to_string(int(v->GetPoint()->x)); }
  void DiscoverVertex(CVertex* v) override { log += "d" + x(v) + " "; }
  void FinishVertex(CVertex* v) override { log += "f" + x(v) + " "; }
  // The '+' marks an edge that leads to a vertex not yet discovered; one without it closes back on
  // a known vertex.
  void ExamineEdge(CVertex* a, CVertex* b, bool fresh) override {
    log += "e" + x(a) + ">" + x(b) + (fresh ? "+ " : " ");
  }
  void EdgeDone(CVertex* a, CVertex* b) override { log += "x" + x(a) + ">" + x(b) + " "; }
  void StartComponent(CVertex* v) override { log += "S" + x(v) + " "; }
  void FinishVisit() override { log += "end"; }
  std::string log;
};

TEST(ContourGraph, TheDepthFirstWalkFollowsStoredDirectionsComponentByComponent) {
  CGraph g;
  outline(g, {{1, 0}, {2, 0}, {3, 0}});
  // Its closing edge is refused as a repeat, so 8 has no outgoing edge and is finished as soon as
  // it is discovered.
  outline(g, {{7, 10}, {8, 10}});
  Walk w;
  g.DepthFirstVisit(w);
  // EdgeDone for a new edge comes after everything beyond it is finished, as with "f3 x2>3". The
  // edge 3>1 meets the known vertex 1, so it is done at once.
  EXPECT_EQ(w.log,
            "S1 d1 e1>2+ d2 e2>3+ d3 e3>1 x3>1 f3 x2>3 f2 x1>2 f1 "
            "S7 d7 e7>8+ d8 f8 x7>8 f7 end");
  CAdjastedComponent parts;
  g.DepthFirstVisit(parts);
  EXPECT_EQ(parts.Components().size(), 2u);
  // After the walk the current component is still the last one found.
  EXPECT_EQ(parts.Current(), parts.Components().back().get());
  CGraph empty;
  CAdjastedComponent none;
  empty.DepthFirstVisit(none);
  EXPECT_TRUE(none.Components().empty());
}

}  // namespace contour_graph_test
