// The substitute control by dispatch id, without a window: the calls it logs,
// what it keeps of lines, hatches and dimensions, its view commands and the
// document it saves.
#include "libs/cdwdraw/drawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/codepage.h"

namespace {

using plat::Variant;

// Gives each test its own control and document, with one reference held on both. Fetching the
// document is itself a logged call, so every test's log begins with C5.
class CdwDrawing : public ::testing::Test {
 protected:
  CdwDrawing() : control_(cdwdraw::make_control()) {
    doc_ = call(control_, cdwdraw::kControlDocument, {}).dispatch();
    // The pointer came out of a temporary Variant, so this takes the fixture's own reference,
    // which the destructor gives back.
    doc_->AddRef();
  }
  ~CdwDrawing() override {
    doc_->Release();
    control_->Release();
  }
  static Variant call(plat::IDispatch* o, plat::DISPID id, const std::vector<Variant>& args,
                      std::uint16_t flags = plat::DISPATCH_METHOD) {
    Variant r;
    // EXPECT rather than ASSERT: after a failed call the test goes on with whatever r holds, and
    // the id in the message tells which call it was.
    EXPECT_EQ(plat::dispatch_call(o, id, flags, args, &r), S_OK) << id;
    return r;
  }
  static Variant r8(double v) { return Variant::from_r8(v); }
  static Variant i4(int v) { return Variant::from_i4(v); }
  cdwdraw::Drawing& drawing() { return *cdwdraw::Object::of(control_)->drawing(); }

  plat::IDispatch* control_;
  plat::IDispatch* doc_ = nullptr;
};

TEST_F(CdwDrawing, DimensionsAreReadFromTheirPartsAndEveryCallIsLogged) {
  const Variant p = call(doc_, cdwdraw::kDocParam, {Variant::from_i2(45)});
  const Variant source = call(p.dispatch(), cdwdraw::kDimSource, {});
  const Variant text = call(p.dispatch(), cdwdraw::kDimText, {});
  // Value i gets i * 10, so the three points become (10,20), (30,40) and (50,60). That is why v[0]
  // is 10 and v[5] is 60 below.
  for (int i = 1; i <= 6; ++i) call(source.dispatch(), i, {r8(i * 10)}, plat::DISPATCH_PROPERTYPUT);
  const Variant items = call(text.dispatch(), cdwdraw::kTextItems, {});
  const Variant item = call(doc_, cdwdraw::kDocParam, {Variant::from_i2(111)});
  call(item.dispatch(), cdwdraw::kItemText, {Variant::from_utf8("R5")}, plat::DISPATCH_PROPERTYPUT);
  call(items.dispatch(), cdwdraw::kItemsAppend, {i4(-1), item});
  EXPECT_EQ(call(doc_, cdwdraw::kDocAddDimension, {p}).integer(), 1);
  // An unknown kind is no failure: call() still expects S_OK, and the object returned is null.
  EXPECT_EQ(call(doc_, cdwdraw::kDocParam, {Variant::from_i2(7)}).dispatch(), nullptr);

  ASSERT_EQ(drawing().items.size(), 1u);
  const cdwdraw::Item& d = drawing().items[0];
  EXPECT_EQ(d.kind, cdwdraw::Item::Dimension);
  EXPECT_DOUBLE_EQ(d.v[0], 10);
  EXPECT_DOUBLE_EQ(d.v[5], 60);
  EXPECT_EQ(d.text, "R5");
  const std::vector<std::string>& log = drawing().log;
  // Stops the test here if the log is short, since the checks below index up to 14. Entries 2 and
  // 3 are the two part requests, 4 to 9 the six puts, 10 the request for the items and 11 the text
  // item's making.
  ASSERT_GE(log.size(), 15u);
  EXPECT_EQ(log[0], "C5");
  EXPECT_EQ(log[1], "M9 45");
  EXPECT_EQ(log[3], "P1");
  EXPECT_EQ(log[4], "S1 10.0");
  EXPECT_EQ(log[12], "I1 \"R5\"");
  EXPECT_EQ(log[13], "A7 -1 I");
  EXPECT_EQ(log[14], "M78 P");
}

TEST_F(CdwDrawing, HatchesTakeTheirBoundaryAndViewCommandsMoveTheView) {
  call(doc_, cdwdraw::kDocBeginHatch, {i4(1), r8(45), r8(5), r8(5), r8(0), r8(0)});
  call(doc_, cdwdraw::kDocAddLine, {r8(0), r8(0), r8(100), r8(0), i4(1)});
  call(doc_, cdwdraw::kDocAddLine, {r8(100), r8(0), r8(100), r8(50), i4(1)});
  // Until this call the lines go into the hatch's boundary; the circle after it is an item of its
  // own. Hence two items, not four.
  EXPECT_EQ(call(doc_, cdwdraw::kDocEndObject, {}).integer(), 1);
  call(doc_, cdwdraw::kDocAddCircle, {r8(0), r8(0), r8(10), i4(2)});
  ASSERT_EQ(drawing().items.size(), 2u);
  EXPECT_EQ(drawing().items[0].boundary.size(), 2u);

  cdwdraw::Drawing& d = drawing();
  // There is no window to report a size, so the test sets one that makes the fit easy to work out.
  d.width = 220, d.height = 120;
  call(control_, cdwdraw::kControlViewCommand, {i4(cdwdraw::kViewFit)});
  // The circle of radius 10 at the origin takes the extents to x -10..100 and y -10..50, so the
  // middle of x is 45. Both directions give 2 pixels per unit, of which the fit uses nine tenths.
  EXPECT_DOUBLE_EQ(d.cx, 45);
  EXPECT_DOUBLE_EQ(d.scale, 0.9 * 2);  // 110 x 60 in 220 x 120
  call(control_, cdwdraw::kControlViewCommand, {i4(cdwdraw::kViewZoomIn)});
  // One zoom step multiplies the scale by 1.25, from 1.8 to 2.25.
  EXPECT_DOUBLE_EQ(d.scale, 0.9 * 2 * 1.25);
  call(control_, cdwdraw::kControlViewCommand, {i4(cdwdraw::kViewClear)});
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(call(doc_, cdwdraw::kDocState, {}, plat::DISPATCH_PROPERTYGET).integer(), 1);
}

TEST_F(CdwDrawing, SavingWritesTheLogAsTheDocument) {
  const std::string path = (std::filesystem::temp_directory_path() / "cdwdraw_save.cdw").string();
  call(doc_, cdwdraw::kDocAddLine, {r8(1), r8(2), r8(3.5), r8(4), i4(1)});
  EXPECT_TRUE(call(doc_, cdwdraw::kDocSaveAs, {Variant::from_utf8(path)}).integer() != 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The save call appears in its own file, so it is logged before the document is written. Real
  // arguments keep a decimal (1 is written 1.0), while the integer style is a bare 1.
  EXPECT_EQ(bytes.str(), "CDWDRAW 1\r\nC5\r\nM2 1.0 2.0 3.5 4.0 1\r\nM150 \"" + path + "\"\r\n");
  std::filesystem::remove(path);
  // A save that cannot be done is reported by the result 0; the call itself still returns S_OK,
  // which call() checks.
  EXPECT_EQ(call(doc_, cdwdraw::kDocSaveAs, {Variant::from_utf8("")}).integer(), 0);
  EXPECT_EQ(call(doc_, cdwdraw::kDocSaveAs, {Variant::from_utf8("/no/such/folder/x.cdw")}).integer(), 0);
}

}  // namespace
