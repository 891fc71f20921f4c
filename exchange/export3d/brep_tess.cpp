/*
 * Feeds the rings of each face to the GLU tessellator and passes the resulting triangles to the
 * hooks. The callbacks only collect corner numbers and border flags in a TessState, which is
 * reused from face to face. Triangles are handed on after the whole face has succeeded. The hooks
 * therefore see the vertices first, then for each face its start, triangles and end, and last the
 * count.
 */
#include "exchange/export3d/brep_tess.h"

#include <GL/glu.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "geom/solid/cntr.h"

BREP_TESS_HOOKS brep_tess_hooks{};

namespace {

struct TessVert {
  double xyz[3];
  int number;
};

struct TessState {
  // A deque, because GLU holds pointers to these entries until the polygon ends, and push_back on
  // a deque does not move existing elements.
  std::deque<TessVert> pool;
  std::vector<int> corners;       // three per triangle
  std::vector<unsigned char> on_border;  // one per corner: the side from it is the face's border
  unsigned char edge_flag = 1;
  bool failed = false;
};

void GLAPIENTRY cb_vertex(void* vertex, void* data) {
  auto* s = static_cast<TessState*>(data);
  s->corners.push_back(static_cast<TessVert*>(vertex)->number);
  s->on_border.push_back(s->edge_flag);
}
void GLAPIENTRY cb_edge_flag(GLboolean flag, void* data) { static_cast<TessState*>(data)->edge_flag = flag ? 1 : 0; }
void GLAPIENTRY cb_error(GLenum, void* data) { static_cast<TessState*>(data)->failed = true; }
void GLAPIENTRY cb_begin(GLenum, void*) {}

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

// A side of a triangle that lies on the border is shown unless the record's
// edge there is hidden.
unsigned hidden_bits(const CNTR* r, const int* c, const unsigned char* border) {
  unsigned hidden = 0;
  for (int i = 0; i < 3; ++i) {
    // A side inside the face gets e = 0 and is hidden without a search. The sign of a found edge
    // is dropped before it is used as an index.
    const int e = border[i] ? cntr_find_edge(r, c[i], c[(i + 1) % 3]) : 0;
    if (!e || (r->edges[e < 0 ? -e : e].flags & BREP_EDGE_HIDDEN)) hidden |= 1u << i;
  }
  return hidden;
}

// The triangles of face f into the state; false when the cutter refused it.
bool cut_face(GLUtesselator* tess, const CNTR* r, int f, TessState* s) {
  s->pool.clear();
  s->corners.clear();
  s->on_border.clear();
  s->failed = false;
  s->edge_flag = 1;
  const CNTR_PLANE* plane = r->planes ? &r->planes[f] : nullptr;
  // A normal of 0, 0, 0 makes GLU work one out from the points.
  gluTessNormal(tess, plane ? plane->a : 0, plane ? plane->b : 0, plane ? plane->c : 0);
  gluTessBeginPolygon(tess, s);
  std::vector<int> uses;
  for (int k = r->faces[f].ring; k > 0 && k <= r->nr; k = r->rings[k].next) {
    if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) {
      // Only the ring loop is left: gluTessEndPolygon must still run, as the same tessellator cuts
      // the next face.
      s->failed = true;
      break;
    }
    gluTessBeginContour(tess);
    for (int e : uses) {
      const int v = cntr_use_start(r, e);
      if (v < 1 || v > r->nv) {
        s->failed = true;
        continue;
      }
      const D_POINT& p = r->verts[v];
      s->pool.push_back(TessVert{{p.x, p.y, p.z}, v});
      gluTessVertex(tess, s->pool.back().xyz, &s->pool.back());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  return !s->failed && s->corners.size() % 3 == 0;
}

}  // namespace

int brep_tessellate(const CNTR* r) {
  if (!r || !r->faces || !r->rings || !r->sides) return 0;
  const BREP_TESS_HOOKS h = brep_tess_hooks;
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return 0;
  gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(cb_begin));
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(cb_vertex));
  // With an edge flag callback GLU emits separate triangles, no fans or strips, which is why the
  // corners can be read in threes.
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(cb_edge_flag));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(cb_error));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  if (h.vertex_list && !h.vertex_list(r)) return 0;
  TessState s;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring <= 0) continue;
    if (h.before_face && !h.before_face(r, f)) return 0;
    const bool cut = cut_face(tess.get(), r, f, &s);
    if (cut && h.triangle) {
      for (std::size_t t = 0; t + 2 < s.corners.size(); t += 3) {
        const int* c = &s.corners[t];
        if (!h.triangle(r, f, c, hidden_bits(r, c, &s.on_border[t]))) return 0;
      }
    }
    if (h.face_end && !h.face_end(r, f, cut ? 0 : 1)) return 0;
  }
  if (h.vertex_count && !h.vertex_count(r)) return 0;
  return 1;
}
