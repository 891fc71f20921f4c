/*
 * Checks how print settings are packed into a checksummed record, repaired or replaced by defaults
 * on loading, and combined with page metrics to give margins, frames and rectangles. Records
 * travel through the option store under one key per set, which is emptied after each test. The
 * fixture points the global print_ctx at its own job, so calls that take no job, such as
 * print_apply_metrics and print_settings_io_direct, leave their results where the tests read them.
 */
#include "exchange/print/print_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/opt.h"
#include "exchange/print/print_job.h"
#include "geom/tests/geo_test.h"
#include "render/views/view_rec.h"

namespace print_settings_cases {

class PrintSettings : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    views_init();
    views_state.view_layout_current = 9;  // four views
    print_ctx = &job_;
  }
  // The global pointer is cleared first because job_ dies with the fixture.
  void TearDown() override {
    print_ctx = nullptr;
    views_free();
    opt_clear();
    GeoMessagesTest::TearDown();
  }
  // Damage is applied after encoding, since encoding computes the checksum and would otherwise
  // cover the change. Damage 0 stores the record intact and 3 stores only its first 100 bytes. A
  // failed ASSERT here leaves only this helper, not the calling test.
  static void store(PrintSet set, PRINT_SETTINGS s, int damage) {
    std::uint8_t bytes[PRINT_SETTINGS_SIZE];
    print_settings_encode(&s, bytes);
    if (damage == 1) bytes[10] ^= 1;          // a word changed under the checksum
    if (damage == 2) bytes[131] = bytes[132] = 0;  // checksum 0
    ASSERT_EQ(opt_set_raw(print_set_key(set), bytes, damage == 3 ? 100 : PRINT_SETTINGS_SIZE, OPT_ANY), 1);
  }
  PRINT_CONTEXT job_;
};

TEST_F(PrintSettings, TheRecordLiesFieldByFieldLittleEndianUnderItsChecksum) {
  PRINT_SETTINGS s = print_settings_defaults(PRINT_SET_PRINT);
  s.scale = 2.5, s.view_number = -1, s.background_colour = 7;
  std::uint8_t bytes[PRINT_SETTINGS_SIZE];
  print_settings_encode(&s, bytes);
  double scale;
  // Offset 54 is not a multiple of 8, so the double is copied out rather than read through a cast
  // pointer.
  std::memcpy(&scale, bytes + 54, 8);
  EXPECT_EQ(scale, 2.5);
  EXPECT_EQ(bytes[44], 2);       // landscape
  EXPECT_EQ(bytes[46], 9);       // A4
  EXPECT_EQ(bytes[106], 0xFF);   // view -1
  EXPECT_EQ(bytes[130], 7);
  std::uint16_t x = 0;
  // The checksum is the XOR of the 65 little-endian words in bytes 0 to 129.
  for (int i = 0; i < 130; i += 2) x ^= static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
  EXPECT_EQ(bytes[131] | bytes[132] << 8, x);
  // Encoding also writes the checksum back into the struct, which is why it takes a pointer.
  EXPECT_EQ(s.checksum, x);
  // Read back and written again: the same bytes.
  PRINT_SETTINGS back;
  ASSERT_TRUE(print_settings_decode(bytes, PRINT_SETTINGS_SIZE, &back));
  std::uint8_t again[PRINT_SETTINGS_SIZE];
  print_settings_encode(&back, again);
  EXPECT_EQ(std::memcmp(bytes, again, PRINT_SETTINGS_SIZE), 0);
  // The background byte lies outside the checksum.
  bytes[130] = 99;
  EXPECT_TRUE(print_settings_decode(bytes, PRINT_SETTINGS_SIZE, &back));
  EXPECT_FALSE(print_settings_decode(bytes, PRINT_SETTINGS_SIZE - 1, &back));
}

