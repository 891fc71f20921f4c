/*
 * Checks a contour set that keeps its pieces in a temporary file and a summary of each in memory.
 * A test initialises the set, adds pieces, then loads them back by slot and compares serialized
 * bytes, or reads the summaries that the search, transform and neighbour passes work on. Piece and
 * slot numbers start at 1, and a summary's slot is what the load call takes. The fixture clears
 * its set before a test and frees it afterwards, so a test frees only the pieces and further sets
 * it makes itself.
 */
#include "geom/solid/cntr_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/solid/cntr_topo.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using cntr_build::bytes;

class CntrSetTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // TearDown frees the set even when an assertion ends the test before its init, so the record
    // must be freeable from here on.
    cntr_set_clear(&set_);
  }
  void TearDown() override {
    cntr_set_free(&set_);
    // The progress hooks are global; without this reset a break callback set by one test would
    // still be called in the next.
    geo_progress = GEO_PROGRESS{};
    ModelTest::TearDown();
  }
  static CNTR* box(std::int16_t id, double dx) { return box_piece(id, dx); }
  // Ids run from 1 in the order of xs, so in an empty set the box with id n is also piece n. The
  // set holds its own stored form, which is why the box can be freed right after the add.
  void add_boxes(CNTR_SET* set, std::initializer_list<double> xs) {
    std::int16_t id = 1;
    for (double x : xs) {
      CNTR* b = box(id++, x);
      EXPECT_TRUE(cntr_set_add(b, set));
      cntr_free(&b);
    }
  }
  // The piece number n counts from 1, but the index k into its neighbour list counts from 0.
  std::vector<int> neighbours(const CNTR_SET* set, int n) const {
    std::vector<int> out;
    for (int k = 0; k < cntr_set_summary(set, n)->nbr_count; ++k) out.push_back(cntr_set_neighbour(set, n, k));
    return out;
  }

  // As a member, the folder exists before SetUp runs and is destroyed only after TearDown has
  // freed the set.
  cntr_test::SetFolder dir_{"cntr_set"};
  CNTR_SET set_{};

 private:
};

TEST_F(CntrSetTest, NoSetFileIsEverSeenInTheTemporaryFolder) {
  ASSERT_TRUE(cntr_set_init(&set_));
  EXPECT_EQ(dir_.set_files(), 0);  // unlinked as soon as it was open
  // With a start position of 0, rfind can match only at the front, so this is a prefix test. The
  // name stays in the record although the file is already unlinked.
  EXPECT_EQ(std::string(set_.store.file_name).rfind(dir_.str() + "j7", 0), 0u);
  add_boxes(&set_, {0});
  cntr_set_free(&set_);
  EXPECT_EQ(dir_.set_files(), 0);
  // A process killed with its set open leaves nothing either.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CNTR_SET s;
    if (!cntr_set_init(&s)) _exit(1);
    // SIGKILL cannot be caught, so no cleanup code runs in the child. Exit codes 1 and 2 would
    // mean a failed init or a survived signal, and WIFSIGNALED in the parent rejects both.
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(dir_.set_files(), 0);
}

TEST_F(CntrSetTest, AFolderThatCannotHoldTheFileFailsTheInit) {
  setenv("TMPDIR", (dir_.str() + "missing").c_str(), 1);
  EXPECT_EQ(cntr_set_init(&set_), 0);
  EXPECT_FALSE(lines().empty());
  cntr_set_free(&set_);  // safe after a failed init
  EXPECT_EQ(set_.store.file.handle, -1);
}

