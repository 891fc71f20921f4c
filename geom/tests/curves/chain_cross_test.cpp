#include "geom/curves/chain_cross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/contour.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/vec.h"
#include "geom/tests/geo_test.h"

namespace {

// A chain of plane points, freed with the fixture.
struct Chain {
  BARR a{};
  Chain(std::initializer_list<D_POINT> points) {
    barr_init(&a, sizeof(CHAIN_PT));
    for (const D_POINT& p : points) {
      const CHAIN_PT c = {p, CHAIN_VERTEX, 0};
      barr_append(&a, &c);
    }
  }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  ~Chain() { barr_free(&a); }
};

struct ProgressLog {
  std::vector<std::int32_t> totals;
  int steps = 0;
  int ends = 0;
  int break_after = -1;  // calls of the break test before it answers 1
};
ProgressLog log_;

class ChainCrossTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    log_ = ProgressLog{};
    geo_progress.begin = [](const char*, std::int32_t total, const char*) {
      log_.totals.push_back(total);
      return 0;
    };
    geo_progress.step = [](int, std::int32_t) { ++log_.steps; };
    geo_progress.end = [](int, std::int32_t) { ++log_.ends; };
    geo_progress.user_break = [] { return log_.break_after >= 0 && log_.break_after-- == 0 ? 1 : 0; };
  }
  void TearDown() override {
    geo_progress = {};
    GeoMessagesTest::TearDown();
  }
};

