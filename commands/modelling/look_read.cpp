// The look file's reader: the entries after the header, each body entry's
// settings copied to the scene object with its look number. Every count and
// size is checked against the bytes left, so a damaged file stops the
// reading rather than running it past its end.
#include <cstring>
#include <cstdio>

#include "commands/modelling/look_bytes.h"
#include "commands/modelling/look_file.h"
#include "commands/program/program_commands.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo.h"

namespace {

using look_bytes::get;

struct Input {
  std::FILE* file;
  std::int64_t left;

  bool read(void* to, std::int64_t n) {
    if (n < 0 || n > left) return false;
    left -= n;
    return std::fread(to, 1, static_cast<std::size_t>(n), file) == static_cast<std::size_t>(n);
  }
  bool skip(std::int64_t n) {
    if (n < 0 || n > left) return false;
    left -= n;
    return std::fseek(file, static_cast<long>(n), SEEK_CUR) == 0;
  }
  int byte() {
    std::uint8_t b = 0;
    return read(&b, 1) ? b : -1;
  }
  bool i32(std::int32_t* v) {
    std::uint8_t raw[4];
    if (!read(raw, 4)) return false;
    *v = get<std::int32_t>(raw, 0);
    return true;
  }
};

struct Apply {
  const std::uint8_t* record;
  LOOK_ATTRS attrs;
};

void set(std::int32_t definition, ENT_HEADER* o, double v) { look_attr_set_number(definition, o, v); }

void look_apply_entry(const LOOK_ATTRS& a, const std::uint8_t* record, ENT_HEADER* o) {
  const std::int32_t material = get<std::int32_t>(record, 164);
  if (material == 0) {
    // No material: the settings go to 0; the mapping kind stays.
    for (const std::int32_t d : {a.material, a.scale_u, a.scale_v, a.shift_u, a.shift_v, a.angle, a.smooth, a.mult, a.mix})
      set(d, o, 0);
    return;
  }
  const std::uint32_t flags = get<std::uint32_t>(record, 168);
  const std::uint32_t mixing = get<std::uint32_t>(record, 176);
  set(a.material, o, material);
  const std::int32_t floats[] = {a.scale_u, a.scale_v, a.shift_u, a.shift_v, a.angle};
  for (int i = 0; i < 5; ++i) set(floats[i], o, get<float>(record, 184 + 4 * static_cast<std::size_t>(i)));
  set(a.smooth, o, (flags & 0x10) ? 1 : 0);
  set(a.mult, o, (flags & 0x20) ? 1 : 0);
  // The last bit set wins; with none the attribute keeps its value.
  int uv = -1;
  for (const auto& [bit, value] : {std::pair{0x2u, 0}, {0x4u, 1}, {0x8u, 2}})
    if (flags & bit) uv = value;
  if (uv >= 0) set(a.uv_type, o, uv);
  int mix = -1;
  for (const auto& [bit, value] : {std::pair{0x1u, 0}, {0x4u, 1}, {0x2u, 2}, {0x8u, 3}})
    if (mixing & bit) mix = value;
  if (mix >= 0) set(a.mix, o, mix);
}

int look_apply_cb(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* ap = reinterpret_cast<const Apply*>(walk->user[0]);
  double number = 0;
  if (!look_attr_number(ap->attrs.look_number, object, &number) ||
      look_truncate(number) != get<std::int32_t>(ap->record, 0))
    return 1;
  undo_save_object_data(UNDO_KIND_ATTR_SET, object);
  look_apply_entry(ap->attrs, ap->record, object);
  return 2;
}

// 1 when an object took the entry.
int look_apply(const LOOK_ATTRS& attrs, const std::uint8_t* record) {
  Apply ap{record, attrs};
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.pre = &look_apply_cb;
    walk.user[0] = reinterpret_cast<std::intptr_t>(&ap);
    if (omod_walk_object(e, &walk) == 2) return 1;
  }
  return 0;
}

// The mesh blocks of a body entry, each checked against what is left.
bool look_mesh_skip(Input& in, std::int32_t count) {
  constexpr std::int64_t kSmallestBlock = 12;
  if (count < 0 || count * kSmallestBlock > in.left) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t head[3];
    std::int32_t v = 0, t = 0;
    if (!in.read(head, 3) || head[0] != LOOK_BYTE_MESH || !in.i32(&v) || !in.i32(&t) || v < 0 || t < 0) return false;
    std::int64_t bytes = std::int64_t{v} * 24 + std::int64_t{t} * 6;
    if (head[1] == 0) bytes += std::int64_t{v} * 24;
    if (head[1] == 1) bytes += std::int64_t{t} * 72;
    if (!in.skip(bytes) || in.byte() != LOOK_BYTE_MESH_END) return false;
  }
  return true;
}

bool look_skip_text(Input& in) {
  std::int32_t mark = 0, n = 0;
  if (!in.i32(&mark)) return false;
  if (mark != 1) return true;
  return in.skip(60 + 8) && in.i32(&n) && in.skip(n);
}

// The data after a record of the kind; false for a kind no writer makes or data cut short.
bool look_skip_data(Input& in, std::int32_t kind) {
  switch (kind) {
    case LOOK_KIND_POINT: return in.skip(25);
    case LOOK_KIND_LINE: return in.skip(50);
    case LOOK_KIND_ARC: return in.skip(122);
    case LOOK_KIND_CIRCLE: return in.skip(58);
    case LOOK_KIND_SPLINE:
    case LOOK_KIND_FRAME:
    case LOOK_KIND_DIM:
    case LOOK_KIND_INSERT: return in.skip(4);
    case LOOK_KIND_TEXT: return look_skip_text(in);
    case 8:
    case 9: return true;
    default: return false;
  }
}

// 3 read well, 0 damaged.
int look_entries_read(Input& in, int* not_found) {
  const LOOK_ATTRS attrs = look_attrs();
  std::uint8_t record[LOOK_ENTRY_SIZE];
  for (;;) {
    int b = in.byte();
    while (b == LOOK_BYTE_PIECES_END) b = in.byte();
    if (b == LOOK_BYTE_FILE_END) return 3;
    if (b != LOOK_BYTE_ENTRY || !in.read(record, sizeof record)) return 0;
    const std::int32_t kind = get<std::int32_t>(record, 4);
    if (kind == LOOK_KIND_NONE) continue;
    if (kind == LOOK_KIND_BODY) {
      if (!look_mesh_skip(in, get<std::int32_t>(record, 12))) return 0;
      if (!look_apply(attrs, record)) *not_found = 1;
    } else if (!look_skip_data(in, kind)) {
      return 0;
    }
    b = in.byte();
    if (b < 0) return 0;
    if (b != LOOK_BYTE_PIECES_END) return 3;
  }
}

}  // namespace

int look_read_file(std::FILE* file, int* not_found) {
  *not_found = 0;
  if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return 0;
  if (!lookback_file_check(file)) return 0;
  const long at = std::ftell(file);
  if (at < 0) return 0;
  Input in{file, std::int64_t{size} - at};
  return look_entries_read(in, not_found);
}
