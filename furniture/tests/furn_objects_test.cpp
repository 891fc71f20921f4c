// The furniture object model: what each composite takes, ownership of what it
// refuses, the visitor's walk, the descendants' order, corners, placement and
// the profile's preview.
#include "furniture/panels/furn_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "furniture/tests/rubber_record.h"
#include "input/drawq.h"

namespace furn_objects_test {

// Counts live nodes, so that the tests see every node deleted once.
int live = 0;
// Derives from the class under test, so that its behaviour stays as it is and only a name and the
// count are added. Constructor and destructor change live by one each, which makes the count
// independent of who owns the node.
template <class Base>
class Counted : public Base {
 public:
  // Whatever follows the name goes on to the base's constructor, as with the box handed to a Node
  // further down.
  template <class... A>
  explicit Counted(std::string name, A... a) : Base(a...), name(std::move(name)) {
    ++live;
  }
  // The override compiles only while the base destructor is virtual, and that is what makes a
  // deletion through a CFurnitureObject pointer count as well.
  ~Counted() override { --live; }
  std::string name;
};
using Node = Counted<CFurnitureObject>;
using Composite = Counted<CCompositeFurnitureObject>;
using Group = Counted<CFurnitureProductGroup>;
using Product = Counted<CFurnitureProducts>;
using Assembly = Counted<CFurnitureAssemblyUnits>;
using Unit = Counted<CFurnitureUnits>;
using Detail = Counted<CFurnitureDetale>;

// The casts aim at the Counted types, none of which derives from another, so a node fits one of
// them at most and their order does not matter. A null pointer or a node made without Counted
// gives "?".
std::string name_of(CFurnitureObject* n) {
  if (auto* c = dynamic_cast<Composite*>(n)) return c->name;
  if (auto* c = dynamic_cast<Group*>(n)) return c->name;
  if (auto* c = dynamic_cast<Product*>(n)) return c->name;
  if (auto* c = dynamic_cast<Assembly*>(n)) return c->name;
  if (auto* c = dynamic_cast<Unit*>(n)) return c->name;
  if (auto* c = dynamic_cast<Detail*>(n)) return c->name;
  if (auto* c = dynamic_cast<Node*>(n)) return c->name;
  return "?";
}

// Writes the calls it gets as one line of words.
class Recorder : public CFurnitureObjectVisitor {
 public:
  // "va" is the visit of a and "la" its leave. Each word but the last ends in a blank, so a full
  // log ends in "finish" with nothing behind it.
  void Visit(CFurnitureObject* n) override { log += "v" + name_of(n) + " "; }
  void Leave(CFurnitureObject* n) override { log += "l" + name_of(n) + " "; }
  void Start(CFurnitureObject* root) override { log += "start:" + name_of(root) + " "; }
  void Finish() override { log += "finish"; }
  std::string log;
};

// TearDown runs after the locals of the test body are gone, so nodes on the stack and those owned
// by them are already counted off. A leak leaves live above 0, a second deletion below it.
class FurnObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { live = 0; }
  void TearDown() override { EXPECT_EQ(live, 0) << "nodes leaked or deleted twice"; }
};