TEST_F(PrintSettings, AValidRecordIsRepairedAndADamagedOneGivesTheSetsDefaults) {
  PRINT_SETTINGS s;
  // These values are out of range but stored under a correct checksum, so loading repairs them one
  // by one instead of dropping the record. Duplex 7 comes down to 3 and align_x -3 rises to 0,
  // while paper size 0 and scale 0 are replaced by 9 and 50.
  s.paper_size = 0, s.duplex = 7, s.background_colour = 250, s.view_number = 9, s.unit = 11, s.align_x = -3;
  s.pen_width_mm = 40, s.frame_gap_mm = 0, s.scale = 0, s.sheet_option = 2, s.reserved = 5;
  s.margins[2] = -4;
  store(PRINT_SET_PP, s, 0);
  PRINT_SETTINGS got;
  EXPECT_EQ(print_settings_load(PRINT_SET_PP, &got), 1);
  EXPECT_EQ(got.paper_size, 9);
  EXPECT_EQ(got.duplex, 3);
  EXPECT_EQ(got.background_colour, 245);
  EXPECT_EQ(got.view_number, 3);
  EXPECT_EQ(got.unit, 4);
  EXPECT_EQ(got.align_x, 0);
  EXPECT_EQ(got.pen_width_mm, 25.5);
  EXPECT_EQ(got.frame_gap_mm, 1);
  EXPECT_EQ(got.scale, 50);
  EXPECT_EQ(got.sheet_option, 0);  // only the view image sheets keep it
  EXPECT_EQ(got.reserved, 0);
  EXPECT_EQ(got.margins[2], 0);

  struct Case {
    PrintSet set;
    int damage;
  };
  for (const Case& c : {Case{PRINT_SET_DIRECT, 1}, Case{PRINT_SET_PRINT, 2}, Case{PRINT_SET_TVI, 3}}) {
    SCOPED_TRACE(print_set_key(c.set));
    PRINT_SETTINGS odd;
    // Both values differ from the defaults, so a field surviving from the damaged record would
    // show.
    odd.scale = 7, odd.black_white = 1;
    store(c.set, odd, c.damage);
    // The result is 1 even for a damaged record; 0 is returned once the store is empty, and the
    // defaults are filled in either way.
    EXPECT_EQ(print_settings_load(c.set, &got), 1);
    const PRINT_SETTINGS d = print_settings_defaults(c.set);
    EXPECT_EQ(got.scale, d.scale);
    EXPECT_EQ(got.black_white, 0);
  }
  opt_clear();
  EXPECT_EQ(print_settings_load(PRINT_SET_PRINT, &got), 0);
  EXPECT_EQ(got.margins[0], 5);
}

TEST_F(PrintSettings, EachSetHasItsOwnDefaults) {
  const PRINT_SETTINGS direct = print_settings_defaults(PRINT_SET_DIRECT), pp = print_settings_defaults(PRINT_SET_PP),
                       print = print_settings_defaults(PRINT_SET_PRINT), tvi = print_settings_defaults(PRINT_SET_TVI);
  EXPECT_EQ(direct.visible_only + direct.frame_print_area + direct.frame_drawing, 3);
  EXPECT_EQ(direct.scale, 50);
  EXPECT_EQ(pp.align_x + pp.align_y, 4);
  EXPECT_EQ(pp.visible_only, 0);
  EXPECT_EQ(print.scale, 1);
  EXPECT_EQ(print.margins[3], 5);
  EXPECT_EQ(print.frame_drawing, 1);
  EXPECT_EQ(tvi.all_views, 1);
  EXPECT_EQ(tvi.align_y, 2);
  EXPECT_EQ(pp.fit_to_page, 1);
  EXPECT_EQ(pp.white_as_grey, 1);
  EXPECT_EQ(pp.pen_width_mm, 0.2);
  EXPECT_EQ(pp.background_colour, 245);
}

TEST_F(PrintSettings, DirectPrintingChoosesItsViewWithinTheLayout) {
  views_state.view_layout_current = 0;  // one view
  view_set_current(0);
  PRINT_SETTINGS s = print_settings_defaults(PRINT_SET_DIRECT);
  // View 2 does not exist in a one-view layout, so loading falls back to view 0.
  s.view_number = 2;
  store(PRINT_SET_DIRECT, s, 0);
  print_settings_io_direct(0);
  EXPECT_EQ(job_.settings.view_number, 0);
  EXPECT_EQ(job_.view_to_print, 0);
  job_.settings.black_white = 1;
  // Argument 0 above loaded the stored set into the job; 1 writes the job's settings back.
  EXPECT_EQ(print_settings_io_direct(1), 1);
  PRINT_SETTINGS got;
  print_settings_load(PRINT_SET_DIRECT, &got);
  EXPECT_EQ(got.black_white, 1);
}

