// View images over real Line objects: a capture draws into the image alone
// and leaves the scene's views as they were, a list keeps what it captured
// and sorts by title bytes, and the exporter writes a metafile of what it saw.
#include "render/views/view_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/files/fileio.h"
#include "geom/model/o_slots.h"
#include "geom/tests/model/model_fixture.h"
#include "render/displist/displist.h"
#include "render/draw/draw.h"
#include "render/draw/draw_setup.h"
#include "render/draw/lightset.h"
#include "render/palette/palette.h"
#include "render/pictures/mfout.h"
#include "render/pictures/wmf.h"
#include "testing/temp_folder.h"

namespace {

// Filled by keep while a metafile is read back; SetUp clears it so that no segments carry over
// from another test.
std::vector<std::vector<double>> g_segments;
// Takes the place of the import's segment handler and records only x and y of both ends, since a
// metafile picture is flat.
int keep(BFS*, void*, const double from[3], const double to[3], int) {
  g_segments.push_back({from[0], from[1], to[0], to[1]});
  return 1;
}

// Keeps copies of the seam tables that the installs and the tests overwrite, and resets the global
// draw state on both sides of a test, so that one test's hooks do not reach the next.
class ViewImages : public model_test::ModelTest {
 protected:
  void SetUp() override {
    // The provider is registered before the base SetUp and cleared after the base TearDown, so it
    // is there for the whole life of the model.
    ASSERT_TRUE(omod_add_cell_provider(&draw_cells_provide));
    ModelTest::SetUp();
    views_init();
    // All views start with the same flags, which lets the capture test notice a change to any of
    // them.
    for (int v = 0; v < VIEW_COUNT; ++v) views_state.view_array[v].flags = VIEW_DRAWN | VIEW_MEMBER;
    lightset_create();
    draw_state = DRAW_STATE{};
    draw_seams = DRAW_SEAMS{};
    pal_init();
    // These copies must be taken before a test installs anything, because TearDown puts back
    // exactly what is stored here.
    saved_wmf_ = wmf_seams;
    saved_builtins_ = array_builtin_seams;
    saved_mfout_ = mfout_seams;
    g_segments.clear();
  }
  void TearDown() override {
    array_builtin_seams = saved_builtins_;
    mfout_seams = saved_mfout_;
    slot_set_export_metafile(nullptr);
    wmf_seams = saved_wmf_;
    mfout_state = MFOUT_STATE{};
    bstream_free(&displist_state.displist5);
    lightset_destroy();
    draw_seams = DRAW_SEAMS{};
    draw_state = DRAW_STATE{};
    views_free();
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  // Appends the new line to the scene's list but does not draw it, so the views' display lists are
  // not filled by this helper.
  static ENT_HEADER* scene_line(D_POINT a, D_POINT b) {
    ENT_HEADER* e = line(a, b, 7);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static std::vector<std::uint8_t> bytes(const BSTREAM& s) {
    std::vector<std::uint8_t> out;
    for (const BSTREAM_CHUNK* c = s.chunks.first; c; c = c->next)
      out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(c), reinterpret_cast<const std::uint8_t*>(c) + 64);
    return out;
  }
  ordel_test::TempFolder dir_{"viewimage"};
  WMF_SEAMS saved_wmf_;
  ARRAY_BUILTIN_SEAMS saved_builtins_;
  MFOUT_SEAMS saved_mfout_;
};

TEST_F(ViewImages, ACaptureDrawsIntoTheImageAloneAndKeepsItsExtents) {
  // The extents need both lines: the first spans x 10 to 30 at y 20, the second y 5 to 25 at x 10.
  // Together they give the corners (10, 5) and (30, 25) checked below.
  ENT_HEADER* a = scene_line({10, 20, 0}, {30, 20, 0});
  scene_line({10, 5, 0}, {10, 25, 0});
  // The copy holds the chunk pointer and count, not the chunks, so comparing them later shows
  // whether the capture replaced or lengthened the scene's own stream.
  const VIEW_REC before = views_state.view_array[0];
  const std::int32_t chunks_before = before.display_list.chunks.count;
  CViewImage image;
  view_image_create(&image);
  EXPECT_EQ(view_image_is_empty(&image), 1);
  ASSERT_NE(view_image_capture(&image, &scene_state.scene_objects, 0, a, VIEW_IMAGE_PLAIN), 0);
  EXPECT_EQ(view_image_is_empty(&image), 0);
  float lo[2], hi[2];
  view_get_float_extents(&image, lo, hi);  // a top view: world x and y
  EXPECT_FLOAT_EQ(lo[0], 10);
  EXPECT_FLOAT_EQ(lo[1], 5);
  EXPECT_FLOAT_EQ(hi[0], 30);
  EXPECT_FLOAT_EQ(hi[1], 25);
  EXPECT_EQ(image.display_only, 0);
  EXPECT_EQ(image.view.flags, VIEW_DRAWN | VIEW_MEMBER);
  // The scene's views and the render list are as they were.
  const VIEW_REC& after = views_state.view_array[0];
  EXPECT_EQ(after.display_list.chunks.first, before.display_list.chunks.first);
  EXPECT_EQ(after.display_list.chunks.count, chunks_before);
  EXPECT_EQ(after.box_2d[0], before.box_2d[0]);
  for (int v = 1; v < VIEW_COUNT; ++v) EXPECT_EQ(views_state.view_array[v].flags, VIEW_DRAWN | VIEW_MEMBER) << v;
  EXPECT_EQ(displist_state.capture_active, 0);
  EXPECT_NE(image.view.display_list.chunks.first, before.display_list.chunks.first);
  view_image_destroy(&image);
}

TEST_F(ViewImages, ListsDropEmptyCapturesAndSortByTitleBytes) {
  ENT_HEADER* a = scene_line({0, 0, 0}, {5, 5, 0});
  CViewImageList list;
  view_image_list_create(&list, 0, 0, 0, 0);
  ENT_LIST none{};
  // Both captures here have nothing to draw. With the fifth argument 0 the list drops the image
  // and returns null; with 1, as in the next call, it keeps it.
  EXPECT_EQ(view_image_list_add(&list, &none, 0, nullptr, 0, 1, "empty", 1, nullptr, VIEW_IMAGE_PLAIN), nullptr);
  EXPECT_NE(view_image_list_add(&list, &none, 0, nullptr, 1, 1, "kept", 1, nullptr, VIEW_IMAGE_PLAIN), nullptr);
  // The titles separate byte order from other orders: Z (0x5A) comes before a (0x61), which a
  // caseless sort would reverse, and 0xC0 comes last only if bytes compare as unsigned.
  for (const char* title : {"beta", "Zeta", "alpha", "\xC0\xE1"})
    ASSERT_NE(view_image_list_add(&list, &scene_state.scene_objects, 0, a, 0, 7, title, 8, "t", VIEW_IMAGE_PLAIN),
              nullptr);
  view_image_list_sort(&list);
  std::vector<std::string> titles;
  for (const CViewImage* image : list.images) titles.push_back(image->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Zeta", "alpha", "beta", "kept", "\xC0\xE1"}));
  // The last image is the one titled with the two high bytes, so its value and text must have
  // moved along with its title.
  EXPECT_EQ(list.images.back()->value_a, 7);
  EXPECT_EQ(list.images.back()->text, "t");
  view_image_list_free(&list);
  EXPECT_TRUE(list.images.empty());
}

TEST_F(ViewImages, ACameraLooksAtTheOriginAndAZeroDirectionKeepsTheTopView) {
  CViewImage image;
  view_image_create(&image);
  // An all-zero direction leaves the top view in place; its projection is copied to compare the
  // window width at the end.
  view_image_set_camera(&image, 0, 0, 0, 1);
  const VIEW_PROJ top = image.view.proj;
  view_image_set_camera(&image, 0, -10, 0, 0);  // from the front
  // Seen from the top this line would shrink to a point, so a height of 10 and a width of 0 prove
  // that the camera has turned.
  ENT_HEADER* a = scene_line({0, 0, 0}, {0, 0, 10});
  // No list is passed here, only the single object, and that is enough for a capture that is not
  // empty.
  ASSERT_NE(view_image_capture(&image, nullptr, 0, a, VIEW_IMAGE_PLAIN), 0);
  float lo[2], hi[2];
  view_get_float_extents(&image, lo, hi);
  EXPECT_NEAR(hi[1] - lo[1], 10, 1e-4);  // the upright line is seen at its length
  EXPECT_NEAR(hi[0] - lo[0], 0, 1e-4);
  EXPECT_EQ(top.window.dx1 - top.window.dx0, image.view.proj.window.dx1 - image.view.proj.window.dx0);
  view_image_destroy(&image);
}

TEST_F(ViewImages, TheExporterWritesTheObjectsItSawAsAMetafile) {
  // The export is called through array_builtin_seams, so the installs have to come before the
  // first use of that table.
  view_image_install();
  mfout_install();
  ENT_HEADER* a = scene_line({0, 0, 0}, {100, 0, 0});
  ENT_HEADER* b = scene_line({0, 0, 0}, {0, 50, 0});
  void* objects[2] = {a, b};
  const double down[3] = {0, 0, 0};
  const std::string path = dir_.str() + "v.wmf";
  // The kinds are numbered 0 to 9, which makes 10 the first index without an extension.
  ASSERT_EQ(array_builtin_seams.picture_kind_count(), 10);
  EXPECT_STREQ(array_builtin_seams.picture_kind_extension(4), ".wmf");
  EXPECT_EQ(array_builtin_seams.picture_kind_extension(10), nullptr);
  ASSERT_EQ(array_builtin_seams.view_image_export(objects, 2, down, 0, 0, path.c_str(), 4, 0, 0), 1);
  // The file is read back through the importer with keep as its handler; the result 2 stands for
  // one segment per exported line.
  wmf_seams.import_segment = &keep;
  ASSERT_EQ(wmf_import(path.c_str(), nullptr, nullptr, nullptr), 2);
  // 100 x 50 widened by 0.5 % into 2970 x 2100 units, fitted to the drawing's aspect.
  for (const auto& s : g_segments) {
    // The 100 line nearly fills the width of 2970, hence more than 2900. The 50 line is drawn at
    // the same scale and so comes to about half of that, above 1400. Each segment must also stay
    // exactly horizontal or vertical.
    const double w = std::abs(s[2] - s[0]), h = std::abs(s[3] - s[1]);
    EXPECT_TRUE((w > 2900 && h == 0) || (w == 0 && h > 1400)) << w << " x " << h;
  }
  // A kind outside the table and the own file format (not built) write nothing.
  EXPECT_EQ(array_builtin_seams.view_image_export(objects, 2, down, 0, 0, (dir_.str() + "x").c_str(), -1, 0, 0), 0);
  EXPECT_EQ(file_size_of_name((dir_.str() + "x").c_str()), -1);
}

}  // namespace
