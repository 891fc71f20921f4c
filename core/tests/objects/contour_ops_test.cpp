// The contour operations call the geometry's steps in order and stop at the
// first that fails, freeing what they made.
#include "core/objects/contour_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Log shared by the stubs below. Each adds its name and a space, except write, which adds no space
// because it comes last.
std::string steps;
// Their addresses serve as the handles the stubs give out; the values are not used.
int graph = 0, work = 0;

class ContourOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    steps.clear();
    contour_seams.copy = [](const void* c) -> void* {
      steps += "copy ";
      return c ? &work : nullptr;
    };
    contour_seams.to_current_frame = [](void*) { steps += "frame "; };
    contour_seams.offset_graph = [](const void*, double d) -> void* {
      steps += "offset " + std::to_string(static_cast<int>(d)) + " ";
      return &graph;
    };
    // A null source makes the build fail.
    contour_seams.build_graph = [](void*, const void* s, void*) -> void* {
      steps += "build ";
      return s ? &graph : nullptr;
    };
    contour_seams.convert_graph = [](void*) {
      steps += "convert ";
      return 1;
    };
    contour_seams.write_graph = [](void*, void*) {
      steps += "write";
      return 7;
    };
    contour_seams.free_work = [](void*) { steps += "free "; };
    contour_seams.free_graph = [](void*) { steps += "drop "; };
  }
  // The seams are global, so the stubs must not stay behind for later tests.
  void TearDown() override { contour_seams = CONTOUR_SEAMS{}; }
};

TEST_F(ContourOpsTest, OffsetCopiesFramesOffsetsFreesAndWrites) {
  int contour = 0;
  EXPECT_EQ(contour_offset(&contour, 5, nullptr), 7);
  // The working copy is freed before the graph is written, so the graph must not depend on it. The
  // 7 returned above is the writer's own result, passed on unchanged.
  EXPECT_EQ(steps, "copy frame offset 5 free write");
  steps.clear();
  EXPECT_EQ(contour_offset(nullptr, 5, nullptr), 0);  // cannot be copied
  EXPECT_EQ(steps, "copy ");
}

TEST_F(ContourOpsTest, GraphOutputBuildsConvertsAndWrites) {
  int source = 0;
  EXPECT_EQ(contour_graph_output(nullptr, nullptr, &source, nullptr), 7);
  EXPECT_EQ(steps, "build convert write");
  contour_seams.convert_graph = [](void*) { return 0; };
  steps.clear();
  EXPECT_EQ(contour_graph_output(nullptr, nullptr, &source, nullptr), 0);
  // A conversion that returns 0 drops the built graph and skips the write, and the caller gets 0.
  EXPECT_EQ(steps, "build drop ");
  contour_seams = CONTOUR_SEAMS{};
  EXPECT_EQ(contour_graph_output(nullptr, nullptr, &source, nullptr), 0);  // no geometry yet
}

}  // namespace