TEST_F(CntrSetTest, PiecesComeBackAsStoredAndAreFoundByTheirIds) {
  ASSERT_TRUE(cntr_set_init(&set_));
  CNTR* pieces[3] = {box(-32767, 0), box(-32766, 3), box(12, 6)};
  for (CNTR* p : pieces) ASSERT_TRUE(cntr_set_add(p, &set_));
  EXPECT_EQ(set_.count, 3);
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 4, 4, 2, 2, 1);  // grows on loading
  // Loading from last to first makes each load seek to its own slot instead of reading on from the
  // one before.
  for (int n = 3; n >= 1; --n) {
    ASSERT_TRUE(cntr_set_load(&set_, cntr_set_summary(&set_, n)->slot, back));
    EXPECT_EQ(bytes(back, 2), bytes(pieces[n - 1], 2)) << n;
  }
  CNTR_SUMMARY s;
  int number = 0;
  ASSERT_TRUE(cntr_set_find(&set_, 12, &s, &number));
  EXPECT_EQ(number, 3);
  EXPECT_TRUE(geo_test::near(s.box[0], {6, 0, 0}));
  EXPECT_TRUE(geo_test::near(s.box[1], {7, 1, 1}));
  EXPECT_EQ(s.state, CNTR_STATE_ACTIVE);
  // A search that finds nothing answers 0 and reports it; the number output may be null.
  EXPECT_EQ(cntr_set_find(&set_, 99, &s, nullptr), 0);
  EXPECT_EQ(lines().back(), std::string(txt_load(5214)) + txt_load2(5218));
  // Three pieces fill slots 1 to 3, so 4 is the first slot number out of range.
  EXPECT_EQ(cntr_set_load(&set_, 4, back), 0);
  for (CNTR*& p : pieces) cntr_free(&p);
  cntr_free(&back);
}

TEST_F(CntrSetTest, APieceThatGrewMovesToTheEndOneThatShrankKeepsItsSlot) {
  ASSERT_TRUE(cntr_set_init(&set_));
  add_boxes(&set_, {0, 2});
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  ASSERT_TRUE(cntr_set_load(&set_, 1, r));
  // Copied by value, because the stores below change the slot entries these pointers lead to.
  const CNTR_SLOT first = *cntr_set_slot(&set_, 1), second = *cntr_set_slot(&set_, 2);
  // Shrunk: one face kept.
  r->faces[3].flags = 0x80;
  // Faces go first: only then are the edges that no kept face uses known, and after them the
  // vertices that no kept edge uses.
  ASSERT_TRUE(cntr_compact_faces(r) && cntr_compact_edges(r) && cntr_compact_vertices(r) && cntr_compact_loops(r));
  ASSERT_TRUE(cntr_set_store(&set_, 1, r, 2));
  EXPECT_EQ(cntr_set_slot(&set_, 1)->offset, first.offset);
  // The size is the room the slot has in the file, not the length last written, so it stays
  // although the record is now shorter.
  EXPECT_EQ(cntr_set_slot(&set_, 1)->size, first.size);
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  ASSERT_TRUE(cntr_set_load(&set_, 1, back));
  EXPECT_EQ(bytes(back, 2), bytes(r, 2));
  ASSERT_TRUE(cntr_set_load(&set_, 2, back));  // its neighbour is untouched
  EXPECT_EQ(back->nf, 6);
  // Grown: a second box's worth of vertices.
  ASSERT_TRUE(cntr_set_load(&set_, 1, r));
  for (int i = 0; i < 40; ++i) {
    const D_POINT p{10.0 + i, 0, 0};
    cntr_add_vertex(r, &p);
  }
  ASSERT_TRUE(cntr_set_store(&set_, 1, r, 2));
  // The grown record must start behind piece 2. Written at its old offset it would run over piece
  // 2, which the load of slot 2 below would show.
  EXPECT_GE(cntr_set_slot(&set_, 1)->offset, second.offset + second.size);
  ASSERT_TRUE(cntr_set_load(&set_, 1, back));
  EXPECT_EQ(bytes(back, 2), bytes(r, 2));
  ASSERT_TRUE(cntr_set_load(&set_, 2, back));
  EXPECT_EQ(back->id, 2);
  cntr_free(&r);
  cntr_free(&back);
}

