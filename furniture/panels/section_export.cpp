/*
 * Turns the objects of a working list into flat items of a drawing document. SectionExportWalk
 * runs one object walk per listed object: SectionExportHatch is the pre-visit, and
 * SectionExportItem picks the document call by the element's type. Points pass through the walk's
 * transform, if there is one, and then only x and y are handed on. The document pointer travels in
 * the walk's user[0], and an item whose seam is not set is passed over.
 */
#include "furniture/panels/section_export.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "furniture/drawing/drawing_doc.h"
#include "furniture/panels/section_context.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"
#include "scene/frameobj/frame_items.h"

ENT_LIST section_working_list{};

namespace {

constexpr int kItemLine = OT_LINE, kItemCircle = OT_CIRCLE;

void* document_of(const OMOD_WALK* walk) { return reinterpret_cast<void*>(walk->user[0]); }

D_POINT to_walk(const OMOD_WALK* walk, const D_POINT& p) {
  D_POINT out = p;
  if (walk->transform) mat4_xform_point(walk->transform, &p, &out);
  return out;
}

void add_line(const OMOD_WALK* walk, const D_POINT& a0, const D_POINT& b0, int style) {
  if (!drawing_doc_seams.add_line) return;
  const D_POINT a = to_walk(walk, a0), b = to_walk(walk, b0);
  drawing_doc_seams.add_line(document_of(walk), a.x, a.y, b.x, b.y, style);
}

void add_circle(const OMOD_WALK* walk, const CIRCLE_DATA& c, int style) {
  if (!drawing_doc_seams.add_circle) return;
  const D_POINT centre = to_walk(walk, c.centre);
  drawing_doc_seams.add_circle(document_of(walk), centre.x, centre.y, c.radius, style);
}

void export_frame(ENT_HEADER* frame, const OMOD_WALK* walk, int style) {
  // The item reader keeps its position outside this function, so nothing in the loop may begin
  // another item stream.
  stream_begin_items(ent_data_as<FRAME_DATA>(frame));
  FRAME_ITEM item;
  while (stream_read_item(&item)) {
    if (item.type == kItemLine) {
      LINE_DATA l;
      std::memcpy(&l, item.data, sizeof l);
      add_line(walk, l.start, l.end, style);
    } else if (item.type == kItemCircle) {
      CIRCLE_DATA c;
      std::memcpy(&c, item.data, sizeof c);
      add_circle(walk, c, style);
    }
  }
}

void export_text(ENT_HEADER* object, const OMOD_WALK* walk) {
  const auto* t = ent_data_as<TEXT_REC>(object);
  std::int32_t font_length = 0;
  const std::uint8_t* font = draft_font_bytes(t->font, &font_length);
  // Without font bytes there is no line pitch, and only a text block of the texts kind can be
  // split into lines.
  if (!font || draft_block_list(t->text) != DRAFT_LIST_TEXTS) return;
  const SHAPE_FONT_HEAD head = shape_font_head(font);
  // The stored height may be negative; the pitch and the document take its size.
  const double h = std::fabs(t->style.height);
  const int n = head.above, e = head.below;
  // The distance between baselines is the font's full height scaled so that its part above the
  // baseline equals h, plus line_spacing percent of h. With h 10, above 8, below 2 and spacing 50
  // it is 10 / 8 * 10 + 5 = 17.5. A font with nothing above the baseline would divide by zero, so
  // only the spacing counts then.
  const double pitch = n > 0 ? h / n * (n + e) + h * t->style.line_spacing / 100.0 : h * t->style.line_spacing / 100.0;
  MAT4 placement = t->placement;
  if (walk->transform) mat4_premultiply(&placement, walk->transform);
  const std::vector<std::string> lines = draft_text_lines(t->text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Lines step down the text's own y, so the step is taken before the placement and turns with
    // the text.
    const D_POINT local{0, -pitch * static_cast<double>(k), 0};
    D_POINT at;
    mat4_xform_point(&placement, &local, &at);
    if (drawing_doc_seams.add_text)
      drawing_doc_seams.add_text(document_of(walk), at.x, at.y, t->style.width_factor / 100.0, h, 1.0, 0,
                                 SectionExportCodes(lines[k]).c_str());
  }
}

void export_dimension(ENT_HEADER* object, const OMOD_WALK* walk) {
  const auto* d = ent_data_as<DIM_REC>(object);
  DIM_SUMMARY summary;
  dim_export_record(d, &summary);
  if (summary.kind != DIM_KIND_LINEAR) return;
  const double tol = geo_tolerance;
  const D_POINT e0 = d->ends[0], e1 = d->ends[1];
  // Judged in the dimension's own frame, before any matrix: 1 when the ends share x, 0 when they
  // share y, 2 for a slanted one. Ends that coincide give 1, as x is compared first.
  const int orientation = std::fabs(e0.x - e1.x) <= tol ? 1 : std::fabs(e0.y - e1.y) <= tol ? 0 : 2;
  MAT4 m = d->frame;
  if (walk->transform) mat4_premultiply(&m, walk->transform);
  D_POINT p1 = d->objects[0], p2 = d->objects[1], p3 = e0;
  mat4_xform_point(&m, &p1, &p1);
  mat4_xform_point(&m, &p2, &p2);
  mat4_xform_point(&m, &p3, &p3);
  // A dimension without a template shows the bare value, written "<>". Only the first line goes to
  // the document.
  const std::vector<std::string> lines =
      d->style.text_template ? draft_text_lines(d->style.text_template) : std::vector<std::string>{"<>"};
  std::string text;
  const int flags = SectionDimensionText(lines.empty() ? std::string() : lines[0], &text);
  // The offset runs from the first measured point to the first end of the dimension line, both
  // already transformed.
  const double a[2] = {p1.x, p1.y}, b[2] = {p2.x, p2.y}, offset[2] = {p3.x - p1.x, p3.y - p1.y};
  if (drawing_doc_seams.add_dimension)
    drawing_doc_seams.add_dimension(document_of(walk), a, b, offset, orientation, text.c_str(), flags);
}

}  // namespace

