/*
 * Creates a text entity from the command prompt: the string is gathered first, then placed with a
 * preview that follows the cursor, then added to the scene as one undo step. The string is typed
 * line by line or comes from a source chosen by keyword and reached through text_seams. An answer
 * of 3 means success throughout, and most other answers are handed back to the caller. Layout has
 * to precede placement, because the anchor is measured on the text's box. The anchor choice and
 * the preview's data are file-level state, which the prompts set and the preview callback reads.
 */
#include "commands/text/text_command.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/text/text_value.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_record.h"
#include "input/cons_preview.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

// Each entry is tested for null before it is called, so one that is not set costs only a message
// or a repeated prompt.
TEXT_SEAMS text_seams;

namespace {

constexpr std::int32_t kTextCommand = 151;
enum : std::int32_t {
  kTextString = 17571,
  kTextEditor = 17609,
  kTextFile = 17610,
  kTextOem = 17624,
  kTextAttribute = 17611,
  kTextEdit = 17200,
  kTextSnap = 17612,
  kTextStyle = 17613,
  kTextAlign = 17434,
  kTextAngle = 17335,
};
// kTextEdit is offered along with the sources, but cmd_text handles it itself before run_source is
// reached.
constexpr std::int32_t kTextSourceKeywords[] = {kTextString, kTextEditor, kTextFile, kTextOem, kTextAttribute, kTextEdit, IDLIST_END};
constexpr std::int32_t kTextAnchorKeywords[] = {kTextSnap, kTextStyle, kTextAlign, IDLIST_END};
constexpr std::int32_t kTextDirectionKeywords[] = {kTextAngle, IDLIST_END};
constexpr int kTextPromptLine = 16151, kTextPromptAnchor = 16194, kTextPromptPoint = 13245, kTextPromptDirection = 16273,
              kTextPromptAngle = 15932;
constexpr int kTextStyleTitle = 16184;
constexpr int kTextMsgLines = 13274, kTextMsgEmpty = 13275, kTextMsgAnchor = 13276, kTextMsgDirection = 13321,
              kTextMsgUnavailable = 5367;
constexpr double kTextEmptyBox = 1e35;

// The anchor index is kept between texts while the command runs.
int text_anchor = 0;
// When set, the anchor is taken on the first line's box. The align keyword flips it and nothing
// here resets it, so the choice carries over to the next text.
bool text_first_line = false;

// Takes the number as typed, 1 to 9, which is one more than the index kept in text_anchor. The
// range refuses 0 and 10, the floor test 2.5.
int check_anchor(double v) {
  if (v >= 1 && v <= 9 && v == std::floor(v)) return 1;
  msg_show(kTextMsgAnchor, nullptr, 0);
  return 0;
}

// A source of its own: its value, or the message that it is not built.
int run_source(std::int32_t keyword, TEXT_REC* text, char** value, std::int32_t* length) {
  int (*source)(char**, std::int32_t*) = nullptr;
  // A keyword whose seam is null drops out of the switch to the message and -1, on which cmd_text
  // asks again. Otherwise the seam's own answer is returned, and the value is used only if that is
  // 3.
  switch (keyword) {
    case kTextString:
      if (text_seams.string_dialog) return text_seams.string_dialog(text, nullptr, value, length);
      break;
    case kTextEditor:
      if (text_seams.editor_dialog) return text_seams.editor_dialog(nullptr, value, length, 0);
      break;
    case kTextAttribute: source = text_seams.from_attribute; break;
    case kTextFile:
    case kTextOem:
      if (text_seams.from_file) return text_seams.from_file(keyword == kTextOem, value, length);
      break;
    default: break;
  }
  if (source) return source(value, length);
  msg_show(kTextMsgUnavailable, nullptr, 0);
  return -1;
}

// The comparisons of low with high are strict, so a box of no width is not empty: a single
// vertical stroke has lo.x equal to hi.x.
bool box_empty(const TEXT_REC& t) {
  const D_POINT lo = t.box[0], hi = t.box[1];
  return lo.x >= kTextEmptyBox || lo.x > hi.x || lo.y > hi.y;
}

}  // namespace

void text_anchor_offset(int anchor, double* fx, double* fy) {
  // The indices run up the left side, along the top, down the right side, to the middle of the
  // bottom and end at the centre. Index 3 on a box 10 wide and 4 high is the point 5 across and 4
  // up from its low corner.
  static constexpr double kOffsets[9][2] = {{0, 0},   {0, 0.5}, {0, 1},   {0.5, 1},  {1, 1},
                                            {1, 0.5}, {1, 0},   {0.5, 0}, {0.5, 0.5}};
  const int a = anchor < 0 || anchor > 8 ? 0 : anchor;
  *fx = kOffsets[a][0];
  *fy = kOffsets[a][1];
}