// Every piece of every set moves, its summary's box and its planes with it.
TEST_F(CntrSetTest, TransformingTheSetsMovesEveryPieceAndItsBox) {
  CNTR_SET other{};
  cntr_set_clear(&other);
  ASSERT_TRUE(cntr_set_init(&set_));
  ASSERT_TRUE(cntr_set_init(&other));
  add_boxes(&set_, {0, 3});
  add_boxes(&other, {6});
  BARR sets{};
  barr_init(&sets, sizeof(CNTR_SET));
  ASSERT_TRUE(barr_append(&sets, &set_));
  ASSERT_TRUE(barr_append(&sets, &other));
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, 90);  // x onto y
  const D_POINT shift{0, 0, 10};
  mat4_translate(&m, &shift);
  ASSERT_EQ(contour_sets_transform(&sets, &m), 1);
  // The records in the array are the sets' own (copied handles): read them back.
  auto* moved = static_cast<CNTR_SET*>(barr_at(&sets, 0));
  auto* moved_other = static_cast<CNTR_SET*>(barr_at(&sets, 1));
  // The turn takes (x, y, z) to (-y, x, z) and the shift adds 10 to z. Box 2 spans x 3 to 4, y 0
  // to 1 and z 0 to 1, so it ends at x -1 to 0, y 3 to 4 and z 10 to 11.
  EXPECT_TRUE(geo_test::near(cntr_set_summary(moved, 2)->box[0], {-1, 3, 10}));
  EXPECT_TRUE(geo_test::near(cntr_set_summary(moved, 2)->box[1], {0, 4, 11}));
  EXPECT_TRUE(geo_test::near(cntr_set_summary(moved_other, 1)->box[0], {-1, 6, 10}));
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  ASSERT_TRUE(cntr_set_load(moved_other, cntr_set_summary(moved_other, 1)->slot, back));
  // The record's box is six numbers, the low x, y, z and then the high x, y, z, so 1 and 4 are the
  // y range and 5 is the top in z.
  EXPECT_NEAR(back->box[1], 6, 1e-9);
  EXPECT_NEAR(back->box[4], 7, 1e-9);
  EXPECT_NEAR(back->box[5], 11, 1e-9);
  for (int f = 1; f <= back->nf; ++f) {
    const CNTR_PLANE& p = back->planes[f];
    // The absolute parts of a unit normal add up to 1 only when it lies along an axis; a tilted
    // one gives more.
    EXPECT_NEAR(std::fabs(p.a) + std::fabs(p.b) + std::fabs(p.c), 1, 1e-9) << f;  // still an axis plane
  }
  cntr_free(&back);
  // The array held the set records; the sets themselves are freed once, through it.
  set_ = *moved;
  other = *moved_other;
  // Comes after both records are copied out, since moved and moved_other point into the array's
  // storage.
  barr_free(&sets);
  cntr_set_free(&other);
}

