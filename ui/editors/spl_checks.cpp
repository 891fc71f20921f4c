/*
 * Range tests for typed spline degrees and weights; a refused number goes through refuse, which
 * shows the matching message field.
 */
#include "ui/editors/spl_checks.h"

#include <cmath>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "geom/curves/spline.h"

namespace {

constexpr int kDegreeField = 0;
constexpr int kWeightField = 5;
constexpr double kWeightMin = 1e-6;

int refuse(int field) {
  const char* text = txt_res_field(SPL_TXT_EDIT_FIELDS, field);
  msg_show(TXT_ID_BARE, text ? text : "", 0);
  return 0;
}

}  // namespace

int spl_degree_check(double value) {
  if (std::isfinite(value) && value > 1 && value < 10) return 1;
  return refuse(kDegreeField);
}

int surf_weight_check(double value) {
  // A NaN fails both comparisons, so it is refused without a test of its own.
  if (value >= kWeightMin && value <= 1) return 1;
  return refuse(kWeightField);
}

void vec3_from_to(const D_POINT* a, const D_POINT* b, D_POINT* out) { vec3_sub(b, a, out); }
