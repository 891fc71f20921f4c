/*
 * Captures drawn objects into the display list of a private view record and writes that picture to
 * a file. A capture borrows the global drawing state: the image's view stands in for view 0, or
 * the fifth display list is redirected to the image, while the other views are switched off;
 * everything is put back afterwards. Output then picks the metafile, raster or 2D exporter by
 * format code. Images can be gathered in an owning list that shares one camera, or made, written
 * and dropped in one call by view_image_export_objects.
 */
#include "render/views/view_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/app/seams.h"
#include "core/text/ftype.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/viewdef.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"
#include "render/displist/displist.h"
#include "render/draw/draw.h"
#include "render/draw/hidden_view.h"
#include "render/pictures/mfout.h"
#include "render/pictures/view_export.h"

VIEW_IMAGE_SEAMS view_image_seams;

namespace {

// The image's view counts as a drawn member, so it can take the drawing while it stands in slot 0.
constexpr std::uint8_t kImageFlags = VIEW_DRAWN | VIEW_MEMBER;
constexpr int kMetafileKind = 6;

// The export command's kinds, in the order of its list.
constexpr VIEW_IMAGE_KIND kKinds[] = {
    {2, 46, ".frg"}, {3, 42, ".dxf"}, {0, 40, ".plt"}, {1, 39, ".pic"},  {6, 38, ".wmf"},
    {7, 27, ".bmp"}, {305, 31, ".jpg"}, {306, 30, ".gif"}, {307, 33, ".tga"}, {308, 1, ".j7"},
};

// Decides both which exporter view_image_output uses and whether an object export is sized in
// screen pixels.
bool raster_kind(int kind) {
  return kind == PICTURE_FORMAT_BMP || kind == PICTURE_FORMAT_JPEG || kind == PICTURE_FORMAT_GIF ||
         kind == PICTURE_FORMAT_TGA;
}

// An inverted box, lower limits above the upper ones; view_image_is_empty recognises it by
// box_2d[0].
void empty_extents(VIEW_REC* v) {
  v->box_2d[0] = v->box_2d[1] = VIEW_BOX2D_EMPTY;
  v->box_2d[2] = v->box_2d[3] = -VIEW_BOX2D_EMPTY;
}

// A top view on a device rectangle of 0..100.
void top_view(VIEW_PROJ* proj) {
  *proj = VIEW_PROJ{};
  vp2_init(&proj->window);
  view_init_plan(proj, 0, 0, 100, 100);
}

// Falls back to the top view when the direction is zero or a set-up step fails. The direction is
// used as an eye point looking at the origin.
void aim(VIEW_PROJ* proj, double x, double y, double z, double twist) {
  top_view(proj);
  if (x == 0 && y == 0 && z == 0) return;
  // fmod keeps the sign, so a negative remainder is lifted into 0..2 pi: -pi/2 becomes 3 pi/2.
  twist = std::fmod(twist, 2 * GEO_PI);
  if (twist < 0) twist += 2 * GEO_PI;
  VIEW_DEF def{};
  const D_POINT eye{x, y, z}, target{0, 0, 0};
  if (!viewdef_init(&def, &eye, &target, 1)) return;
  viewdef_set_twist(&def, twist);
  // Works on a copy so that a failing view_setup leaves the top view in *proj intact.
  VIEW_PROJ aimed = *proj;
  if (view_setup(&aimed, &def, nullptr, nullptr)) {
    aimed.window = proj->window;  // the device rectangle stays 0..100
    *proj = aimed;
  }
}

// Arguments for draw_list, carried through the untyped context pointer of view_image_capture_with.
struct ListDraw {
  ENT_LIST* list;
  ENT_HEADER* first;
  int flag;
  int kind;
};

int draw_list(void* context) {
  auto* d = static_cast<ListDraw*>(context);
  ENT_HEADER* first = d->first ? d->first : d->list ? d->list->first : nullptr;
  // Nothing to draw counts as success; callers find out through view_image_is_empty.
  if (!first) return 1;
  if (d->kind == VIEW_IMAGE_HIDDEN)
    return view_draw_hidden_lines(d->list, 0, first, view_hidden_line_mode(), &views_state.view_array[0]);
  const int r = obj_list_redraw(d->list, 0, first, d->flag);
  // Both 1 and 3 count as drawn; other results fail the capture.
  return r == 1 || r == 3 ? 1 : 0;
}

struct ObjectsDraw {
  void* const* objects;
  int count;
  int flag;
};

// Draws the objects one by one without a list and stops at the first that fails.
int draw_objects(void* context) {
  auto* d = static_cast<ObjectsDraw*>(context);
  for (int i = 0; i < d->count; ++i) {
    const int r = obj_list_redraw(nullptr, 0, static_cast<ENT_HEADER*>(d->objects[i]), d->flag);
    if (r != 1 && r != 3) return 0;
  }
  return 1;
}

}  // namespace