TEST_F(ChainCrossTest, SelfCrossings) {
  struct Case {
    const char* what;
    Chain chain;
    int closed;
    int result;
  } cases[] = {
      {"closed square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1, 1},
      {"the square taken as open", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 0, 2},
      {"back along itself", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 0, 2},
      {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 1, 2},
      {"open zigzag", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 0, 1},
      {"a vertex on a far segment", {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 0, 0}}, 0, 2},
      {"repeated points", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1, 1},
      {"one segment", {{0, 0, 0}, {1, 0, 0}}, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(chain_self_check(&c.chain.a, c.closed), c.result) << c.what;
  EXPECT_TRUE(lines().empty());
}

TEST_F(ChainCrossTest, PairCrossings) {
  const Chain square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
  struct Case {
    const char* what;
    Chain other;
    int result;
  } cases[] = {
      {"end to end", {{1, 1, 0}, {3, 3, 0}}, 2},
      {"inside", {{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.5, 0.8, 0}, {0.2, 0.2, 0}}, 1},
      {"outside", {{2, 2, 0}, {3, 2, 0}, {3, 3, 0}}, 1},
      {"across", {{0.5, -1, 0}, {0.5, 2, 0}}, 2},
      {"along an edge", {{0.2, 0, 0}, {0.8, 0, 0}}, 2},
      {"on the edge's line beyond it", {{2, 0, 0}, {3, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chain_pair_check(&square.a, &c.other.a), c.result) << c.what;
    EXPECT_EQ(chain_pair_check(&c.other.a, &square.a), c.result) << c.what;
  }
}

// A chain with a point that is not finite cannot be tested: failure, not "no crossing".
TEST_F(ChainCrossTest, PointsThatAreNotFiniteFail) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Chain broken({{0, 0, 0}, {4, 0, 0}, {4, bad, 0}, {0, 3, 0}});
    Chain fine({{10, 0, 0}, {12, 0, 0}});
    EXPECT_EQ(chain_self_crosses(&broken.a, 0), 0) << bad;
    EXPECT_EQ(chains_cross(&broken.a, &fine.a), 0) << bad;
    EXPECT_EQ(chains_cross(&fine.a, &broken.a), 0) << bad;
  }
}

TEST_F(ChainCrossTest, CollinearOverlapKinds) {
  const LINE_DATA a = {{0, 0, 0}, {4, 0, 0}};
  struct Case {
    LINE_DATA b;
    int kind;
  } cases[] = {
      {{{5, 0, 0}, {6, 0, 0}}, 0},    {{{-2, 0, 0}, {-1, 0, 0}}, 0},  {{{-2, 0, 0}, {0, 0, 0}}, 1},
      {{{0, 0, 0}, {-2, 0, 0}}, 1},   {{{6, 0, 0}, {4, 0, 0}}, 1},    {{{4, 0, 0}, {6, 0, 0}}, 1},
      {{{1, 0, 0}, {2, 0, 0}}, -1},   {{{-1, 0, 0}, {1, 0, 0}}, -1},  {{{6, 0, 0}, {-1, 0, 0}}, -1},
      {{{0, 0, 0}, {4, 0, 0}}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(collinear_overlap_kind(&a, &c.b), c.kind) << c.b.start << c.b.end;
  // Positions are read on the first axis the segment really extends along.
  const D_POINT s = {1, 5, 0}, e = {1, 9, 0}, p = {1, 6, 0};
  EXPECT_DOUBLE_EQ(segment_param(&s, &e, &p), 0.25);
  EXPECT_DOUBLE_EQ(segment_param(&s, &s, &p), 0);
}

// Chains long enough that the self test looks for the pairs through its
// grid: a rising spiral, and the same with a crossing, a touch or an overlap
// far along it, a closing point, a segment across the whole chain.
TEST_F(ChainCrossTest, LongChainsFindTheSamePairs) {
  struct LongChain {
    BARR a{};
    LongChain() { barr_init(&a, sizeof(CHAIN_PT)); }
    LongChain(const LongChain&) = delete;
    LongChain& operator=(const LongChain&) = delete;
    ~LongChain() { barr_free(&a); }
    void add(D_POINT p) {
      const CHAIN_PT c = {p, CHAIN_VERTEX, 0};
      barr_append(&a, &c);
    }
  };
  const int kPoints = 400;
  // A spiral (rising by z a point) or, with closing, a circle back to its first point.
  const auto at = [](int k, double z, bool circle) {
    const double t = circle ? GEO_TWO_PI * k / kPoints : 0.02 * k, r = circle ? 5 : 5 + 0.05 * k;
    return D_POINT{r * std::cos(t), r * std::sin(t), z * k};
  };
  struct Case {
    const char* what;
    double z;  // rise per point
    int tail;  // 0 none, 1 in to the middle and out, 2 to a far vertex, 3 to the vertex two before, 4 closing
    int closed;
    int result;
  } cases[] = {
      {"flat spiral", 0, 0, 0, 1},
      {"rising spiral", 0.01, 0, 0, 1},
      {"flat spiral crossed at its end", 0, 1, 0, 2},
      {"rising spiral passing over itself", 0.01, 1, 0, 1},
      {"rising spiral ending on a far vertex", 0.01, 2, 0, 2},
      {"flat spiral ending on the vertex two before", 0, 3, 0, 2},
      {"circle closed at its start", 0, 4, 1, 1},
      {"the circle taken as open", 0, 4, 0, 2},
  };
  for (const Case& c : cases) {
    LongChain chain;
    const bool circle = c.tail == 4;
    for (int k = 0; k < kPoints; ++k) chain.add(at(k, c.z, circle));
    const double top = c.z * (kPoints - 1);
    if (c.tail == 1) {
      chain.add({0, 0, top});
      chain.add({10, 0, top});
    }
    if (c.tail == 2) chain.add(at(100, c.z, false));
    if (c.tail == 3) chain.add(at(kPoints - 3, c.z, false));
    if (c.tail == 4) chain.add(at(0, c.z, true));
    EXPECT_EQ(chain_self_check(&chain.a, c.closed), c.result) << c.what;
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(ChainCrossTest, ProgressCountsPairsAndTheBreakStopsTheSelfTest) {
  const Chain zigzag({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}});
  EXPECT_EQ(chain_self_check(&zigzag.a, 0), 1);
  ASSERT_EQ(log_.totals.size(), 1u);
  EXPECT_EQ(log_.totals[0], 6);  // four segments, six pairs
  EXPECT_EQ(log_.steps, 6);
  EXPECT_EQ(log_.ends, 1);

  log_.break_after = 1;  // the second outer segment
  EXPECT_EQ(chain_self_check(&zigzag.a, 0), 0);
  EXPECT_EQ(log_.ends, 2);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_load(13003)), std::string::npos);
}

TEST_F(ChainCrossTest, TotalsBeyondThirtyTwoBitsAreShownInProportion) {
  const std::int64_t total = std::int64_t{3} << 31;
  {
    GeoProgressRun run(CHAIN_TXT_PROGRESS, total);
    for (int i = 0; i < 10; ++i) run.advance();
  }
  ASSERT_EQ(log_.totals.size(), 1u);
  EXPECT_EQ(log_.totals[0], std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(log_.steps, 0);  // a hundredth of the total is far away
  EXPECT_EQ(log_.ends, 1);
}

}  // namespace
