/*
 * Translates between a packed long-element row and an element description, one function for each
 * direction. The type number picks the kind, and the kind picks which columns are read or written.
 * The small helpers hold the offsets and the byte order, and both directions go through them, so a
 * change to a helper pair must be made on both sides. Cut parameters serve three purposes: corner
 * cuts of a panel, ends of a profile and dimensions of a balustrade.
 */
#include "furniture/room/long_defaults.h"

#include <cmath>
#include <cstring>

#include "furniture/elements/elem_desc.h"
#include "furniture/plugins/include/ordel/event_plugin.h"

namespace {

// Lowest byte first, for n up to 8: the bytes 10 27 00 00 (hex) give 10000.
std::uint64_t get_u(const std::uint8_t* at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return v;
}
void put_u(std::uint8_t* at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::int32_t get_i32(const std::uint8_t* at) { return static_cast<std::int32_t>(get_u(at, 4)); }
void put_i32(std::uint8_t* at, std::int32_t v) { put_u(at, static_cast<std::uint32_t>(v), 4); }
double get_f64(const std::uint8_t* at) {
  const std::uint64_t u = get_u(at, 8);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
void put_f64(std::uint8_t* at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  put_u(at, u, 8);
}
// Ids are kept as their 20 stored bytes on both sides.
ObjId get_id(const std::uint8_t* at) {
  ObjId id;
  std::memcpy(id.data(), at, id.size());
  return id;
}
void put_id(std::uint8_t* at, const ObjId& id) { std::memcpy(at, id.data(), id.size()); }
bool is_null(const ObjId& id) {
  for (std::uint8_t b : id)
    if (b) return false;
  return true;
}

// Each end has four doubles in a row, so parameter 2 of end 1 lies 8 * (4 * 1 + 2) = 48 bytes
// after the first.
double cut_par(const std::uint8_t* row, int end, int i) { return get_f64(row + ORDEL_LONG_CUT_PARS + 8 * (4 * end + i)); }
void put_cut_par(std::uint8_t* row, int end, int i, double v) { put_f64(row + ORDEL_LONG_CUT_PARS + 8 * (4 * end + i), v); }

// An attachment from three ids in the order main, third, second (mill, t,
// mt): flag bits 0, 1, 2 tell which are set.
ElemAttach attach_of(const ObjId& mill, const ObjId& third, const ObjId& mt) {
  ElemAttach a;
  a.profile = mill;
  a.colour = mt;
  std::memcpy(a.extra.data(), third.data(), third.size());
  // With mill and mt set and no third id the flags are 1 | 4 = 5.
  a.flags = static_cast<std::uint8_t>((is_null(mill) ? 0 : 1) | (is_null(third) ? 0 : 2) | (is_null(mt) ? 0 : 4));
  return a;
}
// Does not look at the flag bit. attach_of copies a null third id as well, so an attachment made
// without one gives a null id here.
ObjId third_of(const ElemAttach& a) {
  ObjId id;
  std::memcpy(id.data(), a.extra.data(), id.size());
  return id;
}

const std::uint8_t* side_id(const std::uint8_t* row, int side, int part) {  // part 0 mill, 1 t, 2 mt
  return row + ORDEL_LONG_SIDE_IDS + ORDEL_CONFIG_ID_SIZE * (3 * side + part);
}
std::uint8_t* side_id(std::uint8_t* row, int side, int part) {
  return row + ORDEL_LONG_SIDE_IDS + ORDEL_CONFIG_ID_SIZE * (3 * side + part);
}
// The edge columns start with mt, unlike the side columns, which start with mill. The part numbers
// of the two helpers are therefore not interchangeable.
const std::uint8_t* edge_id(const std::uint8_t* row, int end, int part) {  // part 0 mt, 1 mill, 2 t
  return row + ORDEL_LONG_EDGE_IDS + ORDEL_CONFIG_ID_SIZE * (3 * end + part);
}
std::uint8_t* edge_id(std::uint8_t* row, int end, int part) {
  return row + ORDEL_LONG_EDGE_IDS + ORDEL_CONFIG_ID_SIZE * (3 * end + part);
}

// A profile end: the cut kind, its first parameter as the angle, the other
// three in the record's spare bytes.
ElemEnd end_of(const std::uint8_t* row, int end) {
  ElemEnd e;
  e.mitre = get_i32(row + ORDEL_LONG_CUTS + 4 * end);
  e.angle = cut_par(row, end, 0);
  // Parameters 1, 2 and 3 land at bytes 0, 8 and 16 of the spare area; put_end reads them from the
  // same places.
  for (int i = 1; i < 4; ++i) put_f64(e.rest.data() + 8 * (i - 1), cut_par(row, end, i));
  return e;
}
void put_end(std::uint8_t* row, int end, const ElemEnd& e) {
  put_i32(row + ORDEL_LONG_CUTS + 4 * end, e.mitre);
  put_cut_par(row, end, 0, e.angle);
  for (int i = 1; i < 4; ++i) put_cut_par(row, end, i, get_f64(e.rest.data() + 8 * (i - 1)));
}

// A stored number as a whole one (0 when it is none or out of range).
std::int32_t whole(double v) {
  // The range is tested before the cast because converting a NaN or too large a double to an
  // integer is undefined. The fraction is dropped: 2.9 gives 2, -2.9 gives -2 and 3e9 gives 0.
  return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<std::int32_t>(v) : 0;
}

// The balustrade's dimensions after d1 and d2: p12..p14, p21..p24.
constexpr int kRailPars[7][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};

}  // namespace

// There is no range check: a negative type counts as a panel and one above 9 as a profile.
int LongDefaultKind(int n) {
  if (n <= 2) return ELEM_PANEL;
  return n == 7 ? ELEM_BALUSTRADE : ELEM_PROFILE;
}

// The description must be a valid one on entry, because whatever it holds is freed before it is
// filled again.
void LongDescFromRow(int n, const std::uint8_t* row, ElemDesc* d) {
  ElemDescFree(d);
  *d = ElemDesc{};
  d->kind = LongDefaultKind(n);
  d->sub_kind = get_i32(row + ORDEL_LONG_TYPE);
  d->element = get_id(row + ORDEL_LONG_LLID);
  // A row without an element id takes its type from its position, so an all-zero row 5 gets type 5
  // and not 0. With an id the row's own type stands, while the kind still follows n.
  if (is_null(d->element)) d->sub_kind = n;
  d->common_int = get_i32(row + ORDEL_LONG_ACOVER);
  d->common_real = get_f64(row + ORDEL_LONG_HFROMFLOOR);
  d->editing = LONG_DEFAULT_MARKER;
  const ObjId material = get_id(row + ORDEL_LONG_MTID);
  double dims[4];
  for (int i = 0; i < 4; ++i) dims[i] = get_f64(row + ORDEL_LONG_DIMS + 8 * i);

  if (d->kind == ELEM_PANEL) {
    // The clearing has to come before the values, or it would wipe them.
    ElemPanelBlockClear(&d->panel);
    ElemPanelBlock& p = d->panel;
    p.material = material;
    for (int i = 0; i < 4; ++i) p.sizes[i] = dims[i];
    for (int s = 0; s < 4; ++s) {
      p.sides[s].value = get_f64(row + ORDEL_LONG_SIDE_VALUES + 8 * s);
      p.sides[s].attach = attach_of(get_id(side_id(row, s, 0)), get_id(side_id(row, s, 1)), get_id(side_id(row, s, 2)));
    }
    for (int e = 0; e < 4; ++e) {
      ElemCorner& c = p.corners[e];
      c.cut.type = get_i32(row + ORDEL_LONG_CUTS + 4 * e);
      for (int i = 0; i < 4; ++i) c.cut.v[i] = cut_par(row, e, i);
      // The parts are asked for as 1, 2, 0 because attach_of wants mill, t, mt while the edge
      // columns begin with mt.
      c.attach = attach_of(get_id(edge_id(row, e, 1)), get_id(edge_id(row, e, 2)), get_id(edge_id(row, e, 0)));
    }
  } else if (d->kind == ELEM_PROFILE) {
    d->profile.profile = material;
    d->profile.length = dims[0];
    d->profile.start = end_of(row, 0);
    d->profile.finish = end_of(row, 1);
  } else {
    d->rail.material = material;
    d->rail.dims[0] = dims[0];
    d->rail.dims[1] = dims[1];
    // Entry i of the table feeds dims[2 + i]: for i = 3 it names end 1, parameter 0, which becomes
    // dims[5]. Parameter 0 of end 0 is not used by this kind.
    for (int i = 0; i < 7; ++i) d->rail.dims[2 + i] = cut_par(row, kRailPars[i][0], kRailPars[i][1]);
    d->rail.run_form = whole(cut_par(row, 2, 0));
  }
}

// The row must already hold its stored bytes, since only the kind's own columns are overwritten
// and the balustrade branch reads one back. There a stored run form of 2.5 stays while run_form is
// 2, and becomes 3 once run_form is 3.
void LongDescToRow(const ElemDesc& d, std::uint8_t* row) {
  put_id(row + ORDEL_LONG_LLID, d.element);
  put_i32(row + ORDEL_LONG_ACOVER, d.common_int);
  put_f64(row + ORDEL_LONG_HFROMFLOOR, d.common_real);
  if (d.kind == ELEM_PANEL) {
    const ElemPanelBlock& p = d.panel;
    put_id(row + ORDEL_LONG_MTID, p.material);
    for (int i = 0; i < 4; ++i) put_f64(row + ORDEL_LONG_DIMS + 8 * i, p.sizes[i]);
    for (int s = 0; s < 4; ++s) {
      const ElemAttach& a = p.sides[s].attach;
      put_f64(row + ORDEL_LONG_SIDE_VALUES + 8 * s, p.sides[s].value);
      put_id(side_id(row, s, 0), a.profile);
      put_id(side_id(row, s, 1), third_of(a));
      put_id(side_id(row, s, 2), a.colour);
    }
    for (int e = 0; e < 4; ++e) {
      const ElemCorner& c = p.corners[e];
      put_i32(row + ORDEL_LONG_CUTS + 4 * e, c.cut.type);
      for (int i = 0; i < 4; ++i) put_cut_par(row, e, i, c.cut.v[i]);
      // Mirrors the reordering on reading: colour goes to the mt column, profile to mill and the
      // third id to t.
      put_id(edge_id(row, e, 0), c.attach.colour);
      put_id(edge_id(row, e, 1), c.attach.profile);
      put_id(edge_id(row, e, 2), third_of(c.attach));
    }
  } else if (d.kind == ELEM_PROFILE || d.kind == ELEM_BENT_PROFILE) {
    // Bent profiles share these columns, although LongDescFromRow makes no description of that
    // kind itself.
    put_id(row + ORDEL_LONG_MTID, d.profile.profile);
    put_f64(row + ORDEL_LONG_DIMS, d.profile.length);
    put_end(row, 0, d.profile.start);
    put_end(row, 1, d.profile.finish);
  } else if (d.kind == ELEM_BALUSTRADE) {
    put_id(row + ORDEL_LONG_MTID, d.rail.material);
    put_f64(row + ORDEL_LONG_DIMS, d.rail.dims[0]);
    put_f64(row + ORDEL_LONG_DIMS + 8, d.rail.dims[1]);
    for (int i = 0; i < 7; ++i) put_cut_par(row, kRailPars[i][0], kRailPars[i][1], d.rail.dims[2 + i]);
    // The run form is a whole number; a stored fraction stays while it agrees.
    if (whole(cut_par(row, 2, 0)) != d.rail.run_form) put_cut_par(row, 2, 0, d.rail.run_form);
  }
}