void view_image_create(CViewImage* image) {
  image->title.clear();
  image->text.clear();
  // The stream must be initialised before view_image_reset, which begins by freeing it.
  bstream_init(&image->view.display_list);
  view_image_reset(image);
}

// Frees the display list before the record is overwritten, as its stream would otherwise be lost.
// Title, text and any captured picture go too, so set those after choosing the camera.
void view_image_reset(CViewImage* image) {
  bstream_free(&image->view.display_list);
  image->view = VIEW_REC{};
  bstream_init(&image->view.display_list);
  empty_extents(&image->view);
  image->view.flags = kImageFlags;
  image->display_only = image->preview_kind = 0;
  image->value_a = image->value_b = 1;
  image->title.clear();
  image->text.clear();
  top_view(&image->view.proj);
  image->view.saved_window = image->view.proj.window;
}

void view_image_set_camera(CViewImage* image, double x, double y, double z, double twist) {
  view_image_reset(image);
  aim(&image->view.proj, x, y, z, twist);
  image->view.saved_window = image->view.proj.window;
}

// Takes only the projection, not the view's lists or flags; a null view leaves the top view.
void view_image_copy_view(CViewImage* image, const VIEW_REC* view) {
  view_image_reset(image);
  if (view) image->view.proj = view->proj;
  image->view.saved_window = image->view.proj.window;
}

// Runs draw with the display list state redirected into the image and returns its result. The
// image's old list and extents are discarded first, so a failed capture does not bring back the
// earlier picture. The context needs to live only until this returns.
int view_image_capture_with(CViewImage* image, int kind, int (*draw)(void* context), void* context) {
  DISPLIST_STATE& d = displist_state;
  const int was_capturing = d.capture_active;
  d.capture_active = 1;
  VIEW_REC saved_view0 = views_state.view_array[0];
  const BSTREAM saved_list5 = d.displist5;
  BSTREAM* const saved_target = d.displist5_target;
  const int saved_mode = d.displist5_mode;
  displist_reset(&image->view.display_list);
  empty_extents(&image->view);

  std::uint8_t kept_flags[VIEW_COUNT] = {};
  bool flags_kept[VIEW_COUNT] = {};
  // Clears the drawn and open flags of the member views so the capture does not go to them. Slot 0
  // is skipped unless the kind is display, because it is about to be replaced by the image's view.
  for (int v = kind == VIEW_IMAGE_DISPLAY ? 0 : 1; v < VIEW_COUNT; ++v) {
    VIEW_REC& view = views_state.view_array[v];
    if (!(view.flags & VIEW_MEMBER)) continue;
    kept_flags[v] = view.flags, flags_kept[v] = true;
    view.flags = static_cast<std::uint8_t>(view.flags & ~(VIEW_DRAWN | VIEW_OPEN));
  }
  if (kind == VIEW_IMAGE_DISPLAY) {
    d.displist5_mode = 2;
    // Display captures write straight into the image's list, without using slot 0.
    d.displist5_target = &image->view.display_list;
  } else {
    views_state.view_array[0] = image->view;
    // A fresh temporary stream keeps the caller's fifth list, saved above, from being written to.
    d.displist5 = BSTREAM{};
    bstream_init(&d.displist5);
    d.displist5_target = &d.displist5;
    d.displist5_mode = 0;
  }

  // A null draw gives 0, but the state is still restored below.
  const int result = draw ? draw(context) : 0;

  if (kind != VIEW_IMAGE_DISPLAY) {
    // The captured list and extents were gathered in slot 0, so they must be taken out before
    // saved_view0 overwrites it. Likewise the temporary stream is freed before the caller's one
    // returns to displist5.
    image->view = views_state.view_array[0];
    bstream_free(&d.displist5);
  }
  views_state.view_array[0] = saved_view0;
  d.displist5 = saved_list5;
  d.displist5_target = saved_target;
  d.displist5_mode = saved_mode;
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (flags_kept[v]) views_state.view_array[v].flags = kept_flags[v];
  // The earlier value is restored rather than 0, so a capture started inside another leaves the
  // outer one active.
  d.capture_active = was_capturing;
  image->display_only = kind == VIEW_IMAGE_DISPLAY ? 1 : 0;
  image->preview_kind = kind == VIEW_IMAGE_HIDDEN ? 1 : 0;
  return result;
}

