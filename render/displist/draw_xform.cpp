/*
 * Keeps one global drawing transform and applies it in place to the current item's vertex data.
 * draw_xform_set chooses the mode and derives the matrix, the normal matrix and the facing flag,
 * which the other functions then read, so it has to run first. Because the arrays are overwritten,
 * transforming the same loaded item twice would move it twice.
 */
#include "render/displist/draw_xform.h"

DRAW_XFORM draw_xform;

void draw_xform_set(const MAT4* matrix, const D_POINT* offset) {
  draw_xform.front_face = 1;
  MAT4 m;
  if (matrix) {
    draw_xform.mode = 2;
    m = *matrix;
  } else if (!offset) {
    // Switching off leaves the old matrix and normals in place, so readers must check mode first.
    draw_xform.mode = 0;
    return;
  } else {
    draw_xform.mode = 1;
    mat4_identity(&m);
  }
  if (offset) mat4_translate(&m, offset);
  for (int i = 0; i < 12; ++i) draw_xform.m[i] = m.m[i];
  mat4_normal_matrix(&m, draw_xform.normals);
  const double* a = m.m;
  // Determinant of the upper 3×3 part, expanded along its third column. A mirror in x, diagonal
  // (-1, 1, 1), gives -1 and so front_face 0.
  const double det = a[2] * (a[4] * a[9] - a[5] * a[8]) + a[6] * (a[1] * a[8] - a[0] * a[9]) +
                     a[10] * (a[0] * a[5] - a[1] * a[4]);
  if (det < 0) draw_xform.front_face = 0;
}

namespace {

void transform_triples(float* v, int count, bool translate) {
  const double* m = draw_xform.m;
  if (draw_xform.mode == 1) {
    if (!translate) return;
    // The offset is applied in single precision, as the vertices are stored.
    const float tx = static_cast<float>(m[3]), ty = static_cast<float>(m[7]), tz = static_cast<float>(m[11]);
    for (int i = 0; i < count; ++i, v += 3) {
      v[0] += tx;
      v[1] += ty;
      v[2] += tz;
    }
    return;
  }
  if (draw_xform.mode != 2) return;
  const double t = translate ? 1.0 : 0.0;
  for (int i = 0; i < count; ++i, v += 3) {
    // All three are read before the first write, since each result needs the old values.
    const double x = v[0], y = v[1], z = v[2];
    v[0] = static_cast<float>(m[0] * x + m[1] * y + m[2] * z + t * m[3]);
    v[1] = static_cast<float>(m[4] * x + m[5] * y + m[6] * z + t * m[7]);
    v[2] = static_cast<float>(m[8] * x + m[9] * y + m[10] * z + t * m[11]);
  }
}

}  // namespace

void draw_xform_positions() {
  if (draw_xform.item.vertices) transform_triples(draw_xform.item.vertices, draw_xform.item.vertex_count, true);
}

void draw_xform_positions_normals() {
  draw_xform_positions();
  // A pure translation leaves normals unchanged.
  if (draw_xform.mode != 2 || !draw_xform.item.normals) return;
  // Normals go by the inverse transpose, so that a non-uniform scale keeps
  // them square to the faces.
  const double* n = draw_xform.normals;
  float* v = draw_xform.item.normals;
  for (int i = 0; i < draw_xform.item.normal_count; ++i, v += 3) {
    const double x = v[0], y = v[1], z = v[2];
    v[0] = static_cast<float>(n[0] * x + n[1] * y + n[2] * z);
    v[1] = static_cast<float>(n[3] * x + n[4] * y + n[5] * z);
    v[2] = static_cast<float>(n[6] * x + n[7] * y + n[8] * z);
  }
}

void draw_xform_point(float point[3]) { transform_triples(point, 1, true); }

int draw_xform_box_item() {
  if (draw_xform.mode == 0) return 0;
  // With a transform on, primitives are clipped one by one instead of being judged by their box.
  draw_xform.clip_state = 2;
  draw_xform.clip_forced = 1;
  return 1;
}

int draw_override_active() { return draw_xform.override_record || draw_xform.override_table ? 1 : 0; }
