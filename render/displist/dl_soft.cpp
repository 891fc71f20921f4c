#include "render/displist/dl_soft.h"

#include "geom/kernel/vp2.h"
#include "render/displist/dl_walk.h"
#include "render/gl/gl_backend.h"
#include "render/palette/palette.h"
#include "render/raster/raster.h"
#include "render/views/view_rec.h"

namespace {

// The map the replay writes through its plot (one picture at a time).
struct Target {
  std::uint8_t* bytes = nullptr;
  int width = 0, height = 0;
} g_target;

int plot_target(int x, int y, int colour) {
  if (x >= 0 && y >= 0 && x < g_target.width && y < g_target.height && colour != RASTER_NONE)
    g_target.bytes[static_cast<std::size_t>(y) * g_target.width + x] = static_cast<std::uint8_t>(colour);
  return 1;
}

// The colour a record draws in: codes above the palette's 240 fall back to
// the view's marker colour, as the OpenGL pass draws them.
int drawn_colour(int colour, int marker) { return colour < 240 ? colour : marker; }

class Replay {
 public:
  Replay(const VP2_MAP& map, int marker) : map_(map), marker_(marker) {
    clip_ = {0, 0, static_cast<std::int16_t>(g_target.width - 1), static_cast<std::int16_t>(g_target.height - 1)};
  }
  bool record(DlCode code, const std::uint8_t* payload) {
    switch (code) {
      case DL_OBJECT:
      case DL_COMPONENT: {
        const DlObject o = dl_decode_object(payload);
        hidden_ = (o.flags & 0x104) != 0;
        if (code == DL_OBJECT) object_colour_ = o.colour;
        colour_ = drawn_colour(code == DL_COMPONENT && object_colour_ != 243 ? object_colour_ : o.colour, marker_);
        break;
      }
      case DL_SEGMENT: {
        float s[4];
        dl_decode_segment(payload, s);
        if (!hidden_) line(s);
        break;
      }
      case DL_SEGGROUP: {
        const DlSegGroup g = dl_decode_seggroup(payload);
        for (int i = 0; i < g.count; ++i) {
          std::uint8_t item[DL_SEGITEM_SIZE];
          bstream_read(DL_SEGITEM_SIZE, item);
          if (!hidden_) line(dl_decode_segitem(item).p);
        }
        break;
      }
      case DL_POINT: {
        const DlPoint p = dl_decode_point(payload);
        if (hidden_) break;
        const int x = vp2_world_x_to_device(&map_, p.x), y = vp2_world_y_to_device(&map_, p.y);
        raster_line(x - 2, y, x + 2, y, &clip_, colour_, plot_target);
        raster_line(x, y - 2, x, y + 2, &clip_, colour_, plot_target);
        break;
      }
      default: break;
    }
    return true;
  }

 private:
  void line(const float s[4]) {
    raster_line(vp2_world_x_to_device(&map_, s[0]), vp2_world_y_to_device(&map_, s[1]),
                vp2_world_x_to_device(&map_, s[2]), vp2_world_y_to_device(&map_, s[3]), &clip_, colour_, plot_target);
  }

  VP2_MAP map_;
  int marker_;
  RECT16 clip_{};
  bool hidden_ = false;
  int object_colour_ = 0;
  int colour_ = 0;
};

}  // namespace

int view_picture_soft_draw(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                           int* out_height) {
  if (view < 0 || view >= VIEW_COUNT || width <= 0 || height <= 0) return 0;
  int w = width, h = height;
  image_fit_size(width, height, 2048, 2048, &w, &h);
  // The current view draws on 245 and in it, the others on 246.
  const int background = view == view_current_index ? 245 : 246;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                  static_cast<std::uint8_t>(background));
  VP2_MAP map = view_array[view].proj.window;
  vp2_set_device_rect(&map, 0, 0, static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1));
  g_target = {bytes.data(), w, h};
  Replay replay(map, background == 245 ? 246 : 245);
  dl_walk(view_array[view].display_list.chunks.first,
          [&replay](DlCode code, const std::uint8_t* payload) { return replay.record(code, payload); });
  g_target = {};
  rgb.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) rgb[i] = pal_rgb_of_index(bytes[i]);
  *out_width = w;
  *out_height = h;
  return 1;
}
