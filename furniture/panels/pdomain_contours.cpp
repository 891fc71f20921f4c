// The figure editor's contour options: contours added from other curves or
// drawn, and contours removed.
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/pdomain.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "input/select/sel_list.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kDrawInstead = 17691;
constexpr int kTxtAddContour = 15926, kTxtContourPrompts = 15935;
constexpr int kContourMsgOpen = 12724, kContourMsgRegion = 12723;

}  // namespace

int PDomain::AskContour(const char* prompt, int* index, const std::int32_t* options) {
  if (contours.empty()) return 2;
  std::vector<std::int32_t> words;
  for (const std::int32_t* p = options; p && *p != IDLIST_END; ++p)
    if (*p != IDLIST_SEPARATOR) words.push_back(*p);
  words.push_back(IDLIST_END);
  const int r = inp_point_option_prompt(0, words.data(), options, nullptr, prompt, nullptr);
  if (r != 3 && r != REQ_POINT) return r;
  const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  _PDOMAIN_ITEM *previous = nullptr, *segment = nullptr, *next = nullptr;
  int contour = -1;
  // Only contours with a preview object can be picked: the first, which has
  // none, is set aside for the pick.
  _PDOMAIN_CONTOUR first = std::move(contours.front());
  contours.front().segments.clear();
  const int hit = PickSegment(at, &previous, &segment, &next, &contour);
  contours.front() = std::move(first);
  if (!hit || contour < 1) return 2;
  *index = contour;
  return 3;
}

int PDomain::AddContourFromObject(int subtract) {
  for (;;) {
    std::vector<std::int32_t> list = MenuList();
    list.back() = IDLIST_SEPARATOR;
    list.push_back(kDrawInstead);
    list.push_back(IDLIST_END);
    std::vector<std::int32_t> words;
    for (std::int32_t id : list)
      if (id != IDLIST_SEPARATOR) words.push_back(id);
    OMOD_TYPESET types{};
    bitset_add(&types, omod_table.none);
    for (int t : {OT_CIRCLE, OT_PATH, OT_SPLINE, OT_POLYLINE}) bitset_add(&types, t);
    ENT_HEADER* picked = nullptr;
    const std::string prompt = txt_res_field(kTxtAddContour, subtract ? 1 : 0);
    const int r = inp_pick_object_filtered(&types, 0, prompt.c_str(), words.data(), &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDrawInstead) {
      const int drawn = DrawContour(1, subtract);
      if (drawn != 3) return drawn;
      continue;
    }
    if (r != 3) return r;
    if (!picked) continue;
    std::uint16_t kind = 0;
    bool refused = false;
    if (!geo_curve_endpoints(picked, &kind) || !(kind & CURVE_CLOSED)) {
      msg_show(kContourMsgOpen, nullptr, 0);
      refused = true;
    } else if (picked->type == OT_POLYLINE && (ent_data_as<CONTOUR>(picked)->flags & CNT_REGION) &&
               ent_data_as<CONTOUR>(picked)->contour_count > 1) {
      msg_show(kContourMsgRegion, nullptr, 0);
      refused = true;
    }
    obj_unhighlight_redraw(picked);
    if (refused || !AddContoursFromObject(picked, subtract)) {
      if (cmd_check_break()) return 0;
      continue;
    }
    contours.back().source = picked;
    picked->flags |= PDOMAIN_TAKEN;
    modified = 1;
  }
}

int PDomain::DeleteContour() {
  const std::string prompt = txt_res_field(kTxtContourPrompts, 0);
  while (contours.size() > 1) {
    const std::vector<std::int32_t> list = MenuList();
    int index = -1;
    const int r = AskContour(prompt.c_str(), &index, list.data());
    if (r != 3) return r;
    RemoveContour(index, 1);
    if (preview_group) obj_redraw(preview_group, 0);
    modified = 1;
  }
  return 3;
}