// Add and AddPlaced return null when they take the child and hand the same child back when they
// refuse it. Hence the negation below means "taken".
TEST_F(FurnObjectsTest, EachCompositeTakesOnlyItsClassesAndRefusedChildrenStayTheCallers) {
  enum Kind { kNode, kDetail, kUnit, kAssembly, kProduct, kGroup };
  auto make = [](Kind k) -> CSmPtr<CFurnitureObject> {
    switch (k) {
      case kNode: return std::make_unique<Node>("n");
      case kDetail: return std::make_unique<Detail>("d");
      case kUnit: return std::make_unique<Unit>("u");
      case kAssembly: return std::make_unique<Assembly>("a");
      case kProduct: return std::make_unique<Product>("p");
      case kGroup: return std::make_unique<Group>("g");
    }
    return nullptr;
  };
  // Per parent and child: taken by Add, by Add with a matrix, by AddPlaced.
  struct Case {
    // The three ways in have separate rules. A group refuses a plain node in both forms of Add but
    // takes it through AddPlaced; a product refuses it in plain Add and AddPlaced but takes it
    // with a matrix; a unit refuses it in all three.
    Kind parent, child;
    bool plain, with_matrix, placed;
  } const cases[] = {
      {kGroup, kProduct, true, true, true},     {kGroup, kAssembly, true, true, true},
      {kGroup, kDetail, true, true, true},      {kGroup, kNode, false, false, true},
      {kGroup, kGroup, false, false, true},     {kProduct, kAssembly, true, true, true},
      {kProduct, kProduct, false, true, false}, {kProduct, kNode, false, true, false},
      {kAssembly, kUnit, true, true, true},     {kAssembly, kProduct, false, true, false},
      {kUnit, kDetail, true, true, true},       {kUnit, kUnit, false, false, false},
      {kUnit, kNode, false, false, false},
  };
  MAT4 m;
  mat4_identity(&m);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parent << " takes " << c.child);
    CSmPtr<CFurnitureObject> parent = make(c.parent);
    CCompositeFurnitureObject* p = parent->GetComposite();
    ASSERT_NE(p, nullptr);
    // Each call gets a fresh child. A refused one comes back as a temporary and is deleted at the
    // end of its expression, so it does not upset the live count.
    const bool taken[3] = {!p->Add(make(c.child)), !p->Add(make(c.child), m), !p->AddPlaced(make(c.child), {}, 0)};
    EXPECT_EQ(taken[0], c.plain);
    EXPECT_EQ(taken[1], c.with_matrix);
    EXPECT_EQ(taken[2], c.placed);
    // The three attempts add up on one parent: a group offered plain nodes ends with 0 + 0 + 1 = 1
    // child.
    EXPECT_EQ(p->ChildCount(), int(c.plain) + int(c.with_matrix) + int(c.placed));
  }
  // A plain composite takes anything; a leaf nothing.
  CCompositeFurnitureObject any;
  EXPECT_EQ(any.Add(make(kGroup)), nullptr);
  Detail leaf("leaf");
  CSmPtr<CFurnitureObject> back = leaf.Add(make(kDetail));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(leaf.ChildCount(), 0);
  // A leaf answers with null, not with an empty list, so code that walks children has to test the
  // pointer first.
  EXPECT_EQ(leaf.GetChildren(), nullptr);
  EXPECT_EQ(leaf.GetComposite(), nullptr);
}

TEST_F(FurnObjectsTest, RemoveGivesTheChildBackAndIgnoresStrangers) {
  Group g("g");
  auto owned = std::make_unique<Product>("p");
  // Taken before the move, since the smart pointer is empty afterwards and Remove needs the
  // address.
  Product* p = owned.get();
  ASSERT_EQ(g.Add(std::move(owned)), nullptr);
  Detail stranger("s");
  // The stranger lives on the stack: Remove has to answer null and leave it alone, as anything
  // handed back would be deleted by the caller.
  EXPECT_EQ(g.Remove(&stranger), nullptr);
  EXPECT_EQ(g.ChildCount(), 1);
  CSmPtr<CFurnitureObject> back = g.Remove(p);
  EXPECT_EQ(back.get(), p);
  EXPECT_EQ(g.ChildCount(), 0);
}

// g ─ a ─ u ─ d1
//   │   └ d2
//   └ d3
TEST_F(FurnObjectsTest, TheWalkVisitsEachNodeOnceParentsFirstAndLeavesAfterChildren) {
  Group g("g");
  {
    // The root gets Start and Finish but neither a visit nor a leave, so without children these
    // two are the whole log.
    Recorder empty;
    g.Accept(empty);
    EXPECT_EQ(empty.log, "start:g finish");
  }
  // Built from the bottom up: u gets its detail before it is moved into a, because the local
  // pointer is empty after the move.
  auto a = std::make_unique<Assembly>("a");
  auto u = std::make_unique<Unit>("u");
  ASSERT_EQ(u->Add(std::make_unique<Detail>("d1")), nullptr);
  ASSERT_EQ(a->Add(std::move(u)), nullptr);
  ASSERT_EQ(a->Add(std::make_unique<Detail>("d2")), nullptr);
  ASSERT_EQ(g.Add(std::move(a)), nullptr);
  ASSERT_EQ(g.Add(std::make_unique<Detail>("d3")), nullptr);

  // The list holds plain pointers, the tree remains the owner. g itself is not in it, and each
  // node stands before its own children: u, then d1, and only then d2.
  FurnObjectList all;
  g.CollectDescendants(all);
  std::string names;
  for (CFurnitureObject* n : all) names += name_of(n) + " ";
  EXPECT_EQ(names, "a u d1 d2 d3 ");

  Recorder r;
  g.Accept(r);
  // A node is left once its whole subtree is done: u is entered, d1 entered and left, then u left,
  // before its sibling d2 is reached.
  EXPECT_EQ(r.log, "start:g va vu vd1 ld1 lu vd2 ld2 la vd3 ld3 finish");
  // A leaf is not walked.
  Recorder leaf;
  all.back()->Accept(leaf);
  EXPECT_EQ(leaf.log, "");
}