// A given object is the starting point of the drawing; without one it starts at the first of the
// list.
int view_image_capture(CViewImage* image, ENT_LIST* objects, int flag, ENT_HEADER* object, int kind) {
  ListDraw d{objects, object, flag, kind};
  return view_image_capture_with(image, kind, &draw_list, &d);
}

// For an empty image these are the inverted limits, so test view_image_is_empty before computing a
// size from them.
void view_get_float_extents(const CViewImage* image, float min_out[2], float max_out[2]) {
  min_out[0] = image->view.box_2d[0], min_out[1] = image->view.box_2d[1];
  max_out[0] = image->view.box_2d[2], max_out[1] = image->view.box_2d[3];
}

int view_image_is_empty(const CViewImage* image) { return image->view.box_2d[0] == VIEW_BOX2D_EMPTY ? 1 : 0; }

void view_image_set_title(CViewImage* image, const char* text) { image->title = text ? text : ""; }
void view_image_set_text(CViewImage* image, const char* text) { image->text = text ? text : ""; }

// Leaves a valid empty stream but not the flags, extents or top view; view_image_reset is needed
// before the image is captured into again.
void view_image_clear(CViewImage* image) {
  bstream_free(&image->view.display_list);
  image->view = VIEW_REC{};
  bstream_init(&image->view.display_list);
}

// Swapping with empty strings gives up their storage. The object itself is not deleted; that is
// left to its owner.
void view_image_destroy(CViewImage* image) {
  view_image_clear(image);
  std::string().swap(image->title);
  std::string().swap(image->text);
}

// Writes the picture and returns 1 or 0. min and max replace the captured extents independently of
// each other; a missing origin is 0, 0 and a missing size 100 by 100. Display-only images are
// refused.
int view_image_output(CViewImage* image, int kind, const char* file_name, const float* min, const float* max,
                      const int origin[2], const int size[2], int flag_b, int flag_c) {
  if (!image || !file_name || image->display_only) return 0;
  float lo[2], hi[2];
  view_get_float_extents(image, lo, hi);
  if (min) lo[0] = min[0], lo[1] = min[1];
  if (max) hi[0] = max[0], hi[1] = max[1];
  const int o[2] = {origin ? origin[0] : 0, origin ? origin[1] : 0};
  const int s[2] = {size ? size[0] : 100, size ? size[1] : 100};
  plat::UiBackend& ui = plat::ui();
  plat::CursorHandle old = ui.set_cursor(ui.wait_cursor());
  int written = 0;
  if (kind == kMetafileKind) {
    const double wmin[2] = {lo[0], lo[1]}, wmax[2] = {hi[0], hi[1]};
    // The metafile exporter takes two corners, not a size: origin 10, 20 with size 100, 50 gives
    // 110, 70.
    const int corner[2] = {o[0] + s[0], o[1] + s[1]};
    written = mfout_export_view(file_name, &image->view, wmin, wmax, o, corner, flag_b, flag_c,
                                mfout_state.placeable ? 1 : 0, mfout_state.frame ? 1 : 0);
  } else if (raster_kind(kind)) {
    // The window is set on a copy so the image keeps its own projection for later output. The
    // origin has no part in raster output.
    VIEW_REC copy = image->view;
    vp2_set_world_window(&copy.proj.window, lo[0], lo[1], hi[0], hi[1]);
    written = view_picture_export(kind, PICTURE_KIND_COLOUR, &copy, -1, s[0], s[1], 15, 0, 90, 0, 0, 0, file_name);
  } else if (view_image_seams.export_2d) {
    written = view_image_seams.export_2d(kind, file_name, &image->view, lo, hi, o, s, flag_b, flag_c);
  }
  ui.set_cursor(old);
  return written ? 1 : 0;
}

// Drops the pointers without deleting the images, so a list in use goes through
// view_image_list_free first.
void view_image_list_init(CViewImageList* list) {
  list->images.clear();
  top_view(&list->template_view);
}

CViewImageList* view_image_list_create(CViewImageList* list, double x, double y, double z, double twist) {
  view_image_list_init(list);
  aim(&list->template_view, x, y, z, twist);
  return list;
}

