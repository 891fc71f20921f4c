/*
 * Reads a stream of fixed 28-byte records and turns its lines, circles and arcs into scene
 * elements in the plane z = 0. frg_import_file drives it: the record's code picks the case, and
 * the reals decoded by real48_convert go through import_add_element into the caller's list or a
 * local group list. A group's end hands that list to frg_make_path_from_group, and the skip codes
 * move on by whole records. With collect, elements still in import_elements at the end wait there
 * for import_flush_elements.
 */
#include "scene/import/frg/frg.h"

#include <cmath>
#include <cstring>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "scene/drafting/drafting.h"
#include "scene/import/frg/import_buffer.h"

namespace {

constexpr int kFrgColour = 9;
constexpr int kProgressTitle = 5176;
constexpr double kTwoPi = 6.283185307179586;

enum FrgCode : std::int16_t {
  FRG_LINE = 1,
  FRG_CIRCLE = 2,
  FRG_ARC = 3,
  FRG_GROUP_START = 9,
  FRG_GROUP_END = 10,
  FRG_SKIP_PAIRS = 11,
  FRG_SKIP_HEAD = 17,
  FRG_SKIP_BODY = 20,
};

// The record is kept as raw bytes and decoded at byte offsets, so padding and alignment play no
// part. The four reals start at byte 4: real(3) takes bytes 22 to 27, the last of the 28.
struct FrgRecord {
  std::uint8_t bytes[FRG_RECORD];
  std::int16_t i16_at(int at) const {
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  std::int32_t i32_at(int at) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
  }
  double real(int k) const {
    std::uint8_t r[6];
    std::memcpy(r, bytes + 4 + 6 * k, 6);
    double v = 0;
    real48_convert(REAL48_TO_DOUBLE, r, &v);
    return v;
  }
};

bool read_record(BFS* s, FrgRecord* r) { return bfs_read(s, r->bytes, FRG_RECORD) == FRG_RECORD; }

double polar_angle(double x, double y) {
  double a = std::atan2(y, x);
  if (a < 0) a += kTwoPi;
  return a;
}

// The arc of the two records: the first its start (A, B) and end (C, D), the
// second its centre (A, B), radius C and direction D (negative: clockwise).
ARC_DATA frg_arc(const FrgRecord& ends, const FrgRecord& circle) {
  ARC_DATA a{};
  const double cx = circle.real(0), cy = circle.real(1), r = circle.real(2);
  const double start = polar_angle(ends.real(0) - cx, ends.real(1) - cy);
  double end = polar_angle(ends.real(2) - cx, ends.real(3) - cy);
  // Both angles start within one turn from 0, so an end below the start has passed 0. From 350 to
  // 10 degrees the end becomes 370 and the sweep 20; a negative direction then turns it into -340.
  if (end < start) end += kTwoPi;
  double sweep = end - start;
  if (circle.real(3) < 0) sweep -= kTwoPi;
  a.radius = r;
  a.normal = {0, 0, 1};
  a.centre = {cx, cy, 0};
  a.start_angle = start;
  a.sweep = sweep;
  // The end points come from the radius and the angles, so they lie on the circle even when the
  // file's points are slightly off it.
  a.start = {cx + r * std::cos(start), cy + r * std::sin(start), 0};
  a.end = {cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep), 0};
  return a;
}

// A progress level over the file's bytes that closes with its scope.
class FrgProgress {
 public:
  explicit FrgProgress(std::int32_t total) {
    if (geo_progress.begin) level_ = geo_progress.begin(txt_load(kProgressTitle), total, nullptr);
  }
  ~FrgProgress() {
    if (geo_progress.end && level_ >= 0) geo_progress.end(level_, 0);
  }
  void step(std::int32_t at) {
    if (geo_progress.step && level_ >= 0) geo_progress.step(level_, at);
  }
  FrgProgress(const FrgProgress&) = delete;
  FrgProgress& operator=(const FrgProgress&) = delete;

 private:
  // Stays -1 when there is no begin callback, and then step and the destructor do nothing.
  int level_ = -1;
};

}  // namespace

void real48_convert(int direction, std::uint8_t r48[6], double* value) {
  if (direction == REAL48_TO_DOUBLE) {
    if (r48[0] == 0) {
      *value = 0.0;
      return;
    }
    std::uint64_t mantissa = 0;
    for (int i = 4; i >= 1; --i) mantissa = (mantissa << 8) | r48[i];
    mantissa |= static_cast<std::uint64_t>(r48[5] & 0x7F) << 32;
    // The exponent is rebased by 894 and the 39-bit mantissa moved up 13 places to fill 52. For
    // 1.0 the first byte is 129, and 129 + 894 gives 1023, the exponent field of a double 1.0.
    const std::uint64_t bits = (static_cast<std::uint64_t>(r48[5] >> 7) << 63) |
                               (static_cast<std::uint64_t>(r48[0] + 894) << 52) | (mantissa << 13);
    std::memcpy(value, &bits, 8);
    return;
  }
  std::uint64_t bits;
  std::memcpy(&bits, value, 8);
  const auto exponent = static_cast<std::uint32_t>((bits >> 52) & 0x7FF);
  std::memset(r48, 0, 6);
  // Zero and subnormal doubles become six zero bytes, which read back as 0.0.
  if (exponent == 0) return;
  const std::uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) >> 13;  // top 39 bits
  r48[0] = static_cast<std::uint8_t>((exponent - 894) & 0xFF);
  for (int i = 1; i <= 4; ++i) r48[i] = static_cast<std::uint8_t>(mantissa >> (8 * (i - 1)));
  r48[5] = static_cast<std::uint8_t>(((mantissa >> 32) & 0x7F) | ((bits >> 63) << 7));
}