TEST_F(FurnObjectsTest, IteratorsWalkTheChildListAndTheNullOneIsDoneAtOnce) {
  Unit u("u");
  ASSERT_EQ(u.Add(std::make_unique<Detail>("d1")), nullptr);
  ASSERT_EQ(u.Add(std::make_unique<Detail>("d2")), nullptr);
  auto it = u.CreateIterator();
  std::string names;
  for (it->First(); !it->IsDone(); it->Next()) names += name_of(it->CurrentItem());
  EXPECT_EQ(names, "d1d2");
  // Past the end the current item is null, so reading it once too often does no harm to the list.
  EXPECT_EQ(it->CurrentItem(), nullptr);
  // A leaf still gives an iterator object, which is done from the start, so a loop needs no
  // special case for leaves.
  auto none = u.GetChildren()->front()->CreateIterator();
  none->First();
  EXPECT_TRUE(none->IsDone());
  EXPECT_EQ(none->CurrentItem(), nullptr);
}

TEST_F(FurnObjectsTest, BoxCornersHeightsAndLengths) {
  Node plain("n");
  // Without a box the height falls back to 1; a node without a length of its own reports -1.
  EXPECT_EQ(plain.GetHeight(), 1);
  EXPECT_EQ(plain.GetLength(), -1);
  // The height is the extent in z: 5 - 3 = 2 here, and 2 - (-1) = 3 after SetBox below.
  Node box("b", FURN_BOX{{1, 2, 3}, {4, 6, 5}});
  EXPECT_EQ(box.GetHeight(), 2);
  D_POINT c[8];
  box.GetCorners(c);
  // The lower face comes first, round from the minimum corner, then the upper face in the same
  // order, so corner i + 4 stands above corner i.
  const D_POINT want[8] = {{1, 2, 3}, {4, 2, 3}, {4, 6, 3}, {1, 6, 3}, {1, 2, 5}, {4, 2, 5}, {4, 6, 5}, {1, 6, 5}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c[i].x, want[i].x) << i;
    EXPECT_EQ(c[i].y, want[i].y) << i;
    EXPECT_EQ(c[i].z, want[i].z) << i;
  }
  box.SetBox({{0, 0, -1}, {1, 1, 2}});
  EXPECT_EQ(box.GetBox()->min.z, -1);
  EXPECT_EQ(box.GetHeight(), 3);
  CFurnitureProfile profile(750, 1581);
  EXPECT_EQ(profile.GetLength(), 750);
  EXPECT_EQ(profile.GetProfileId(), 1581);
}

TEST_F(FurnObjectsTest, PlacementsComposeAndProfilesPreviewTheirAxis) {
  // AddPlaced: turned 90 degrees about z, then moved to (100, 0, 0); Add with
  // a matrix puts that matrix before the child's own.
  CCompositeFurnitureObject top;
  auto owned = std::make_unique<CFurnitureProfile>(200, 7);
  CFurnitureProfile* profile = owned.get();
  ASSERT_EQ(top.AddPlaced(std::move(owned), {100, 0, 0}, 90), nullptr);
  MAT4 up;
  mat4_identity(&up);
  const D_POINT lift{0, 0, 50};
  mat4_translate(&up, &lift);
  CCompositeFurnitureObject outer;
  auto inner = std::make_unique<CCompositeFurnitureObject>();
  auto second = std::make_unique<CFurnitureProfile>(10, 7);
  CFurnitureProfile* raised = second.get();
  ASSERT_EQ(inner->Add(std::move(second), up), nullptr);
  // inner is lifted by 50 as well, yet raised is expected at 50 and not at 100: a matrix given to
  // a composite is not passed on to the children it already has.
  ASSERT_EQ(outer.Add(std::move(inner), up), nullptr);

  const D_POINT end{200, 0, 0};
  D_POINT at{};
  // The profile's far end (200, 0, 0) turns to (0, 200, 0) and then moves to (100, 200, 0). Moving
  // first and turning afterwards would give (0, 300, 0).
  mat4_xform_point(profile->GetMatrix(), &end, &at);
  EXPECT_NEAR(at.x, 100, 1e-9);
  EXPECT_NEAR(at.y, 200, 1e-9);
  EXPECT_NEAR(raised->GetMatrix()->m[11], 50, 1e-12);  // only its own parent's matrix

  // The queue has to be set up before DrawPreview and stays up until the segments have been read.
  // The single segment runs from the placed origin to the turned far end.
  drawq_init();
  top.DrawPreview();
  const auto drawn = furn_test::recorded_segments(1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NEAR(drawn[0].first.x, 100, 1e-9);
  EXPECT_NEAR(drawn[0].first.y, 0, 1e-9);
  EXPECT_NEAR(drawn[0].second.x, 100, 1e-9);
  EXPECT_NEAR(drawn[0].second.y, 200, 1e-9);
  drawq_shutdown();
}

}  // namespace furn_objects_test