// The list owns the returned image. Null means that the drawing failed, or that it produced
// nothing and keep_empty is 0; the list is then unchanged.
CViewImage* view_image_list_add(CViewImageList* list, ENT_LIST* objects, int flag, ENT_HEADER* object,
                                int keep_empty, std::int32_t value_a, const char* title, std::int32_t value_b,
                                const char* text, int kind) {
  auto* image = new CViewImage;
  view_image_create(image);
  // Follows view_image_create, whose reset would put the top view back.
  image->view.proj = list->template_view;
  image->view.saved_window = image->view.proj.window;
  if (!view_image_capture(image, objects, flag, object, kind) || (!keep_empty && view_image_is_empty(image))) {
    view_image_destroy(image);
    delete image;
    return nullptr;
  }
  image->value_a = value_a;
  if (title) image->title = title;
  image->value_b = value_b;
  if (text) image->text = text;
  list->images.push_back(image);
  return image;
}

// Orders by title, byte by byte, so "B" (66) comes before "a" (97). Images with equal titles may
// change their relative order.
void view_image_list_sort(CViewImageList* list) {
  std::sort(list->images.begin(), list->images.end(), [](const CViewImage* a, const CViewImage* b) {
    return std::lexicographical_compare(a->title.begin(), a->title.end(), b->title.begin(), b->title.end(),
                                        [](char x, char y) {
                                          // Where char is signed, byte 0xE9 would compare as -23
                                          // and sort before the letters; as unsigned it is 233 and
                                          // sorts after them.
                                          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
  });
}

// Deletes the images but keeps the template view, so more can be added with the same camera.
void view_image_list_free(CViewImageList* list) {
  for (CViewImage* image : list->images) {
    view_image_destroy(image);
    delete image;
  }
  list->images.clear();
  list->images.shrink_to_fit();
}

int view_image_kind_count() { return static_cast<int>(std::size(kKinds)); }

// The index is a position in kKinds, not a format code: index 5 gives code 7, ".bmp".
const VIEW_IMAGE_KIND* view_image_kind_at(int index) {
  return index >= 0 && index < view_image_kind_count() ? &kKinds[index] : nullptr;
}

// kind is an index into kKinds, or negative to save the image through the save_own seam. An
// unknown index, an empty picture or a failed drawing gives 0, and the image is destroyed on each
// of these paths.
int view_image_export_objects(void* const* objects, int count, const double direction[3], double angle, int flag,
                              const char* path, int kind, int flag_x, int flag_y) {
  if (!path) return 0;
  auto* image = new CViewImage;
  view_image_create(image);
  view_image_set_camera(image, direction[0], direction[1], direction[2], angle);
  ObjectsDraw d{objects, count, flag};
  int written = 0;
  if (view_image_capture_with(image, VIEW_IMAGE_PLAIN, &draw_objects, &d)) {
    if (kind < 0) {
      view_image_set_title(image, std::string(plat::path_file_name(path)).c_str());
      written = view_image_seams.save_own ? view_image_seams.save_own(image, path) : 0;
    } else if (const VIEW_IMAGE_KIND* k = view_image_kind_at(kind); k && !view_image_is_empty(image)) {
      float lo[2], hi[2];
      view_get_float_extents(image, lo, hi);
      // Adds half a percent of the extent on each side: 0 to 200 becomes -1 to 201. Both margins
      // are computed before the limits move.
      const float wx = (hi[0] - lo[0]) * 0.005f, wy = (hi[1] - lo[1]) * 0.005f;
      lo[0] -= wx, hi[0] += wx, lo[1] -= wy, hi[1] += wy;
      // The size used for non-raster kinds when no page_size seam is set.
      int size[2] = {2970, 2100};
      if (raster_kind(k->code)) {
        const plat::DisplayCaps caps = plat::ui().display_caps();
        size[0] = caps.width, size[1] = caps.height;
      } else if (view_image_seams.page_size) {
        view_image_seams.page_size(k->code, &size[0], &size[1]);
      }
      const int origin[2] = {0, 0};
      written = view_image_output(image, k->code, path, lo, hi, origin, size, flag_x, flag_y);
    }
  }
  view_image_destroy(image);
  delete image;
  return written;
}

// Hands the export and the kind table to the array built-ins; the extension callback answers null
// for an index outside the table.
void view_image_install() {
  array_builtin_seams.view_image_export = &view_image_export_objects;
  array_builtin_seams.picture_kind_count = &view_image_kind_count;
  array_builtin_seams.picture_kind_extension = [](int kind) -> const char* {
    const VIEW_IMAGE_KIND* k = view_image_kind_at(kind);
    return k ? k->extension : nullptr;
  };
}
