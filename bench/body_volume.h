// Volumes of the bodies a benchmark compares: ours from the pieces in the
// body's stream, Open CASCADE's from its global properties.
#pragma once

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>

#include "core/containers/bstream.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_ext.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

inline double bench_body_volume(ENT_HEADER* body) {
  const BREP_STREAM* entry = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  BSTREAM_POS pos{entry->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  double v6 = 0;
  for (int i = 0; i < entry->pieces; ++i) {
    bstream_reader_open(pos);
    cntr_stream_get(r);
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    cntr_volume6(r, &v6);
  }
  cntr_free(&r);
  return v6 / 6;
}

inline double bench_occt_volume(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}
