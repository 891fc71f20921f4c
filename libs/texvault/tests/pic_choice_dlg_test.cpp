// The picture choice answered headless: paging through a folder's pictures,
// the name and size a chosen picture proposes, the size limit, the mirrored
// tile, and a last folder that is gone.
#include "libs/texvault/pic_choice_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "libs/texvault/state.h"
#include "libs/texvault/tests/spy_host.h"
#include "libs/texvault/texts.h"
#include "platform/image/picture.h"
#include "platform/text/codepage.h"
#include "platform/ui/titled_pics.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

// Named: the tests of this folder build as one unit.
namespace pic_choice_test {

using namespace texvault;
using Step = plat::HeadlessUi::DialogStep;

// Scripted steps answer the picture choice over a temporary folder of small JPEGs, and the tests
// check both what the dialog showed and what reached the library. The fixture puts a library in
// the module state, where the dialog finds it, and run() sets the folder to start in and queues
// the steps before the modal call. The spy copies the controls into seen at the dialog's start and
// after its commands, so in the paging test seen[0] is the opening state and seen[n] the state
// after step n.
Step step(Step::Kind kind, int id, int value = 0) {
  Step s;
  s.kind = kind, s.id = id, s.value = value;
  return s;
}
Step press(int id) { return step(Step::Press, id); }
Step choose(int i) { return step(Step::Select, 1234, i); }

// A JPEG of w x h: the left half `left`, the right half `right` (0x00BBGGRR).
void write_jpeg(const std::string& path, int w, int h, std::uint32_t left, std::uint32_t right) {
  plat::Picture p;
  p.create(w, h, 24);
  // The whole picture takes the left colour first, then the columns from w / 2 on are painted
  // over.
  p.clear(left);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) p.set_pixel(x, y, right);
  // A fatal assertion leaves only this helper, not the test that called it.
  ASSERT_EQ(p.save(path, plat::PictureFormat::Jpeg), 0);
}

struct Seen {
  std::string range, name, size;
  bool first = false, previous = false, next = false, last = false;
  int thumbs = 0;
};

class PictureChoiceDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    auto lib = std::make_unique<CMatLibrary>();
    ASSERT_TRUE(lib->Create(dir.path().string(), "lib", "Wood"));
    module_state().library = std::move(lib);
    std::filesystem::create_directories(pictures);
    spy.seen = [this](plat::TmplDialog& d, unsigned message, std::uintptr_t) {
      // Other messages are passed over; noting them would shift the entries that the tests address
      // by step.
      if (message != plat::WM_COMMAND && message != plat::WM_INITDIALOG) return;
      Seen s;
      // The range holds Cyrillic text, so it is converted from the dialog's code page to match the
      // UTF-8 literals.
      s.range = plat::cp1251_to_utf8(d.text(230));
      s.name = d.text(202), s.size = d.text(203);
      s.first = d.enabled(208), s.previous = d.enabled(227), s.next = d.enabled(228), s.last = d.enabled(209);
      // -1 means there is no picture list at all, as distinct from a page with 0 pictures.
      s.thumbs = d.pictures(1234) ? d.pictures(1234)->count() : -1;
      seen.push_back(s);
    };
  }
  void TearDown() override {
    release_library();
    // The folder outlives the dialog in the module state and would otherwise carry over into the
    // next test.
    module_state().last_picture_folder.clear();
  }
  int run(std::vector<Step> steps, const std::string& folder) {
    module_state().last_picture_folder = plat::utf8_to_cp1251(folder);
    boxes.ui().push_dialog_steps(std::move(steps));
    return run_picture_choice(nullptr);
  }

  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault_picchoice"};
  // Built from dir, so it has to be declared after it: members are initialised in the order of
  // declaration.
  std::string pictures = dir.str() + "pictures";
  texvault_test::SpyHost spy;
  std::vector<Seen> seen;
};

TEST_F(PictureChoiceDialog, PagesNineAtATime) {
  // Numbers from 100 to 119 all have three digits, so sorting by name keeps the order of creation.
  for (int i = 0; i < 20; ++i) write_jpeg(pictures + "/p" + std::to_string(100 + i) + ".jpg", 4, 4, 0x808080, 0x808080);
  // A subfolder must not be counted: the total stays 20.
  std::filesystem::create_directories(pictures + "/sub");
  // 228 goes to the next page, 227 to the previous one and 209 to the last; 2 cancels. The pages
  // visited start at 1, 10, 19, 10 and 19.
  EXPECT_EQ(run({press(228), press(228), press(227), press(209), press(2)}, pictures), plat::IDCANCEL);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].range, "(1 - 9) из 20");
  EXPECT_EQ(seen[0].thumbs, 9);
  EXPECT_TRUE(seen[0].next && seen[0].last);
  EXPECT_EQ(seen[2].range, "(19 - 20) из 20");
  EXPECT_EQ(seen[2].thumbs, 2);
  EXPECT_FALSE(seen[2].next || seen[2].last);
  EXPECT_TRUE(seen[2].first && seen[2].previous);
  EXPECT_EQ(seen[3].range, "(10 - 18) из 20");
  EXPECT_TRUE(seen[3].next && seen[3].last);
  EXPECT_EQ(seen[4].range, "(19 - 20) из 20");

  // 18 pictures: the last page is empty.
  for (int i = 18; i < 20; ++i) std::filesystem::remove(pictures + "/p" + std::to_string(100 + i) + ".jpg");
  seen.clear();
  run({press(209), press(2)}, pictures);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].thumbs, 0);
  EXPECT_EQ(seen[1].range, "(19 - 18) из 18");
}

