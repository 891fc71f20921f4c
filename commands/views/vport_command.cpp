/*
 * Runs the dialogue that changes the Scene window's views: which view is current or maximised, how
 * the panes are arranged, which colours the style uses and how each view is rendered. A command
 * asks for a number or a keyword through the shared request state, then either acts at once or
 * hands over to a helper that starts a request of its own. Request results are passed back as they
 * come, while 3 means the step is finished. View numbers are typed and shown from 1 but handled as
 * indices from 0.
 */
#include "commands/views/vport_command.h"

#include <algorithm>
#include <cstdio>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_frames.h"
#include "render/views/view_gl.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "render/palette/palette.h"
#include "scene/params/colours.h"
#include "ui/dialogs/scheme_dlg.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/view_prompts.h"
#include "ui/scene/scene_view.h"

namespace {

constexpr std::int32_t kZoomVp = 17027, kScheme = 17028, kColor = 17112, kOn = 17031, kOff = 17032,
                       kSwitch = 17033, kHorizontal = 17025, kVertical = 17026, kTop = 17018, kBottom = 17021,
                       kLeft = 17017, kRight = 17020, kOneView = 17029, kFourViews = 17030;
constexpr int kPromptView = 16006, kPromptLayout = 16007, kPromptArrangement = 16005, kPromptViewNumber = 15763,
              kPromptColour = 15764, kPromptColourValue = 15753, kPromptRenderMode = 15933, kMsgCurrentView = 13107, kMsgViewNumber = 12512;
constexpr std::uint32_t kFlagsView = REQ_F_ANY_VIEW | REQ_F_KEYWORD | REQ_F_NUMBER | REQ_F_POINT;
// Empty input is admitted here because vport_layout answers it with the picture dialog.
constexpr std::uint32_t kFlagsLayout = REQ_F_KEYWORD | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY | REQ_F_NUMBER;

// The layout keywords in the order of the list and the layouts they give.
constexpr std::int32_t kLayoutWords[] = {kOneView, kHorizontal, kVertical, kTop,
                                         kBottom,  kLeft,       kRight,    kFourViews, IDLIST_END};
// Parallel to kLayoutWords: the entry at a word's place is its layout, so both lists must change
// together. Layouts 3 and 4 have no word of their own here; they come from asking for three views
// and then Horizontal or Vertical.
constexpr int kLayoutOfWord[] = {0, 1, 2, 5, 6, 7, 8, 9};
constexpr std::int32_t kTwoViews[] = {kHorizontal, kVertical, IDLIST_END};
constexpr std::int32_t kThreeViews[] = {kHorizontal, kVertical, kTop, kBottom, kLeft, kRight, IDLIST_END};
constexpr std::int32_t kColourWords[] = {17615, 17616, 17617, 17618, 17619, 17620, 17621, 17622, 17623, IDLIST_END};

// The base point's colour has no core colour of its own; it is kept with the style.
std::uint8_t g_vport_bpoint_colour = 14;

// The list must end with IDLIST_END, the only stop besides a match. An id not in the list gives
// -1.
int index_in(const std::int32_t* list, std::int32_t id) {
  for (int i = 0; list[i] != IDLIST_END; ++i)
    if (list[i] == id) return i;
  return -1;
}

int current_view() { return views_state.view_current_index; }

// The arrangement of two or three views: the keyword's place in its list
// gives the layout after `first`; 3, or the request's other result.
int vport_ask_arrangement(const std::int32_t* list, int first, int* layout) {
  const int r = req_ask(list, list, txt_load(kPromptArrangement), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  const int k = index_in(list, inp_answer.chosen_id);
  if (k < 0) return 0;
  *layout = first + k;
  return 3;
}

}  // namespace

// Serves as the check callback of cmd_vport, so the view is switched while the request is still
// running. The fraction is dropped before the shift to an index: 2.7 becomes 2, then view 1.
int vport_check_number(double value) { return view_maximize(static_cast<int>(value) - 1, 1); }

int check_viewport_number(double value) {
  if (value >= 1 && value <= VIEW_COUNT) return 1;
  msg_show(kMsgViewNumber, nullptr, 0);
  return 0;
}

int vport_layout_apply(int layout) {
  // A layout out of range returns before the stored client rectangle is touched. That rectangle is
  // refreshed only once the window has been laid out; until then the switch keeps the one it had.
  if (layout < 0 || layout >= VIEW_LAYOUTS) return 0;
  // The panes of the Scene window's client area as it stands.
  if (hover_state.layout_done) std::copy(hover_state.client_rect, hover_state.client_rect + 4, view_layout_switch.client);
  if (!view_set_layout(layout, 0)) return 0;
  // Its splitters follow the new panes.
  view_layout_by_client();
  return 1;
}

// The pointer leads to the live colour, so writing through it changes the style directly. The -1
// of a failed index_in falls into the default case and gives null.
std::uint8_t* vport_style_colour(int index) {
  CORE_COLOURS& c = core_colours;
  switch (index) {
    case 0: return &c.clr_curr_vp;
    case 1: return &c.clr_screen_bg;
    case 2: return &c.clr_curr_vp_border;
    case 3: return &c.clr_rubber;
    case 4: return &c.clr_cursor;
    case 5: return &c.clr_grid;
    case 6: return &g_vport_bpoint_colour;
    case 7: return &c.clr_axis_bright;
    case 8: return &c.clr_axis_dull;
    default: return nullptr;
  }
}

int vport_active_view() {
  static const std::int32_t kWords[] = {kOn, kOff, kSwitch, IDLIST_END};
  std::int16_t view = static_cast<std::int16_t>(current_view());
  const int r = ask_layer_number(kWords, kWords, txt_load(kPromptViewNumber), &view, 0);
  if (r == 3) {
    view_maximize(view, 2);
  } else if (r == REQ_KEYWORD) {
    // On gives 0, Off 1 and Switch 2; a view given by number above takes mode 2 as well.
    const int mode = inp_answer.chosen_id == kOn ? 0 : inp_answer.chosen_id == kOff ? 1 : 2;
    view_maximize(current_view(), mode);
  } else {
    return r;
  }
  return 3;
}

int vport_layout() {
  req_reset();
  req_set_prompt(txt_load(kPromptLayout));
  req_set_keyword_list(kLayoutWords);
  req_set_option_list(kLayoutWords);
  req_set_flags(kFlagsLayout);
  req_set_check_callback(&check_viewport_number);
  // Starts from the layout in use, so that the dialog opens on it after an empty answer.
  int layout = views_state.view_layout_current;
  const int r = req_run();
  if (r == REQ_KEYWORD) {
    const int k = index_in(kLayoutWords, inp_answer.chosen_id);
    if (k < 0) return 0;
    layout = kLayoutOfWord[k];
  } else if (r == REQ_INTEGER) {
    // Preset to 3 so that one view and four views, which have no arrangement to ask, pass the test
    // below.
    int asked = 3;
    switch (req_answer_short()) {
      case 1: layout = 0; break;
      case 2: asked = vport_ask_arrangement(kTwoViews, 1, &layout); break;
      // The lists follow the layout numbers: Top is at place 2 of kThreeViews, so 3 + 2 gives
      // layout 5, the same as the word Top alone. For two views, Vertical gives 1 + 1 = 2.
      case 3: asked = vport_ask_arrangement(kThreeViews, 3, &layout); break;
      default: layout = 9; break;
    }
    if (asked != 3) return asked;
  } else if (r == REQ_EMPTY) {
    // A current layout that has no picture in the dialog starts it at 0.
    std::int32_t state = layout >= 0 && layout < SCHEME_COUNT ? layout : 0;
    scheme_dialog_run(&state);
    layout = state;
  } else {
    return r;
  }
  vport_layout_apply(layout);
  return 3;
}

int vport_colours() {
  int r = req_ask(kColourWords, kColourWords, txt_load(kPromptColour), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  std::uint8_t* colour = vport_style_colour(index_in(kColourWords, inp_answer.chosen_id));
  if (!colour) return 0;
  req_reset();
  req_set_prompt(txt_load(kPromptColourValue));
  req_set_flags(REQ_F_NUMBER);
  r = req_run();
  // Any other result leaves the colour as it was. An integer is cut to its low byte, so 257 stores
  // 1.
  if (r != REQ_INTEGER) return r;
  *colour = static_cast<std::uint8_t>(req_answer_short() & 0xFF);
  // The address tells which word was chosen: only the first one, the current view's background,
  // needs this palette step, and it comes before the style is applied again.
  if (colour == &core_colours.clr_curr_vp) pal_view_backgrounds_chosen();
  view_reapply_frame_style();
  return 3;
}

int cmd_vport() {
  static const std::int32_t kWords[] = {kZoomVp, kScheme, kColor, IDLIST_END};
  char current[16];
  std::snprintf(current, sizeof current, "%d", current_view() + 1);
  req_reset();
  req_set_prompt(txt_load(kPromptView));
  req_set_option_list(kWords);
  req_set_keyword_list(kWords);
  req_set_short_param(18);
  req_set_flags(kFlagsView);
  req_set_default_text(current);
  req_set_check_callback(&vport_check_number);
  const int r = req_run();
  // Cleared on every outcome, before a keyword leads to further requests.
  req_set_default_text("");
  switch (r) {
    case REQ_POINT:
      // Formatted again, since the text made before the request may no longer name the current
      // view.
      std::snprintf(current, sizeof current, "%d", current_view() + 1);
      msg_show(kMsgCurrentView, current, 2);
      return 3;
    // Nothing is left to do: vport_check_number has already switched the view.
    case REQ_INTEGER: return 3;
    case REQ_KEYWORD:
      switch (inp_answer.chosen_id) {
        case kZoomVp: return vport_active_view();
        case kScheme: return vport_layout();
        case kColor: return vport_colours();
        default: return 0;
      }
    default: return r;
  }
}

int cmd_rendmode() {
  static const std::int32_t kWords[] = {17003, IDLIST_END};
  std::int16_t view = static_cast<std::int16_t>(current_view());
  const int r = ask_layer_number(kWords, kWords, txt_load(kPromptViewNumber), &view, 0);
  // A single view is a range of one, so the loop at the end serves both cases. For all views the
  // offered mode stays 0, as they may differ among themselves.
  int first = view, last = view, mode = 0;
  if (r == 3) {
    mode = view_gl_mode(view);
  } else if (r == REQ_KEYWORD) {
    first = 0, last = VIEW_COUNT - 1;
  } else {
    return r;
  }
  // The mode goes in as the default and comes back as the answer; no view is changed before this
  // question is settled.
  const int asked = req_ask_int_simple(0, &mode, txt_load(kPromptRenderMode), nullptr);
  if (asked != 3) return asked;
  if (mode < 0 || mode > 2) return 3;
  for (int v = first; v <= last; ++v) view_set_gl_flag(v, mode);
  return 3;
}

void vport_set_handler() {
  cmd_set_handler(CMD_VPORT, &cmd_vport);
  cmd_set_handler(CMD_RENDMODE, &cmd_rendmode);
}