int text_typed_input(TXT_LIST* list, const std::int32_t* keywords) {
  int changed = 0;
  return text_typed_input_given(nullptr, list, keywords, &changed);
}

// Appends answers to the list until an empty one. Returns 3 with lines in the list, 6 for a
// keyword on the first pass (its id is in inp_answer.chosen_id), 2 when there is no line at all, 0
// when a list fails, or else the prompt's own code. given may be null; changed may not.
int text_typed_input_given(const char* given, TXT_LIST* list, const std::int32_t* keywords, int* changed) {
  TXT_LIST shown{};
  if (!txtlist_init(&shown, 0)) {
    msg_show(13012, nullptr, 0);
    return 0;
  }
  if (given && !text_value_to_list(given, text_value_length(given), &shown)) {
    txtlist_free(&shown);
    return 0;
  }
  const auto leave = [&shown](int r) {
    txtlist_free(&shown);
    return r;
  };
  *changed = 0;
  for (bool first = true;; first = false) {
    req_reset();
    // The given line of this pass in double quotes after the prompt.
    std::string prompt = txt_load(kTextPromptLine);
    char line[TXTLIST_LINE_MAX + 1] = "";
    // The pass is the number of the line about to be added, counted from 1, so the given line
    // shown is its counterpart. This holds only if the list comes in empty.
    const std::int32_t pass = txtlist_count(list) + 1;
    const bool has_line = given && pass <= txtlist_count(&shown) && txtlist_get_entry(&shown, pass, line, nullptr) >= 0;
    if (has_line) prompt += std::string(" \"") + line + "\"";
    req_set_prompt(prompt.c_str());
    // The first pass offers the sources, the later ones "done".
    static constexpr std::int32_t kDone[] = {17002, IDLIST_END};
    const std::int32_t* offered = first ? keywords : kDone;
    if (offered) {
      req_set_keyword_list(offered);
      req_set_option_list(offered);
    }
    req_set_flags(REQ_F_STRING | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY | REQ_F_SEMI_EMPTY |
                  (offered ? REQ_F_KEYWORD : 0u));
    int r = req_run();
    // On later passes the only keyword is "done", which ends the text as an empty line does. On
    // the first pass a keyword names a source and must stay one.
    if (r == REQ_KEYWORD && !first) r = REQ_EMPTY;
    if (r == REQ_STRING) {
      // Without a given text each typed line is a change, which is why the line count is then
      // reported at the end.
      if (!has_line || std::strcmp(line, req_answer_text()) != 0) *changed = 1;
      if (!txtlist_add(list, req_answer_text())) {
        msg_show(13012, nullptr, 0);
        return leave(0);
      }
      continue;
    }
    if (r == REQ_KEYWORD) return leave(6);
    if (r != REQ_EMPTY && r != REQ_DONE) return leave(r);
    std::int32_t n = txtlist_count(list);
    // With three lines given and one typed, the result is that one line. With none typed, all
    // three are copied and changed stays 0.
    if (given && n < txtlist_count(&shown)) {
      // Fewer lines than given: a change; none typed: the given text as it is.
      if (n > 0) {
        *changed = 1;
      } else {
        for (std::int32_t k = 1; k <= txtlist_count(&shown); ++k) {
          txtlist_get_entry(&shown, k, line, nullptr);
          if (!txtlist_add(list, line)) {
            msg_show(13012, nullptr, 0);
            return leave(0);
          }
        }
        n = txtlist_count(list);
      }
    }
    if (n <= 0) {
      msg_show(kTextMsgEmpty, nullptr, 0);
      return leave(2);
    }
    if (*changed) msg_show(kTextMsgLines, std::to_string(n).c_str(), 0);
    return leave(3);
  }
}

// Returns 3 with the box up to date, or 0 after the message. It has to run again whenever the
// style or font changes, since the anchor is computed from the box.
int text_layout_check(TEXT_REC* text) {
  // A text that lays out to no stroke at all (blanks, or characters its font
  // lacks) is empty, whatever box the layout reports for it.
  int strokes = 0;
  const TEXT_STYLE style = text->style;
  draft_draw_text_blocks(
      text->font, text->text, &style, nullptr,
      [](const D_POINT*, const D_POINT*, void* user) {
        ++*static_cast<int*>(user);
        return 1;
      },
      &strokes);
  if (strokes > 0) {
    text_update_extents(text);
    if (!box_empty(*text)) return 3;
  }
  text->box[0] = {kTextEmptyBox, kTextEmptyBox, kTextEmptyBox};
  text->box[1] = {-kTextEmptyBox, -kTextEmptyBox, -kTextEmptyBox};
  msg_show(kTextMsgEmpty, nullptr, 0);
  return 0;
}

int text_anchor_index() { return text_anchor; }

