// The panel layout: panels_rebuild of 30 toolbars docked in the four bands of
// a 1600 x 1000 client area (the rows wrapped at each band's length, every
// toolbar window moved into its container), against Qt's own QBoxLayout
// placing the same rows: per band a box of rows, each row a box of
// fixed-length items as thick as the row, given the band's rectangle. Both
// sides' rectangles are checked equal before timing.
#include <QApplication>
#include <QBoxLayout>
#include <QSpacerItem>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_hooks.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/reg_gate.h"
#include "frame/registration/ui_register.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_state.h"
#include "platform/ui/window.h"

namespace {

// Lays out the same docked toolbars with panels_rebuild_all and with Qt's box layouts, and times
// both. Frame registers the toolbars and repeats the layout until the band thicknesses hold still;
// Boxes then copies the resulting rows into nested layouts. Both work from panel_store->docks, so
// frame has to run before boxes. The first call of boxes also compares the rectangles, which is
// why both benchmarks call it before their loops. The QApplication is made during static
// initialisation, before any benchmark runs.
constexpr int kPanels = 30;
constexpr int kWidth = 1600, kHeight = 1000;
// The band of each toolbar and its number of buttons.
constexpr int kBands[kPanels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                 3, 3, 3, 3, 3, 3};
// Gives 3 to 13 buttons: toolbar 0 has 3, toolbar 1 has 10, toolbar 3 has 3 + 21 % 11 = 13. As 7
// and 11 share no factor, any eleven toolbars in a row have different counts, which varies the
// lengths to be wrapped.
int buttons_of(int n) { return 3 + (n * 7) % 11; }

struct Frame {
  std::int32_t kind = 0;
  std::vector<std::int32_t> panels;

  Frame() {
    text_init_tables();
    panel_store_init();
    panel_hooks_install();
    // Registration stays open only while the window kind and the dock entries are added, and is
    // closed again before the first layout.
    ui_registration_open = 1;
    kind = ui_register_window_kind({"Scene", 0, nullptr, 0, false, true, nullptr}, 6002);
    frame_state.kind_active = kind;
    frame_state.client_area = {0, 0, kWidth, kHeight};
    for (int n = 0; n < kPanels; ++n) {
      const std::string name = "Bar" + std::to_string(n);
      const std::int32_t root = panel_item_add_root(name.c_str(), name.c_str(), 0);
      // The buttons are added before panel_add_for_item makes the panel from the root item.
      for (int b = 0; b < buttons_of(n); ++b) {
        std::int32_t index = 0;
        PANEL_ITEM* item = panel_item_add_child(root, &index);
        item->flags = PI_COMMAND;
        item->command = 100 + b;
      }
      const std::int32_t p = panel_add_for_item(root);
      ui_register_dock_entry(kind, p, kBands[n]);
      panels.push_back(p);
    }
    ui_registration_open = 0;
    // The bands laid out as the frame would, until their thicknesses settle.
    for (int pass = 0; pass < 8; ++pass) {
      const DOCK_ROW* d = panel_store->docks;
      // The thicknesses are copied because the rebuild below changes them in place. They feed back
      // on themselves: a thicker top band shortens the side bands, which may wrap their rows
      // differently and change thickness in turn.
      const int before[4] = {d[0].thickness, d[1].thickness, d[2].thickness, d[3].thickness};
      panels_rebuild_all();
      lay_out_bands();
      // The first pass can't end the loop, since it rebuilds before lay_out_bands has given the
      // bands their lengths. Eight passes are the limit.
      if (before[0] == d[0].thickness && before[1] == d[1].thickness && before[2] == d[2].thickness &&
          before[3] == d[3].thickness && pass > 0)
        break;
    }
  }
  static void lay_out_bands() {
    DOCK_ROW* d = panel_store->docks;
    // The top band takes the full width, the right one everything below it, the bottom one stops
    // at the right band, and the left one fills what remains. With thicknesses of 60, 30, 40 and
    // 50 for top, bottom, left and right, the bottom band is {0, 970, 1550, 1000} and the left one
    // {0, 60, 40, 970}.
    const int top = d[0].thickness, bottom = d[1].thickness, left = d[2].thickness, right = d[3].thickness;
    d[0].rect = {0, 0, kWidth, top};
    d[3].rect = {kWidth - right, top, kWidth, kHeight};
    d[1].rect = {0, kHeight - bottom, kWidth - right, kHeight};
    d[2].rect = {0, top, left, kHeight - bottom};
    for (int b = 0; b < 4; ++b) {
      d[b].origin_x = d[b].rect.left, d[b].origin_y = d[b].rect.top;
      // This field receives the band's length, not its thickness: the width for bands 0 and 1, the
      // height for 2 and 3.
      d[b].thickness_arg = static_cast<std::int16_t>(b <= 1 ? d[b].rect.right - d[b].rect.left
                                                            : d[b].rect.bottom - d[b].rect.top);
    }
  }
};

Frame& frame() {
  static Frame f;
  return f;
}

// The same rows in nested boxes of fixed-length spacers.
struct Boxes {
  std::vector<std::unique_ptr<QBoxLayout>> bands;
  // Borrowed pointers: the spacers belong to the layouts in bands and are valid only as long as
  // those are.
  std::vector<std::vector<QSpacerItem*>> items;  // per band, in row-entry order

