// The edge-graph built-ins: graph numbers, vertices and edges with their
// refusals, nodes and loops of crossing squares, loop vertices and edges,
// offsets of a loop and of a graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/array_builtins.h"
#include "macro/graph_builtins.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::said;
using macro_test::value_text;

struct Case {
  std::string expression;
  std::string value;
};

class GraphBuiltinsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    mac_array_builtins_install();
    mac_graph_builtins_install();
    mac_graphs_free(1);
    mac_unobj_store_free(1);
    ASSERT_TRUE(mac_define_array("p", 6, 0));
    ASSERT_TRUE(mac_define_array("out", 6, 0));
    ASSERT_TRUE(mac_define_array("m", 4, 5));
  }
  void TearDown() override {
    mac_graphs_free(1);
    mac_unobj_store_free(1);
    graph_builtin_seams = GRAPH_BUILTIN_SEAMS{};
    MacroTest::TearDown();
  }
  static void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(value_text(c.expression), c.value) << c.expression;
  }
  static void put(const char* name, std::initializer_list<double> values) {
    MAC_ARRAY a;
    ASSERT_TRUE(mac_get_array_arg(mac_lookup_var(name, 1, 0), &a));
    int i = 0;
    for (double x : values) ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(a, ++i, 0), MAC_NUMBER, &x));
  }
  static std::vector<double> get(const char* name, int n) {
    MAC_ARRAY a;
    EXPECT_TRUE(mac_get_array_arg(mac_lookup_var(name, 1, 0), &a));
    std::vector<double> out;
    for (int i = 1; i <= n; ++i) {
      double x = 0;
      mac_peek(mac_array_elem_ptr(a, i, 0), nullptr, nullptr, nullptr, 0);
      out.push_back(mac_get_number(mac_array_elem_ptr(a, i, 0), &x) ? x : -999);
    }
    return out;
  }
  // A square's four sides as lines of graph g, offset by d.
  static void square(int g, double x0, double y0, double side, double d = 0) {
    const double c[5][2] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
      put("p", {c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]});
      const std::string call = "AddEdgeGraph(" + std::to_string(g) + ",1,p," + std::to_string(d) + ")";
      ASSERT_NE(value_text(call), "0") << call;
    }
  }
};

TEST_F(GraphBuiltinsTest, NumbersOnlyGrowAndFreedOnesAreUnknown) {
  check({{"BeginGraph()", "1"}, {"BeginGraph()", "2"}, {"FreeGraph(1)", "1"}, {"BeginGraph()", "3"},
         {"GetNumVerts(2)", "0"}, {"GetNumVerts(1)", "<error 0>"}});
  EXPECT_EQ(macro_test::MacroTest::shown().back(), "GetNumVerts. Нет графа с номером 1");
  check({{"FreeGraph(1)", "<error 0>"}, {"EquidGraph(2,7)", "<error 0>"}});
}

TEST_F(GraphBuiltinsTest, VerticesAndEdgesAndTheirRefusals) {
  ASSERT_EQ(value_text("BeginGraph()"), "1");
  check({{"AddVertGraph(1,1,2)", "1"}, {"AddVertGraph(1,1+0.00000001,2)", "1"}, {"AddVertGraph(1,5,2)", "2"}});
  put("p", {3, 3, 3, 3});
  check({{"AddEdgeGraph(1,1,p,0)", "0"}});  // both ends on one vertex
  put("p", {0, 0, 10, 0, 5, 5});             // an arc: start, end, middle
  check({{"AddEdgeGraph(1,2,p,1.5)", "1"}, {"GetEdgeGraph(1,1,out)", "6"}, {"AddEdgeGraph(1,3,p,0)", "<error 0>"}});
  EXPECT_EQ(get("out", 6), (std::vector<double>{0, 0, 10, 0, 5, 5}));
  EXPECT_EQ(macro_test::MacroTest::shown().back(), said(12801, "AddEdgeGraph"));
  check({{"GetVertGraph(1,1,x)", "0"}, {"GetVertGraph(1,2,x,y)", "1"}, {"x", "5"}, {"y", "2"},
         {"GetVertGraph(1,9,x,y)", "<error 0>"}, {"GetEdgeGraph(1,4,out)", "<error 0>"},
         {"GetVertGraph(1,1)", "1"}, {"GetEdgeGraph(1,1)", "2"},  // into the plane element store
         {"AddVertGraph(1,2)", "<error 0>"},                       // an arc is no point
         {"AddEdgeGraph(1,1,0)", "<error 0>"}, {"AddVertGraph(1,1)", "1"}, {"AddEdgeGraph(1,2,0)", "2"}});
}