namespace {

// The point of the text's box that goes on the placement point: the anchor
// on the whole box, or on the first line's box.
D_POINT text_place_anchor(const TEXT_REC* text) {
  double fx = 0, fy = 0;
  text_anchor_offset(text_anchor, &fx, &fy);
  const D_POINT lo = text->box[0], hi = text->box[1];
  double bottom = lo.y;
  // For a box from y 0 to 30 and a line height of 10, bottom becomes 20, so a fraction of 0.5
  // gives 25 instead of 15. The max keeps bottom inside the box when the height exceeds it.
  if (text_first_line) {
    // One line height down from the top.
    double h = 0;
    text_line_offsets(text, 2, &h);
    bottom = std::max(lo.y, hi.y - h);
  }
  return {lo.x + fx * (hi.x - lo.x), bottom + fy * (hi.y - bottom), 0};
}

// The text's matrix: the anchor moved onto the point, turned by the angle about it.
MAT4 text_place_matrix(const D_POINT& anchor, double angle, const D_POINT& point) {
  MAT4 m;
  mat4_identity(&m);
  // The anchor goes to the origin before the turn, so the turn leaves it there and the last step
  // puts it exactly on the point. An anchor of (2, 0) with the point (10, 5) lands on (10, 5) at
  // any angle.
  const D_POINT back{-anchor.x, -anchor.y, 0};
  mat4_translate(&m, &back);
  mat4_rotate_axis(&m, -3, angle);
  mat4_translate(&m, &point);
  return m;
}

// What the rubber band of the placement shows: the text at the cursor while
// the point is asked, then turned towards the cursor about the point; a text
// of several lines in its box.
struct TextPlacePreview {
  const TEXT_REC* text = nullptr;
  bool turning = false;
  bool several_lines = false;
  D_POINT point{};
};
// The prompt's callback receives only the cursor's x and y, so the text and the stage reach it
// through this variable. With a null text it draws nothing.
TextPlacePreview text_place_shown;

int text_place_stroke(const D_POINT* a, const D_POINT* b, void*) { return draw_line_preview(a, b); }

// The text's strokes through the matrix; its box when it has no font to draw with.
int text_place_draw(const TEXT_REC* text, const MAT4& m) {
  const D_POINT lo = text->box[0], hi = text->box[1];
  if (text_place_shown.several_lines && !draw_box_preview(&lo, &hi, &m)) return 0;
  const TEXT_STYLE style = text->style;
  const int r = draft_draw_text_blocks(text->font, text->text, &style, &m, &text_place_stroke, nullptr);
  // A negative answer means the strokes could not be drawn. The box stands in for them, unless it
  // was already drawn above for several lines.
  if (r < 0) return text_place_shown.several_lines ? 1 : draw_box_preview(&lo, &hi, &m);
  return r;
}

int text_place_box_preview(int x, int y) {
  if (!text_place_shown.text) return 1;
  D_POINT cursor;
  cursor_model_point(x, y, &cursor);
  if (!vec3_is_finite(&cursor)) return 1;
  // Computed afresh on each call, so a new anchor, alignment or style shows at the next cursor
  // move.
  const D_POINT anchor = text_place_anchor(text_place_shown.text);
  D_POINT at = cursor;
  double angle = 0;
  if (text_place_shown.turning) {
    at = text_place_shown.point;
    const double dx = cursor.x - at.x, dy = cursor.y - at.y;
    // Too close to the point the direction is meaningless, so the text stays unturned.
    if (std::hypot(dx, dy) > geo_tolerance) angle = std::atan2(dy, dx);
    if (!draw_line_preview(&at, &cursor)) return 0;
  }
  const MAT4 m = text_place_matrix(anchor, angle, at);
  return text_place_draw(text_place_shown.text, m);
}

}  // namespace