  Boxes() {
    for (int band = 0; band < 4; ++band) {
      const DOCK_ROW& row = panel_store->docks[band];
      const bool horizontal = band <= 1;
      // Rows stack away from the band's outer edge.
      const QBoxLayout::Direction across = band == 0 ? QBoxLayout::TopToBottom
                                           : band == 1 ? QBoxLayout::BottomToTop
                                           : band == 2 ? QBoxLayout::LeftToRight
                                                       : QBoxLayout::RightToLeft;
      auto outer = std::make_unique<QBoxLayout>(across);
      outer->setSpacing(0);
      outer->setContentsMargins(0, 0, 0, 0);
      items.emplace_back();
      QBoxLayout* line = nullptr;
      for (int n = 0; n < row.count; ++n) {
        const DOCK_ROW_ENTRY& e = row.entries[n];
        // Row index 0 marks the first entry of a new row, so each band's first entry must have it,
        // or line would still be null below.
        if (e.row_index == 0) {
          line = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
          line->setSpacing(0);
          outer->addLayout(line);
        }
        // Fixed along the row keeps the toolbar's length; Expanding across it stretches a thin
        // toolbar to the thickness of its row.
        auto* item = horizontal
                         ? new QSpacerItem(e.length, e.thickness, QSizePolicy::Fixed, QSizePolicy::Expanding)
                         : new QSpacerItem(e.thickness, e.length, QSizePolicy::Expanding, QSizePolicy::Fixed);
        line->addItem(item);
        items.back().push_back(item);
        // The stretch closes each row and takes up the spare length, so the items stay packed at
        // the start with no gaps.
        if (n + 1 == row.count || row.entries[n + 1].row_index == 0) line->addStretch(1);
      }
      bands.push_back(std::move(outer));
    }
  }
  void place() {
    for (int band = 0; band < 4; ++band) {
      const plat::UiRect& r = panel_store->docks[band].rect;
      // QBoxLayout skips setGeometry when it is clean and the rectangle is unchanged. Without this
      // call, every pass after the first would time almost nothing.
      bands[std::size_t(band)]->invalidate();
      // right and bottom are exclusive edges, so plain differences give the width and height that
      // QRect takes.
      bands[std::size_t(band)]->setGeometry(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
  }
};

Boxes& boxes() {
  static Boxes b;
  static const bool checked = [] {
    b.place();
    for (int band = 0; band < 4; ++band) {
      const DOCK_ROW& row = panel_store->docks[band];
      bench_require(row.count == static_cast<int>(b.items[std::size_t(band)].size()), "the entries of a band");
      for (int n = 0; n < row.count; ++n) {
        const DOCK_ROW_ENTRY& e = row.entries[n];
        // Entry rectangles are relative to their band, while Qt's are in client coordinates, so
        // the band's origin is added first.
        const QRect ours(row.origin_x + e.left, row.origin_y + e.top, e.right - e.left, e.bottom - e.top);
        const QRect theirs = b.items[std::size_t(band)][std::size_t(n)]->geometry();
        auto text = [](const QRect& r) {
          return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                 std::to_string(r.height());
        };
        bench_require(ours == theirs, "band " + std::to_string(band) + " entry " + std::to_string(n) + ": " +
                                          text(ours) + " against " + text(theirs));
        // The toolbar's container stands where its entry says.
        const DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(e.dock);
        const plat::UiRect placed = plat::wnd_rect(panel_rec<PANEL>(dock->panel)->window2);
        // Here the entry is compared without the origin, as the window's rectangle is in the
        // band's own coordinates.
        bench_require(placed.left == e.left && placed.bottom == e.bottom, "the window of entry " + std::to_string(n));
      }
    }
    return true;
  }();
  (void)checked;
  return b;
}

void BM_panels_rebuild(benchmark::State& state) {
  frame();
  boxes();
  // The bands keep the rectangles settled in Frame, so each pass repeats the same layout.
  for (auto _ : state) benchmark::DoNotOptimize(panels_rebuild_all());
}

void BM_qboxlayout_place(benchmark::State& state) {
  frame();
  Boxes& b = boxes();
  for (auto _ : state) {
    b.place();
    benchmark::DoNotOptimize(b.items[0][0]->geometry());
  }
}

BENCHMARK(BM_panels_rebuild);
BENCHMARK(BM_qboxlayout_place);

const bool ratio = bench_ratio({"panels_rebuild vs QBoxLayout", "BM_panels_rebuild", "BM_qboxlayout_place", {}, 2.0});

// A QApplication for the layouts, on the offscreen platform unless one is set.
const bool app = [] {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "panel_bench";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return true;
}();

}  // namespace