// A page of 210 x 297 mm at 254 dpi (a pixel is 0.1 mm) with 4.2 mm unprintable on the left and top.
plat::PrintMetrics a4_metrics() {
  plat::PrintMetrics m;
  m.dpi_x = m.dpi_y = 254;
  m.physical_width = 2100, m.physical_height = 2970;
  m.offset_x = m.offset_y = 42;
  // This leaves 2970 - 42 - 2850 = 78 pixels, or 7.8 mm, unprintable at the bottom.
  m.printable_width = 2000, m.printable_height = 2850;
  return m;
}

TEST_F(PrintSettings, MarginsStayOutOfTheUnprintableEdgeAndLeaveAFrame) {
  job_.settings.margins[0] = 0, job_.settings.margins[1] = 10;
  // Margins smaller than the unprintable edge are raised in the job's settings themselves, so 0
  // becomes 4.2 while 10 stays.
  print_apply_metrics(a4_metrics());
  const PRINT_GEOMETRY& g = job_.page;
  EXPECT_NEAR(job_.settings.margins[0], 4.2, 1e-9);
  EXPECT_EQ(job_.settings.margins[1], 10);
  EXPECT_NEAR(job_.settings.margins[2], 5.8, 1e-9);  // the unprintable right edge: 2100 - 42 - 2000 px
  // The right edge is inclusive: 42 + 2000 - 1.
  EXPECT_EQ(g.printable.right, 2041);
  EXPECT_EQ(g.frame.left, 42);
  EXPECT_EQ(g.frame.top, 100);
  // A left margin wider than the printable area leaves 5 mm.
  job_.settings.margins[0] = 500;
  print_apply_metrics(a4_metrics());
  EXPECT_NEAR(g.frame_mm.right - g.frame_mm.left, 5, 0.2);
  EXPECT_GE(g.frame_mm.right - g.frame_mm.left, 4.9);
}

TEST_F(PrintSettings, MillimetreAndPixelRectanglesRoundTripAt600Dpi) {
  plat::PrintMetrics m = a4_metrics();
  m.dpi_x = m.dpi_y = 600;
  job_.page.metrics = m;
  const PRINT_MRECT mm{10, 20.5, 200.25, 287};
  PRINT_IRECT px;
  print_mm_rect_to_device(&px, mm, nullptr);
  // 10 mm is 10 * 600 / 25.4 = 236.2 pixels, rounded to 236, so the way back may be off by up to
  // one pixel's width.
  EXPECT_EQ(px.left, 236);
  EXPECT_EQ(px.right, 4730);
  PRINT_MRECT back;
  print_device_rect_to_mm(&back, px, nullptr);
  for (auto [a, b] : {std::pair{mm.left, back.left}, {mm.top, back.top}, {mm.right, back.right}, {mm.bottom, back.bottom}})
    EXPECT_NEAR(a, b, 25.4 / 600);
  // The clip moves only the edges beyond it: left rises from 236 to 300 and bottom drops to 1000.
  const PRINT_IRECT clip{300, 0, 1000, 1000};
  print_mm_rect_to_device(&px, mm, &clip);
  EXPECT_EQ(px.left, 300);
  EXPECT_EQ(px.bottom, 1000);
}

TEST_F(PrintSettings, NumberFieldsShowLengthsInTheirUnit) {
  struct Case {
    double value;
    int kind, decimals;
    const char* text;
  };
  // With decimals 0 each kind uses its own number of places; kind 7 shows 1.5 as 1.500, but
  // 1.23456 as 1.23 when 2 is asked for. Kind 0 divides by 25.4, so 0.2 gives 0.00787, shown as
  // 0.008.
  for (const Case& c : {Case{0.2, 0, 0, "0.008"}, Case{0.2, 2, 0, "0.20"}, Case{25.4, 3, 0, "72.00"},
                        Case{25.4, 4, 0, "1440"}, Case{15, 1, 0, "1.500"}, Case{1.23456, 7, 2, "1.23"},
                        Case{1.5, 7, 0, "1.500"}}) {
    EXPECT_EQ(print_number_text(c.value, c.kind, c.decimals), c.text) << c.value << " kind " << c.kind;
  }
  double v = 0;
  ASSERT_TRUE(print_number_parse(" 0.008 ", 0, &v));
  // The shown text was already rounded, so 0.008 * 25.4 gives 0.2032 and not the original 0.2.
  EXPECT_NEAR(v, 0.2032, 1e-12);
  ASSERT_TRUE(print_number_parse("3", 6, &v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(print_number_parse("3 mm", 2, &v));
  // A refused text sets the value to 0 rather than leaving the earlier 3.
  EXPECT_EQ(v, 0);
}

}  // namespace print_settings_cases