int text_place(TEXT_REC* text) {
  // The preview goes with every way out of the prompts.
  struct PreviewOff {
    ~PreviewOff() { text_place_shown = TextPlacePreview{}; }
  } preview_off;
  text_place_shown = TextPlacePreview{text, false, draft_text_lines(text->text).size() > 1, {}};
  if (text_layout_check(text) != 3) return 0;
  // An empty answer at the point prompt places the text here, at the origin.
  D_POINT point{0, 0, 0};
  for (;;) {
    const int r =
        inp_get_point(0, 1, kTextAnchorKeywords, kTextAnchorKeywords, txt_load(kTextPromptPoint), &text_place_box_preview);
    // The point prompt answers 3 with a point.
    if (r == 3) point = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    if (r == 3 || r == REQ_EMPTY) break;
    if (r != REQ_KEYWORD) return r;
    if (inp_answer.chosen_id == kTextSnap) {
      // The prompt counts from 1: index 4 is offered as 5. An empty answer opens the dialog, which
      // works with the index itself, and a result outside 0 to 8 is ignored.
      int number = text_anchor + 1;
      const int a = req_ask_int(1, nullptr, nullptr, &number, txt_load(kTextPromptAnchor), &check_anchor, 0, nullptr);
      if (a == REQ_EMPTY) {
        int anchor = text_anchor;
        if (text_seams.snap_dialog && text_seams.snap_dialog(&anchor) == 3 && anchor >= 0 && anchor <= 8)
          text_anchor = anchor;
      } else if (a == 3) {
        text_anchor = number - 1;
      } else {
        return a;
      }
    } else if (inp_answer.chosen_id == kTextAlign) {
      text_first_line = !text_first_line;
    } else if (inp_answer.chosen_id == kTextStyle && text_seams.style_dialog) {
      // The text's own style; the module's stays unless the dialog makes it the current one.
      TEXT_STYLE style = text->style;
      std::int32_t font = text->font;
      std::uint8_t as_current = 0;
      if (text_seams.style_dialog(txt_load(kTextStyleTitle), &style, &font, &as_current) == 3) {
        text->style = style;
        text->font = font;
        if (as_current && drafting_state.draft_info) {
          drafting_state.draft_info->text_style = style;
          drafting_state.draft_info->text_font = font;
        }
        // The new style or font changes the box, which the preview and the anchor read next.
        if (text_layout_check(text) != 3) return 0;
      }
    }
  }
  // Taken only now because the keywords of the point prompt can still change it; the direction
  // prompt offers none of them.
  const D_POINT anchor = text_place_anchor(text);
  text_place_shown.turning = true;
  text_place_shown.point = point;
  double angle = 0;
  for (;;) {
    const int r = inp_get_point(0, 1, kTextDirectionKeywords, kTextDirectionKeywords, txt_load(kTextPromptDirection),
                                &text_place_box_preview);
    if (r == REQ_EMPTY) break;
    if (r == 3) {
      const D_POINT second{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      const double dx = second.x - point.x, dy = second.y - point.y;
      // Two coinciding points give no direction, so the prompt is repeated. An empty answer, by
      // contrast, accepts the angle 0.
      if (std::hypot(dx, dy) <= geo_tolerance) {
        msg_show(kTextMsgDirection, nullptr, 0);
        continue;
      }
      angle = std::atan2(dy, dx);
      break;
    }
    if (r != REQ_KEYWORD) return r;
    double degrees = 0;
    const int a = req_ask_double(0, nullptr, nullptr, &degrees, txt_load(kTextPromptAngle), nullptr);
    // Any answer but 3 ends the whole placement.
    if (a != 3) return a;
    angle = degrees * GEO_PI / 180;
    break;
  }
  text->placement = text_place_matrix(anchor, angle, point);
  return 3;
}

int cmd_text() {
  if (!drafting_state.draft_info) return 0;
  TEXT_REC t;
  std::memset(&t, 0, sizeof t);
  t.style = drafting_state.draft_info->text_style;
  t.font = drafting_state.draft_info->text_font;
  char* value = nullptr;
  std::int32_t length = 0;
  for (;;) {
    TXT_LIST list{};
    if (!txtlist_init(&list, 0)) {
      msg_show(13012, nullptr, 0);
      return 0;
    }
    const int r = text_typed_input(&list, kTextSourceKeywords);
    // The string is built from the list, so it must be taken before the list is freed.
    if (r == 3) value = text_entity_get_string(&list, &length);
    txtlist_free(&list);
    if (r == 3) {
      if (!value) return 0;
      break;
    }
    if (r != 6) return r;
    if (inp_answer.chosen_id == kTextEdit) {
      if (text_seams.edit_existing) return text_seams.edit_existing();
      msg_show(kTextMsgUnavailable, nullptr, 0);
      continue;
    }
    const int s = run_source(inp_answer.chosen_id, &t, &value, &length);
    if (s == -1) continue;
    if (s != 3) {
      std::free(value);
      return s;
    }
    break;
  }
  // From here until the entity exists, each failure must remove this block from the drafting list
  // again, or it would stay there with no text using it.
  t.text = draft_set_block(DRAFT_LIST_TEXTS, value, length);
  std::free(value);
  if (!t.text) return 0;
  const int placed = text_place(&t);
  if (placed != 3) {
    draft_list_remove(DRAFT_LIST_TEXTS, t.text);
    return placed;
  }
  // The step begins only after the placement is settled, so a cancelled prompt leaves no undo step
  // behind.
  undo_begin_step(kTextCommand);
  ENT_HEADER* e = ent_create_in_scene(OT_TEXT, &t);
  if (!e) {
    undo_cancel_step();
    draft_list_remove(DRAFT_LIST_TEXTS, t.text);
    return 0;
  }
  undo_note_added(e);
  undo_commit_step();
  return 3;
}

void text_command_set_handler() { cmd_set_handler(kTextCommand, &cmd_text); }
