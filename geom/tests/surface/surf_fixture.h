// The object model for the body builders' tests, and measures of what they
// build: the pieces of a shell or a body, their volume, their free edges.
#pragma once

#include <cmath>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/model/o_list.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/solid/mass_props.h"
#include "geom/surface/surf_state.h"
#include "geom/tests/model/model_fixture.h"

namespace surf_test {

struct Measure {
  int pieces = 0;
  int faces = 0;
  int free_edges = 0;
  double volume = 0;
  std::vector<std::int16_t> ids;
  std::vector<int> face_sizes;  // vertices of each piece's faces, piece after piece
  std::vector<std::uint8_t> materials;
};

// Reads `count` pieces in stream form from the chunks.
inline Measure measure_chunks(const LST_HEAD& chunks, int count) {
  Measure m;
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
  BSTREAM_POS pos{chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  for (int i = 0; i < count; ++i) {
    bstream_reader_open(pos);
    const int ok = cntr_stream_get(r);
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    EXPECT_TRUE(ok);
    if (!ok) break;
    ++m.pieces;
    m.ids.push_back(r->id);
    m.faces += r->nf;
    for (int k = 1; k <= r->ne; ++k)
      if (r->sides[k].face_a == 0 || r->sides[k].face_b == 0) ++m.free_edges;
    for (int f = 1; f <= r->nf; ++f) {
      m.materials.push_back(r->faces[f].material);
      std::vector<int> uses;
      if (cntr_loop_uses(r, r->rings[r->faces[f].ring].edge, &uses)) m.face_sizes.push_back(static_cast<int>(uses.size()));
    }
    MASS_PROPS_ACC acc{};
    acc.density = 1;
    acc.request[MP_VOLUME] = 1;
    mass_props_volume_integrals(&acc, r);
    m.volume += acc.result[MP_VOLUME];
  }
  cntr_free(&r);
  return m;
}

inline Measure measure_body(ENT_HEADER* body) {
  const BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  EXPECT_NE(s, nullptr);
  return s ? measure_chunks(s->chunks, s->pieces) : Measure{};
}

// Every body of an object (itself, or the members of its Group).
inline Measure measure_object(ENT_HEADER* object) {
  if (object->type == OT_BREP) return measure_body(object);
  Measure all;
  for (ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(object)->members.first; e; e = e->links[0].next) {
    const Measure m = measure_body(e);
    all.pieces += m.pieces;
    all.faces += m.faces;
    all.free_edges += m.free_edges;
    all.volume += m.volume;
  }
  return all;
}

// The volume of the solid whose surface is the stack of similar rings of area
// k·ρ² at heights z (a closed chain round its profile, or ended by flat caps).
inline double ring_stack_volume(const std::vector<double>& rho, const std::vector<double>& z, double k) {
  double v = 0;
  for (std::size_t i = 1; i < rho.size(); ++i) {
    const double a1 = k * rho[i - 1] * rho[i - 1], a2 = k * rho[i] * rho[i];
    v += (z[i] - z[i - 1]) / 3 * (a1 + a2 + std::sqrt(a1 * a2));
  }
  return std::fabs(v);
}

// The area factor of a regular n-gon: area = k ρ².
inline double ngon_factor(int n) { return n / 2.0 * std::sin(GEO_TWO_PI / n); }

class SurfTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_segments_ = surf_state.segment_count_setting;
    surf_state.poly_counter = -32767;
  }
  void TearDown() override {
    surf_state.segment_count_setting = saved_segments_;
    ModelTest::TearDown();
  }
  static ENT_HEADER* arc(D_POINT centre, double radius, double a0, double sweep, D_POINT normal = {0, 0, 1}) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    auto* a = ent_data_as<ARC_DATA>(e);
    a->radius = radius;
    a->normal = normal;
    a->centre = centre;
    a->start_angle = a0;
    a->sweep = sweep;
    a->start = {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0), centre.z};
    a->end = {centre.x + radius * std::cos(a0 + sweep), centre.y + radius * std::sin(a0 + sweep), centre.z};
    return e;
  }
  static ENT_HEADER* circle(D_POINT centre, double radius, D_POINT normal = {0, 0, 1}) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    auto* c = ent_data_as<CIRCLE_DATA>(e);
    c->radius = radius;
    c->normal = normal;
    c->centre = centre;
    return e;
  }
  // A Path of the members in order.
  static ENT_HEADER* path(std::initializer_list<ENT_HEADER*> members) {
    ENT_HEADER* p = composite(OT_PATH);
    for (ENT_HEADER* m : members) add(p, m);
    return p;
  }

 private:
  std::int16_t saved_segments_ = 24;
};

}  // namespace surf_test
