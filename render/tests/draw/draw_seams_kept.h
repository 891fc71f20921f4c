// Every seam draw_fill_seams writes, put back as it was when the test ends.
#pragma once

#include "geom/model/o_seams.h"
#include "render/displist/displist.h"
#include "render/displist/dl_cut.h"
#include "render/draw/draw.h"
#include "render/ops/render_hooks.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "scene/file/scene_file_seams.h"
#include "scene/objops/objops_seams.h"

// Copies ten global seam tables when constructed and assigns them back when destroyed, so a test
// must declare it before its first change to a seam.
class DrawSeamsKept {
 public:
  DrawSeamsKept() = default;
  // A copy would write the tables back a second time, over whatever was set in between.
  DrawSeamsKept(const DrawSeamsKept&) = delete;
  DrawSeamsKept& operator=(const DrawSeamsKept&) = delete;
  // Also runs when a failed ASSERT returns from the test early.
  ~DrawSeamsKept() {
    model_seams = model_;
    objops_views = views_;
    view_gl_hooks = gl_;
    render_hooks = render_;
    scene_file_seams = file_;
    draw_seams = draw_;
    displist_seams = displist_;
    screen_seams = screen_;
    redraw_seams = redraw_;
    dl_cut_seams = cut_;
  }

 private:
  // These initialisers do the saving; a further table needs one here and an assignment in the
  // destructor.
  MODEL_SEAMS model_ = model_seams;
  OBJOPS_VIEWS views_ = objops_views;
  VIEW_GL_HOOKS gl_ = view_gl_hooks;
  RENDER_HOOKS render_ = render_hooks;
  SCENE_FILE_SEAMS file_ = scene_file_seams;
  DRAW_SEAMS draw_ = draw_seams;
  DISPLIST_SEAMS displist_ = displist_seams;
  SCREEN_SEAMS screen_ = screen_seams;
  REDRAW_SEAMS redraw_ = redraw_seams;
  DL_CUT_SEAMS cut_ = dl_cut_seams;
};
