// The image numbering form: nothing shown without pictures, the grid's set-up
// and its caps, the cells as drawn, and a picture of a small form.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <vector>

#include "testing/build_paths.h"
#include "libs/reports/qt/iiform.h"
#include "libs/reports/qt/tests/preview_fixture.h"
#include "repvex/repvex.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

// Pictures of 12 x 12 pixels, picture i a solid colour of its own.
class SolidImages final : public plat::UiImageList {
 public:
  // Each picture is one flat run of 144 equal pixels, row after row, so any sample inside it tells
  // which picture was drawn.
  explicit SolidImages(int count) {
    for (int i = 0; i < count; ++i) pictures_.emplace_back(12 * 12, colour(i));
  }
  // The multiplier of the red part is odd, so red repeats only after 256 pictures. Picture 1 has
  // red 61, green 200 - 41 = 159 and blue 64; the masks wrap larger products. Blue stays at 64, so
  // no picture can be taken for a white cell.
  static std::uint32_t colour(int i) { return 0xFF000000u | static_cast<std::uint32_t>((i * 0x3D) & 0xFF) << 16 | static_cast<std::uint32_t>((200 - i * 0x29) & 0xFF) << 8 | 0x40u; }
  int Count() override { return static_cast<int>(pictures_.size()); }
  void ImageSize(int* w, int* h) override { *w = *h = 12; }
  const std::uint32_t* Pixels(int i) override {
    return i >= 0 && i < Count() ? pictures_[static_cast<std::size_t>(i)].data() : nullptr;
  }

 private:
  std::vector<std::vector<std::uint32_t>> pictures_;
};

class IIFormTest : public ::testing::Test {
 protected:
  repvex_test::ParentWindow parent;
  SolidImages images{40};
};

TEST_F(IIFormTest, NothingToNumberShowsNothing) {
  int zeros[] = {0, 0}, negative[] = {-3, 0};
  char a[] = "a", b[] = "b";
  char* names[] = {a, b};
  // A picture step waits for a form that never comes.
  parent.boxes.ui().load_answer_script("dialog\nesc\n");
  // Counts of zero, then a negative count beside a zero, then group numbers of zero and below:
  // each returns 0 before a form opens.
  EXPECT_EQ(_RunIIForm(parent.handle(), &images, zeros, names, 2), 0);
  EXPECT_EQ(_RunIIForm(parent.handle(), &images, negative, names, 2), 0);
  EXPECT_EQ(_RunIIForm(parent.handle(), &images, zeros, names, 0), 0);
  EXPECT_EQ(_RunIIForm(parent.handle(), &images, zeros, names, -1), 0);
  // The scripted dialog step is still unused after four calls, which proves that none of them
  // opened a form.
  EXPECT_EQ(parent.boxes.ui().take_dialog_steps().size(), 1u);
}

TEST_F(IIFormTest, TheGridAndItsCaps) {
  // Braces and parentheses differ here: forty is one group of 40 pictures, while thirty is thirty
  // groups of one picture each.
  std::vector<int> forty{40}, thirty(30, 1), three_one{3, 1}, negative{-2, 2};
  const struct {
    std::vector<int>* counts;
    int columns, rows;
    QSize client;
  } cases[] = {
      {&three_one, 5, 3, {20 * 4 + 90, 19 * 3 + 5}},
      {&forty, 42, 2, {620, 19 * 2 + 5}},         // not 910
      {&thirty, 3, 31, {20 * 2 + 90, 470}},       // not 594
      {&negative, 4, 3, {20 * 3 + 90, 19 * 3 + 5}},  // a negative count never wins
  };
  // Columns are the largest count plus 2, rows the number of groups plus 1. For {3, 1} that gives
  // 5 and 3, and a client of 170 x 62. The single group of 40 would need 20 * 41 + 90 = 910 in
  // width and stops at 620; thirty groups would need 19 * 31 + 5 = 594 in height and stop at 470.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.columns);
    repvex::IIForm form(nullptr, &images, k.counts->data(), nullptr, static_cast<int>(k.counts->size()));
    ASSERT_TRUE(form.set_up());
    EXPECT_EQ(form.grid().model()->columnCount(), k.columns);
    EXPECT_EQ(form.grid().model()->rowCount(), k.rows);
    EXPECT_EQ(form.size(), k.client);
    EXPECT_EQ(form.grid().columnWidth(0), 18);
    EXPECT_EQ(form.grid().columnWidth(1), 85);
    EXPECT_EQ(form.grid().columnWidth(2), 18);
    EXPECT_EQ(form.grid().rowHeight(1), 17);
  }
}

TEST_F(IIFormTest, CellsShowGroupsNamesAndPictures) {
  int counts[] = {3, 1};
  char a[] = "a", b[] = "b";
  char* names[] = {a, b};
  repvex::IIForm form(nullptr, &images, counts, names, 2);
  ASSERT_TRUE(form.set_up());
  // Each picture cell as drawn: its picture at (1, 1), or solid white.
  const struct {
    int c, r;
    int picture;  // -1: white
  } cells[] = {{2, 1, 0}, {3, 1, 1}, {4, 1, 2}, {2, 2, 3}, {3, 2, -1}, {4, 2, -1}};
  // Pictures are numbered on across the groups: the first takes 0 to 2, so the second starts at 3
  // and leaves its other two cells white.
  for (const auto& k : cells) {
    SCOPED_TRACE(std::to_string(k.c) + "," + std::to_string(k.r));
    QImage cell(18, 17, QImage::Format_ARGB32);
    // Black is neither white nor a picture colour, so a cell that draw_cell left untouched fails
    // the checks.
    cell.fill(Qt::black);
    QPainter painter(&cell);
    form.draw_cell(painter, cell.rect(), k.c, k.r);
    painter.end();
    const QRgb want = k.picture < 0 ? qRgb(255, 255, 255) : SolidImages::colour(k.picture);
    EXPECT_EQ(cell.pixel(5, 5), want);
    // The corner must differ from the picture's colour in a picture cell, yet be white like the
    // rest in an empty one.
    EXPECT_EQ(cell.pixel(0, 0) == want, k.picture < 0);  // a picture starts one pixel in
  }
}

TEST_F(IIFormTest, PictureOfASmallForm) {
  int counts[] = {3, 1};
  char a[] = "a", b[] = "\xe1\xf3\xea\xe2\xfb";  // Windows-1251 "буквы"
  char* names[] = {a, b};
  const ordel_test::TempFolder folder("repvex_iiform");
  const std::string grab = folder.str() + "iiform.png";
  parent.boxes.ui().load_answer_script("dialog\ngrab " + grab + "\n");
  EXPECT_EQ(_RunIIForm(parent.handle(), &images, counts, names, 2), 1);
  const std::string written = ordel_test::file_bytes(grab);
  // Stops here if the form was never grabbed, so the comparison below has a real picture to work
  // on.
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(REPVEX_TEST_DATA) + "iiform.png"), written), "");
  EXPECT_TRUE(parent.widget.findChildren<repvex::IIForm*>().isEmpty());  // freed once closed
}

}  // namespace