std::string SectionExportCodes(const std::string& text) {
  static const char* const kCodes[][2] = {{"%%d", "&01"}, {"%%c", "&02"}, {"%%p", "&03"}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& code : kCodes)
      if (text.compare(i, 3, code[0]) == 0) {
        out += code[1];
        i += 3;
        replaced = true;
        break;
      }
    if (!replaced) out += text[i++];
  }
  return out;
}

int SectionDimensionText(const std::string& line, std::string* text) {
  // Only the first "<>" stands for the value; a later one stays in the text. "L=<> mm" gives "L=~
  // mm" with flags 1, 4 and 0x80 (0x85), and a bare "<>" gives an empty text with flag 1.
  const std::size_t at = line.find("<>");
  if (at == std::string::npos) {
    *text = SectionExportCodes(line);
    return 12;
  }
  int flags = 1;
  text->assign(line, 0, at);
  if (!text->empty()) {
    flags = 5;
    *text += '~';
  }
  if (at + 2 < line.size()) {
    flags |= 0x80;
    *text += line.substr(at + 2);
  }
  if (!text->empty()) *text = SectionExportCodes(*text);
  return flags;
}

int SectionExportItem(ENT_HEADER* element, OMOD_WALK* walk) {
  if (!element) return 1;
  const int style = SectionLineStyle(walk->extra, walk->line_type);
  switch (walk->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(element);
      add_line(walk, l->start, l->end, style);
      break;
    }
    case OT_CIRCLE: add_circle(walk, *ent_data_as<CIRCLE_DATA>(element), style); break;
    case OT_FRAME: export_frame(element, walk, style); break;
    case OT_TEXT: export_text(element, walk); break;
    case OT_DIM: export_dimension(element, walk); break;
    default: break;
  }
  return 1;
}

int SectionExportWalk(void* document) {
  for (ENT_HEADER* e = section_working_list.first; e;) {
    // The next link is read before the walk, so the loop does not depend on this object's links
    // afterwards.
    ENT_HEADER* next = e->links[0].next;
    OMOD_WALK w;
    omod_walk_init(&w);
    w.mode = 0;
    // A hatch answered with 3 here is not walked into, so its members do not reach
    // SectionExportItem as well.
    w.pre = &SectionExportHatch;
    w.element = &SectionExportItem;
    w.user[0] = reinterpret_cast<std::intptr_t>(document);
    if (omod_walk_object(e, &w) == 0) break;
    e = next;
  }
  return 1;
}