int frg_skip_bytes(std::int32_t bytes, BFS* stream) {
  if (bytes < 0) {
    bfs_seek(stream, -1);
    return 0;
  }
  // Rounds up to whole records: 30 bytes give 57 / 28 = 2 records, 0 bytes give none and succeed.
  // The 64-bit sum cannot overflow for a count near the int32 limit.
  const std::int64_t records = (static_cast<std::int64_t>(bytes) + FRG_RECORD - 1) / FRG_RECORD;
  // A count past the end would only read to it, short: go there at once.
  if (records * FRG_RECORD > bfs_bytes_left(stream)) {
    bfs_seek(stream, -1);
    return 0;
  }
  FrgRecord r;
  for (std::int64_t i = 0; i < records; ++i)
    if (!read_record(stream, &r)) return 0;
  return 1;
}

int frg_make_path_from_group(ENT_LIST* group, ENT_LIST* target) {
  PATH_DATA* d = nullptr;
  ENT_HEADER* path = path_new(nullptr, &d);
  if (!path) return 0;
  while (ENT_HEADER* e = group->first) {
    lst_remove(group, e);
    lst_append(&d->members, e);
    e->owner = path;
  }
  if (!group_update_extents(path)) {
    // The members go back in their order before the path is destroyed, so they do not go with it
    // and stay with the caller.
    while (ENT_HEADER* e = d->members.first) {
      lst_remove(&d->members, e);
      e->owner = nullptr;
      lst_append(group, e);
    }
    obj_destroy(path, nullptr);
    return 0;
  }
  lst_append(target, path);
  return 1;
}

std::int32_t frg_import_file(BFS* stream, ENT_LIST* list, int collect) {
  // The end of the file ends the records; it is no error here.
  const std::uint8_t quiet = stream->quiet_eof;
  stream->quiet_eof = 1;
  FrgProgress progress(static_cast<std::int32_t>(bfs_bytes_left(stream)));
  ENT_LIST group;
  lst_init(&group);
  bool group_open = false;
  std::int32_t read = 0;
  FrgRecord r;
  while (read_record(stream, &r)) {
    progress.step(static_cast<std::int32_t>(bfs_tell(stream)));
    ENT_LIST* to = group_open ? &group : list;
    const std::int16_t code = r.i16_at(2);
    bool ok = true;
    if (code == FRG_LINE || code == FRG_CIRCLE || code == FRG_ARC) {
      if (r.bytes[0] != 1) continue;
      if (code == FRG_LINE) {
        const LINE_DATA l{{r.real(0), r.real(1), 0}, {r.real(2), r.real(3), 0}};
        ok = import_add_element(OT_LINE, kFrgColour, &l, to, &import_elements, collect) != 0;
      } else if (code == FRG_CIRCLE) {
        const CIRCLE_DATA c{r.real(2), {0, 0, 1}, {r.real(0), r.real(1), 0}};
        ok = import_add_element(OT_CIRCLE, kFrgColour, &c, to, &import_elements, collect) != 0;
      } else {
        FrgRecord second;
        if (!read_record(stream, &second)) break;
        const ARC_DATA a = frg_arc(r, second);
        ok = import_add_element(OT_ARC, kFrgColour, &a, to, &import_elements, collect) != 0;
      }
      if (!ok) break;
      // Counts elements, not objects: a group of three lines adds 3 though it becomes one Path.
      ++read;
    } else if (code == FRG_GROUP_START) {
      if (!collect && r.i16_at(0) == FRG_GROUP_START) group_open = true;
    } else if (code == FRG_GROUP_END) {
      if (collect || !group_open) continue;
      group_open = false;
      if (group.first && !frg_make_path_from_group(&group, list)) break;
    } else if (code == FRG_SKIP_PAIRS) {
      // The division comes first and drops the remainder: 25 gives 2 pairs, so 4 records or 112
      // bytes.
      if (!frg_skip_bytes(r.i16_at(0) / 10 * 2 * FRG_RECORD, stream)) break;
    } else if (code == FRG_SKIP_HEAD) {
      if (!frg_skip_bytes(r.i32_at(0), stream)) break;
    } else if (code == FRG_SKIP_BODY) {
      if (!frg_skip_bytes(r.i32_at(10), stream)) break;
    }
  }
  // Holds something only if a group was still open when reading stopped or could not become a
  // Path; no other list has those elements.
  obj_destroy_list(&group);
  stream->quiet_eof = quiet;
  return read;
}