TEST_F(PictureChoiceDialog, AChosenPictureProposesItsNameAndIsAdded) {
  write_jpeg(pictures + "/wood.dark.jpg", 24, 16, 0x204060, 0x204060);
  EXPECT_EQ(run({choose(0), press(1)}, pictures), plat::IDOK);
  ASSERT_GE(seen.size(), 2u);
  // The last entry belongs to OK, so the one before it shows the proposal. The name ends at the
  // first dot: "wood.dark.jpg" gives "wood".
  EXPECT_EQ(seen[seen.size() - 2].name, "wood");
  EXPECT_EQ(seen[seen.size() - 2].size, "24 x 16");
  const CMatLibrary& lib = *module_state().library;
  ASSERT_EQ(lib.picture_count(), 1);
  // Pictures are numbered from 1.
  EXPECT_EQ(lib.picture_record(1).name, "wood");
  EXPECT_EQ(plat::cp1251_to_utf8(module_state().last_picture_folder), pictures);
}

TEST_F(PictureChoiceDialog, TexturesAreAtMost1024OnEachSide) {
  write_jpeg(pictures + "/a.jpg", 1024, 8, 0x808080, 0x808080);
  write_jpeg(pictures + "/b.jpg", 1025, 8, 0x808080, 0x808080);
  // Picture 1 is b.jpg, one pixel too wide: OK brings the box and the dialog stays open. Then
  // a.jpg, at exactly 1024, is accepted.
  EXPECT_EQ(run({choose(1), press(1), choose(0), press(1)}, pictures), plat::IDOK);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, text(TXT_IMAGE_TOO_LARGE));
  ASSERT_EQ(module_state().library->picture_count(), 1);
  EXPECT_EQ(module_state().library->picture_record(1).name, "a");
}

TEST_F(PictureChoiceDialog, TheMirroredTileIsAdded) {
  write_jpeg(pictures + "/two.jpg", 256, 128, 0x0000FF, 0xFF0000);  // red left, blue right
  EXPECT_EQ(run({choose(0), step(Step::Check, 223, 1), press(1)}, pictures), plat::IDOK);
  plat::DecodedImage tile;
  ASSERT_TRUE(module_state().library->ReadPicture(1, tile));
  // Mirroring doubles both sides: 256 x 128 becomes 512 x 256.
  ASSERT_EQ(tile.width, 512);
  ASSERT_EQ(tile.height, 256);
  const auto at = [&](int x, int y) { return tile.pixels[std::size_t(y) * 512u + std::size_t(x)]; };
  // Red is the low byte. The limits of 200 and 60 leave room for the losses of JPEG.
  const auto red = [](std::uint32_t c) { return int(c & 0xFF) > 200 && int(c >> 16 & 0xFF) < 60; };
  const auto blue = [](std::uint32_t c) { return int(c & 0xFF) < 60 && int(c >> 16 & 0xFF) > 200; };
  // One row from the upper half and one from the lower. Columns 311 and 491 mirror 200 and 20, as
  // 511 - 200 = 311 and 511 - 20 = 491.
  for (int y : {10, 200}) {
    EXPECT_TRUE(red(at(20, y)));
    EXPECT_TRUE(blue(at(200, y)));
    EXPECT_TRUE(blue(at(311, y)));
    EXPECT_TRUE(red(at(491, y)));
  }
  // The tile as written decodes with another decoder at its size.
  ORDEL_REQUIRE_ORACLE(std::filesystem::exists("/usr/bin/djpeg")) << "djpeg is not installed";
  ASSERT_TRUE(module_state().library->ExtractPicture("two", dir.str() + "tile.jpg"));
  const ordel_test::ProgramRun djpeg = ordel_test::run_program("/usr/bin/djpeg", {"-pnm", dir.str() + "tile.jpg"});
  EXPECT_EQ(djpeg.status, 0);
  // The header is 3 + 8 + 4 = 15 characters, and the pixels follow it.
  EXPECT_EQ(djpeg.output.substr(0, 15), "P6\n512 256\n255\n");
}

TEST_F(PictureChoiceDialog, AMissingLastFolderIsSaid) {
  // The missing folder does not end the dialog: it says so once and then waits for the cancel
  // step.
  EXPECT_EQ(run({press(2)}, dir.str() + "gone"), plat::IDCANCEL);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Folder not found");
}

}  // namespace pic_choice_test
