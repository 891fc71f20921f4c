/*
 * Translates between three numberings of incut shapes: list positions, the stored codes in
 * kShapeCodes and the codes given by the language's texts. IncutShapes reads the texts anew on
 * each call and pairs them with stored codes by position; the lookups by code or kind search its
 * result. IncutBlock uses that mapping to lay out a record's numbers for the draft item.
 */
#include "furniture/elements/incut_shapes.h"

#include <algorithm>
#include <cstdlib>

#include "core/text/resfield.h"

namespace {

constexpr int kShapeTexts[4] = {5413, 29366, 29373, 29321};
constexpr int kNumberTexts = 29375;
constexpr std::int32_t kShapeCodes[INCUT_SHAPES] = {INCUT_CONTOUR_SHAPE, 500, 501, 502, 503};

std::string field(int text, int n) {
  const char* t = txt_res_field(text, n);
  return t ? t : "";
}

}  // namespace

std::int32_t IncutShapeCode(int index) { return kShapeCodes[std::clamp(index, 0, INCUT_SHAPES - 1)]; }

int IncutShapeIndex(std::int32_t code, std::int32_t fallback) {
  // The whole list is searched for the code before the fallback is tried: code 999 with fallback
  // 501 gives position 2.
  for (std::int32_t wanted : {code, fallback})
    for (int i = 0; i < INCUT_SHAPES; ++i)
      if (kShapeCodes[i] == wanted) return i;
  return 0;
}

std::vector<INCUT_SHAPE> IncutShapes() {
  std::vector<INCUT_SHAPE> out;
  for (int i = 0; i < 4; ++i) {
    const int text = kShapeTexts[i];
    const std::string code = field(text, 0);
    char* end = nullptr;
    const long value = std::strtol(code.c_str(), &end, 10);
    // A text that is empty or has characters after its number is skipped, but i still advances, so
    // later shapes keep their kinds.
    if (code.empty() || *end) continue;
    INCUT_SHAPE s;
    s.code = static_cast<std::int32_t>(value);
    s.kind = IncutShapeCode(i + 1);  // the sheet's list begins with the contour
    s.name = field(text, 1);
    const int count = std::clamp(txt_res_field_int(text, 2), 0, INCUT_MAX_PARAMS);
    for (int k = 0; k < count; ++k) s.params.push_back(field(text, 3 + k));
    out.push_back(std::move(s));
  }
  return out;
}

int IncutShapeKnown(std::int32_t code, std::string* message) {
  const std::vector<INCUT_SHAPE> shapes = IncutShapes();
  for (const INCUT_SHAPE& s : shapes)
    if (s.code == code) return 1;
  *message = field(kNumberTexts, 2);
  for (const INCUT_SHAPE& s : shapes) *message += "\n\t" + s.name + ": " + std::to_string(s.code);
  return 0;
}

std::int32_t IncutShapeKind(std::int32_t code) {
  for (const INCUT_SHAPE& s : IncutShapes())
    if (s.code == code) return s.kind;
  return code;
}

std::int32_t IncutShapeOfKind(std::int32_t kind) {
  for (const INCUT_SHAPE& s : IncutShapes())
    if (s.kind == kind) return s.code;
  return kind;
}

std::int32_t IncutBlock(const INCUT_PARAMS& p, std::int32_t* kind, double block[INCUT_MAX_PARAMS]) {
  *kind = IncutShapeKind(p.code);
  int n = std::clamp(p.par_count, 0, INCUT_MAX_PARAMS);
  std::fill(block, block + INCUT_MAX_PARAMS, 0.0);
  std::copy(p.par, p.par + n, block);
  // The sections read up to four numbers and refuse a short block; a corner
  // radius or a shift left out is none. A stale number past the count is not
  // taken for one.
  if (*kind != p.code) n = std::max(n, INCUT_SECTION_NUMBERS);
  // The size counts n doubles of 8 bytes: 2 numbers under a code that maps to another kind are
  // widened to 4, giving 32.
  return 8 * n;
}