TEST_F(CntrSetTest, NeighbourListsHoldThePiecesWhoseBoxesAreNotApart) {
  ASSERT_TRUE(cntr_set_init(&set_));
  const double t = geo_tolerance;
  // Boxes 1 and 2 touch within the tolerance; 3 lies a little further off.
  add_boxes(&set_, {0, 1 + 0.5 * t, 2 + 3 * t});
  // With the set given twice its pieces are compared with each other, and none lists itself. The
  // gap from 1 to 2 is 0.5 t, within the tolerance; from 2 to 3 it is (2 + 3 t) - (2 + 0.5 t) =
  // 2.5 t, beyond it.
  ASSERT_EQ(cntr_set_process(&bbox_disjoint, &set_, &set_), 1);
  EXPECT_EQ(neighbours(&set_, 1), (std::vector<int>{2}));
  EXPECT_EQ(neighbours(&set_, 2), (std::vector<int>{1}));
  EXPECT_EQ(neighbours(&set_, 3), (std::vector<int>{}));
  // Against another set, with a gap.
  CNTR_SET other;
  ASSERT_TRUE(cntr_set_init(&other));
  add_boxes(&other, {1.5, 8});
  cntr_set_summary(&other, 2)->state = CNTR_STATE_DROPPED;
  // The lists go into the last set and hold piece numbers of the one before it. The box from 1.5
  // to 2.5 overlaps pieces 2 and 3 but is 0.5 away from piece 1; that is reached because the gap
  // counts for both boxes, 1 + 0.3 against 1.5 - 0.3.
  ASSERT_EQ(cntr_set_process_grown(&bbox_disjoint, 0.3, &set_, &other), 1);
  EXPECT_EQ(neighbours(&other, 1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cntr_set_summary(&other, 2)->nbr_count, 0);
  cntr_set_mark_done(&other);
  EXPECT_EQ(cntr_set_summary(&other, 1)->state, CNTR_STATE_ACTIVE);
  EXPECT_EQ(cntr_set_summary(&other, 2)->state, CNTR_STATE_FINISHED);
  EXPECT_EQ(other.remaining, 1);
  cntr_set_free(&other);
}

TEST_F(CntrSetTest, AUserBreakEndsTheListsAndKeepsThoseBuilt) {
  ASSERT_TRUE(cntr_set_init(&set_));
  add_boxes(&set_, {0, 1, 2});
  // A lambda that becomes a plain function pointer cannot capture, so the counter is static and
  // has to be set back to 0 for a repeated run.
  static int calls;
  calls = 0;
  // The first call lets the work go on and the second stops it, so just the list of piece 1 gets
  // built. Piece 2 touches both others, so its count of 0 shows that its turn never came.
  geo_progress.user_break = [] { return ++calls > 1 ? 1 : 0; };
  EXPECT_EQ(cntr_set_process(&bbox_disjoint, &set_, &set_), 2);
  EXPECT_EQ(neighbours(&set_, 1), (std::vector<int>{2}));
  EXPECT_EQ(cntr_set_summary(&set_, 2)->nbr_count, 0);
}

TEST_F(CntrSetTest, AContourOf600FacesIsStoredAsPiecesWithinTheLimits) {
  ASSERT_TRUE(cntr_set_init(&set_));
  CNTR* r = cntr_build::square_grid(20, 30);
  ASSERT_EQ(r->nf, 600);
  r->id = 7;
  std::int16_t counter = 100;
  ASSERT_TRUE(cntr_set_add_split(&set_, &counter, r));
  EXPECT_EQ(r->nbrs, nullptr);
  ASSERT_GT(set_.count, 2);
  // The first piece keeps the contour's id 7 and the others draw theirs from the counter: piece 2
  // gets 100, piece 3 gets 101. The counter ends on the next unused id.
  EXPECT_EQ(counter, 100 + set_.count - 1);
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  int faces = 0;
  for (int n = 1; n <= set_.count; ++n) {
    SCOPED_TRACE(n);
    const CNTR_SUMMARY* s = cntr_set_summary(&set_, n);
    EXPECT_EQ(s->id, n == 1 ? 7 : 100 + n - 2);
    ASSERT_TRUE(cntr_set_load(&set_, s->slot, back));
    EXPECT_LE(back->nv, CNTR_PIECE_VERTS);
    EXPECT_LE(back->ne, CNTR_PIECE_EDGES);
    EXPECT_LE(back->nr, CNTR_PIECE_RINGS);
    EXPECT_LE(back->nf, CNTR_PIECE_FACES);
    EXPECT_TRUE(cntr_check(back));
    // The two top bits are working marks, 0x80 being the one that keeps a face in a compaction. A
    // stored piece must not carry them into later work.
    for (int f = 1; f <= back->nf; ++f) EXPECT_EQ(back->faces[f].flags & 0xC0, 0);
    faces += back->nf;
  }
  EXPECT_EQ(faces, 600);
  cntr_free(&back);
  cntr_free(&r);
  // Within the limits: one piece, its own id, the counter untouched.
  CNTR* small = cntr_build::square_grid(2, 2);
  small->id = 3;
  ASSERT_TRUE(cntr_set_add_split(&set_, &counter, small));
  EXPECT_EQ(cntr_set_summary(&set_, set_.count)->id, 3);
  // The set has grown by one piece without using the counter, hence - 2 here where it was - 1
  // above.
  EXPECT_EQ(counter, 100 + set_.count - 2);
  cntr_free(&small);
}

TEST_F(CntrSetTest, SixteenBitCountsAreCheckedBeforeTheyGrow) {
  ASSERT_TRUE(cntr_set_init(&set_));
  // An id counter at its end cannot number a further piece.
  CNTR* r = cntr_build::square_grid(20, 30);
  // The highest 16-bit value: the split has to refuse before it steps the counter, which would
  // otherwise wrap to a negative id.
  std::int16_t counter = 32767;
  EXPECT_EQ(cntr_set_add_split(&set_, &counter, r), 0);
  EXPECT_EQ(lines().back(), txt_load(5240));
  EXPECT_EQ(counter, 32767);
  cntr_free(&r);
  // A set of 32,767 pieces takes no more.
  const CNTR_SLOT none{0, 0};
  while (set_.store.slots.count < 32767) barr_append(&set_.store.slots, &none);
  CNTR* b = box(1, 0);
  // The split above reported the same text, so the old lines are dropped to make sure that the add
  // itself reports it.
  lines().clear();
  EXPECT_EQ(cntr_set_add(b, &set_), 0);
  EXPECT_EQ(lines().back(), txt_load(5240));
  // Only the slot table was filled, so the refusal comes from the number of slots, and the piece
  // count is still 0.
  EXPECT_EQ(set_.count, 0);
  cntr_free(&b);
}

}  // namespace
