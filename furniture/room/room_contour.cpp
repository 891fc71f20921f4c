/*
 * Turns a room's contour into bytes and back. Packing appends the four header numbers, then the
 * points, then the edges, through helpers that shift values out low byte first, so the host's byte
 * order doesn't matter. Unpacking reads the same offsets and trusts no count or point number until
 * it is checked. The two functions must change together, along with the record sizes in the
 * header, because the reader steps by those sizes and not by what the writer put out.
 */
#include "furniture/room/room_contour.h"

#include <cstring>

namespace {

void contour_put(std::vector<std::uint8_t>* out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void contour_put_f64(std::vector<std::uint8_t>* out, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  contour_put(out, u, 8);
}
std::uint64_t contour_get(const std::uint8_t* at, int n) {
  std::uint64_t v = 0;
  // The byte is widened to 64 bits before the shift; as an int it could not be shifted by 32 or
  // more.
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return v;
}
std::int32_t contour_i32(const std::uint8_t* at) { return static_cast<std::int32_t>(contour_get(at, 4)); }
double contour_f64(const std::uint8_t* at) {
  const std::uint64_t u = contour_get(at, 8);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

}  // namespace

void RoomContourPack(const ROOM_CONTOUR& c, std::vector<std::uint8_t>* out) {
  contour_put(out, static_cast<std::uint32_t>(c.points.size()), 4);
  contour_put(out, static_cast<std::uint32_t>(c.edges.size()), 4);
  contour_put(out, static_cast<std::uint32_t>(c.next_wall), 4);
  contour_put(out, static_cast<std::uint32_t>(c.next_opening), 4);
  for (const ROOM_POINT& p : c.points) {
    contour_put_f64(out, p.x);
    contour_put_f64(out, p.y);
    contour_put_f64(out, p.z);
    contour_put(out, static_cast<std::uint16_t>(p.flags), 2);
    out->push_back(p.extra);
  }
  for (const ROOM_EDGE& e : c.edges)
    for (std::int32_t v : {e.first, e.middle, e.second, e.wall_no, e.changed, e.hidden})
      contour_put(out, static_cast<std::uint32_t>(v), 4);
}

int RoomContourUnpack(const std::uint8_t* bytes, std::size_t size, ROOM_CONTOUR* out, std::size_t* used,
                      RoomContourError* error) {
  *out = ROOM_CONTOUR{};
  *used = 0;
  // Points already read are dropped too, and *used stays 0.
  const auto fail = [&](RoomContourError why) {
    *out = ROOM_CONTOUR{};
    *error = why;
    return 0;
  };
  if (!bytes || size < ROOM_CONTOUR_HEADER_BYTES) return fail(RCE_SHORT_HEADER);
  const std::int32_t n = contour_i32(bytes);
  const std::int32_t m = contour_i32(bytes + 4);
  if (n < 0 || m < 0) return fail(RCE_BAD_COUNT);
  // Counts are checked against the bytes left before anything is allocated.
  const std::size_t left = size - ROOM_CONTOUR_HEADER_BYTES;
  const std::size_t points = static_cast<std::size_t>(n);
  const std::size_t edges = static_cast<std::size_t>(m);
  // Dividing the bytes left avoids a product that could overflow. With 94 bytes, 78 follow the
  // header: 2 points fit (78 / 27), and the 24 bytes after them hold 1 edge.
  if (points > left / ROOM_POINT_BYTES) return fail(RCE_BAD_COUNT);
  if (edges > (left - points * ROOM_POINT_BYTES) / ROOM_EDGE_BYTES) return fail(RCE_BAD_COUNT);
  out->next_wall = contour_i32(bytes + 8);
  out->next_opening = contour_i32(bytes + 12);
  const std::uint8_t* at = bytes + ROOM_CONTOUR_HEADER_BYTES;
  out->points.resize(points);
  for (ROOM_POINT& p : out->points) {
    p.x = contour_f64(at);
    p.y = contour_f64(at + 8);
    p.z = contour_f64(at + 16);
    p.flags = static_cast<std::int16_t>(contour_get(at + 24, 2));
    p.extra = at[26];
    at += ROOM_POINT_BYTES;
  }
  out->edges.resize(edges);
  for (ROOM_EDGE& e : out->edges) {
    e.first = contour_i32(at);
    e.middle = contour_i32(at + 4);
    e.second = contour_i32(at + 8);
    e.wall_no = contour_i32(at + 12);
    e.changed = contour_i32(at + 16);
    e.hidden = contour_i32(at + 20);
    at += ROOM_EDGE_BYTES;
    const auto in_range = [n](std::int32_t k) { return k >= 1 && k <= n; };
    // Zero passes only as the middle point, where it means a straight wall.
    if (!in_range(e.first) || !in_range(e.second) || (e.middle != 0 && !in_range(e.middle))) return fail(RCE_BAD_EDGE);
  }
  *used = static_cast<std::size_t>(at - bytes);
  *error = RCE_NONE;
  return 1;
}
