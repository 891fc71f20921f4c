/*
 * Runs the picture command as one pass: the answers are asked for in a fixed order, the view is
 * checked and if asked turned to a standard view, the display lists are rebuilt, and the chosen
 * renderer fills a pixel buffer that is written as a PNG. A prompt that ends with an unexpected
 * result passes that result back as the command's own. Later failures return 0, and 3 means the
 * file was written.
 */
#include "commands/views/view_picture.h"

#include <cerrno>
#include <string>

#include "commands/views/view_nav.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/scanner.h"
#include "platform/files/winerr.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "render/draw/draw.h"
#include "render/views/view_gl.h"

VIEW_PICTURE_SEAMS view_picture_seams{};

namespace {

constexpr int kSoftNotBuilt = 5367;
constexpr int kPictureArgPrompt = 16151;

// Returns the prompt's result, not the number; *out is written only when that result is
// REQ_INTEGER, so callers must test it before using the value.
int ask_number(int* out) {
  const int r = req_ask(nullptr, nullptr, txt_load(kPictureArgPrompt), REQ_F_NUMBER);
  if (r != REQ_INTEGER) return r;
  *out = req_answer_short();
  return REQ_INTEGER;
}

// The picture through the platform's one writer: its rules for links,
// devices and FIFOs are writestr's.
bool write_picture(const std::string& path, const std::vector<std::uint32_t>& rgb, int width, int height) {
  plat::RasterSurface surface(width, height);
  surface.draw_image(rgb.data(), width, height, {0, 0, width, height}, -1);
  return plat::write_png(path, surface);
}

}  // namespace

int cmd_view_picture() {
  int number = 0;
  int r = ask_number(&number);
  if (r != REQ_INTEGER) return r;
  static const std::int32_t keywords[] = {NAV_FRONT, NAV_LEFT, NAV_TOP, NAV_BACK, NAV_RIGHT, NAV_BOTTOM,
                                          NAV_DIMETRIC_X, NAV_DIMETRIC_Y, NAV_ISOMETRIC, NAV_USER,
                                          KW_RENDER_OPENGL, KW_RENDER_SOFT, IDLIST_END};
  r = req_ask(keywords, keywords, txt_load(kPictureArgPrompt), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  // One answer serves two questions. For `2 Top soft` the chosen id is NAV_TOP, which is no
  // renderer, so it becomes the standard view and a second prompt takes `soft`; for `1 opengl`
  // standard stays 0.
  int standard = 0, renderer = inp_answer.chosen_id;
  if (renderer != KW_RENDER_OPENGL && renderer != KW_RENDER_SOFT) {
    standard = renderer;
    static const std::int32_t renderers[] = {KW_RENDER_OPENGL, KW_RENDER_SOFT, IDLIST_END};
    r = req_ask(renderers, renderers, txt_load(kPictureArgPrompt), REQ_F_KEYWORD);
    if (r != REQ_KEYWORD) return r;
    renderer = inp_answer.chosen_id;
  }
  // An optional `hidden` before the size: the picture of the view drawn with hidden lines removed.
  static const std::int32_t hidden_word[] = {KW_PICTURE_HIDDEN, IDLIST_END};
  bool hidden = false;
  int width = 0, height = 0;
  // Either a word or a number is accepted here: `hidden 320 240` asks again for the width, while
  // `320 240` has already given it.
  r = req_ask(hidden_word, hidden_word, txt_load(kPictureArgPrompt), REQ_F_NUMBER | REQ_F_KEYWORD);
  if (r == REQ_KEYWORD) {
    hidden = true;
    r = ask_number(&width);
  } else if (r == REQ_INTEGER) {
    width = req_answer_short();
  }
  if (r != REQ_INTEGER || (r = ask_number(&height)) != REQ_INTEGER) return r;
  r = req_ask(nullptr, nullptr, txt_load(kPictureArgPrompt), REQ_F_STRING);
  if (r != REQ_STRING) return r;
  const std::string file = req_answer_text();
  // The size and name are tested before the view is touched, so a zero width changes nothing.
  if (width <= 0 || height <= 0 || file.empty()) return 0;

  // Typed numbers start at 1 and the array at 0, so 2 means view_array[1]; the range test must
  // come before the array is read.
  const int view = number - 1;
  if (view < 0 || view >= VIEW_COUNT) {
    msg_show(MSG_VIEW_OUT_OF_RANGE, nullptr, 0);
    return 0;
  }
  if (views_state.view_array[view].flags == 0) {
    msg_show(MSG_VIEW_MISSING, nullptr, 0);
    return 0;
  }
  if (standard) {
    const int keep = views_state.view_current_index;
    // The standard view and the fit act on the current view, so the target is made current for
    // them. The old index goes back before the result is tested, on failure too. The target keeps
    // its new direction after the picture.
    view_set_current(view);
    const int done = view_std_view(standard);
    if (done) view_nav_fit(0);
    view_set_current(keep);
    if (!done) return 0;
  }
  // Both renderers show the scene as it stands: its lists drawn afresh. A
  // break or a broken list (each reported where it is met) leaves them part
  // drawn, and no picture is written. A hidden-line picture gives the view
  // its own drawing back afterwards.
  VIEW_REC& v = views_state.view_array[view];
  // Scope guard for the hidden-line flag. A view that already has the flag leaves `on` false, so
  // its own setting survives and no second rebuild runs.
  struct HiddenForPicture {
    VIEW_REC& v;
    bool on;
    HiddenForPicture(VIEW_REC& view_rec, bool hidden)
        : v(view_rec), on(hidden && !(view_rec.render_flags & VIEW_RENDER_HIDDEN_LINES)) {
      if (on) v.render_flags |= VIEW_RENDER_HIDDEN_LINES;
    }
    ~HiddenForPicture() {
      if (!on) return;
      // The flag goes first, since the rebuild must draw the lists without it; this also runs on
      // the early returns below.
      v.render_flags &= static_cast<std::uint8_t>(~VIEW_RENDER_HIDDEN_LINES);
      draw_scene_rebuild();
    }
    HiddenForPicture(const HiddenForPicture&) = delete;
    HiddenForPicture& operator=(const HiddenForPicture&) = delete;
  } hidden_for_picture(v, hidden);
  if (!draw_scene_rebuild()) return 0;
  std::vector<std::uint32_t> rgb;
  int ow = 0, oh = 0;
  if (renderer == KW_RENDER_SOFT) {
    if (!view_picture_seams.view_picture_soft) {
      msg_show(kSoftNotBuilt, nullptr, 0);
      return 0;
    }
    if (!view_picture_seams.view_picture_soft(view, width, height, rgb, &ow, &oh)) return 0;
  } else if (!view_gl_install_backend()) {
    msg_show(MSG_GL_NO_CONTEXT, nullptr, 0);
    return 0;
  } else if (!view_picture_gl(view, width, height, rgb, &ow, &oh)) {
    msg_show(MSG_GL_NO_CONTEXT, nullptr, 0);
    return 0;
  }
  // The size used is the one the renderer reported in ow and oh, not the one typed.
  if (!write_picture(file_native_name(file.c_str()), rgb, ow, oh)) {
    file_say_not_written(file.c_str(), errno);
    return 0;
  }
  return 3;
}