TEST_F(GraphBuiltinsTest, CrossingSquaresGiveMoreLoopsOnceNoded) {
  ASSERT_EQ(value_text("BeginGraph()"), "1");
  square(1, 0, 0, 10);
  check({{"FindLoops(1)", "1"}, {"LoopByPoint(1,5,5)", "1"}, {"LoopByPoint(1,50,5)", "0"}});
  square(1, 5, 5, 10);
  // Before noding each square is a loop of four edges; after it, the
  // crossings split four edges and the loops run round the pieces.
  check({{"FindLoops(1)", "2"}, {"GetEdgeLoop(1,1,5,out)", "<error 0>"}, {"InterGraph(1)", "1"},
         {"GetNumVerts(1)", "10"}, {"GetNumEdges(1)", "12"}});
  const int after = std::stoi(value_text("FindLoops(1)"));
  EXPECT_GE(after, 2);
  const int overlap = std::stoi(value_text("LoopByPoint(1,7.5,7.5)"));
  EXPECT_GT(overlap, 0);
  check({{"GetNumLoops(1)", std::to_string(after)}, {"DelLoops(1)", "1"}, {"GetNumLoops(1)", "0"}});
}

TEST_F(GraphBuiltinsTest, LoopPositionsStepAlongTheLoop) {
  ASSERT_EQ(value_text("BeginGraph()"), "1");
  square(1, 0, 0, 10);
  ASSERT_EQ(value_text("FindLoops(1)"), "1");
  // Each position gives the start of its edge, and the edge itself; the
  // edges of the loop join end to start.
  std::vector<std::vector<double>> edges;
  for (int k = 1; k <= 4; ++k) {
    const std::string at = "1,1," + std::to_string(k);
    EXPECT_NE(value_text("GetVertLoop(" + at + ",p)"), "0");
    const std::vector<double> vertex = get("p", 2);
    ASSERT_EQ(value_text("GetEdgeLoop(" + at + ",out)"), "4");
    edges.push_back(get("out", 4));
    EXPECT_EQ(vertex[0], edges.back()[0]);
    EXPECT_EQ(vertex[1], edges.back()[1]);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(edges[k][2], edges[(k + 1) % 4][0]);
    EXPECT_EQ(edges[k][3], edges[(k + 1) % 4][1]);
  }
  check({{"GetEdgeLoop(1,1,5,out)", "<error 0>"}, {"GetVertLoop(1,1,0,p)", "<error 0>"},
         {"GetEdgeLoop(1,2,1,out)", "<error 0>"}, {"GetEdgeLoop(1,1,1)", "1"}});
}

TEST_F(GraphBuiltinsTest, OffsetsOfALoopAndOfAGraph) {
  ASSERT_EQ(value_text("BeginGraph()"), "1");
  square(1, 0, 0, 10, 1);
  ASSERT_EQ(value_text("FindLoops(1)"), "1");
  check({{"EquidLoop(1,1)", "2"}, {"GetNumEdges(2)", "4"}, {"GetNumLoops(2)", "1"}, {"EquidLoop(1,3)", "<error 0>"}});
  // The offset square is 8 or 12 wide, as the sides' direction says.
  ASSERT_EQ(value_text("GetEdgeGraph(2,1,out)"), "4");
  const std::vector<double> e = get("out", 4);
  const double length = std::hypot(e[2] - e[0], e[3] - e[1]);
  EXPECT_TRUE(std::fabs(length - 8) < 1e-9 || std::fabs(length - 12) < 1e-9) << length;
  check({{"BeginGraph()", "3"}, {"EquidGraph(1,3)", "1"}, {"GetNumEdges(3)", "4"}});
  // Cuts by the loops: pieces in rows of number, two whole numbers and two
  // numbers (the engine's part search answers 0 while it is not built).
  put("p", {-5, 5, 15, 5});
  check({{"AddUnObj2D(1,0,p)", "1"}, {"FindObjParts(1,1,m)", "0"}, {"FindObjParts(1,9,m)", "<error 0>"},
         {"FindObjEq(1,1,m)", "0"}, {"GetNumEdges(4)", "<error 0>"}});  // its work graph is gone
  graph_builtin_seams.object_parts = [](EGRAPH* g, const CNT_PRIM* e, BARR* pieces) {
    GRAPH_PIECE p{};
    p.element = *e;
    p.i1 = g->loops.count;
    p.d2 = 0.5;
    return barr_append(pieces, &p);
  };
  check({{"FindObjParts(1,1,m)", "1"}, {"m[1,1]", "2"}, {"m[1,2]", "1"}, {"m[1,5]", "0.5"}});
}

}  // namespace
