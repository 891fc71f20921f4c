/*
 * Gives the entity readers one way to move through a DXF import. The current group sits in a
 * single shared record, and each read goes through a replaceable function slot that overwrites
 * that record, so a caller takes what it needs before reading on. The colour and layer helpers
 * also depend on shared state, the scene's drawing defaults.
 */
#include "scene/import/dxf_common.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/model/scene_state.h"
#include "scene/layers/layers.h"
#include "scene/params/colours.h"

DXF_GROUP* dxf_group_current = nullptr;
IMPORT_READER_SEAMS import_reader_seams{};

namespace {

// DXF colour numbers of the colour indices 0..15.
constexpr std::int16_t kBasic[16] = {18, 174, 96, 136, 12, 214, 56, 9, 8, 5, 3, 4, 1, 6, 2, 7};

}  // namespace

int dxf_next_group(DXF_GROUP* group) {
  return import_reader_seams.dxf_read_group ? import_reader_seams.dxf_read_group(group) : 0;
}

int dxf_colour_to_index(std::int16_t dxf_colour) {
  int index = dxf_colour > 238 ? 239 : dxf_colour;
  // The search runs over DXF numbers, so 174 becomes 1 and 7 becomes 15; a number outside the
  // table, such as 255, keeps the capped 239.
  for (int i = 0; i < 16; ++i)
    if (kBasic[i] == dxf_colour) {
      index = i;
      break;
    }
  if (index == core_colours.clr_curr_vp || index == core_colours.clr_others_vp) return scene_state.ent_defaults.colour;
  return index;
}

int index_to_dxf_colour(std::int16_t index) {
  if (index == 0) return 249;
  // Indices 7 and 15 share DXF colour 7, so index 7 comes back from a file as 15.
  if (index == 7 || index == 15) return 7;
  if (index > 0 && index < 16) return kBasic[index];
  return index;
}

int dxf_skip_to_seqend() {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0 && std::strncmp(g->text, "SEQEND", 6) == 0) break;
  }
  // SEQEND has groups of its own; reading past them leaves the next entity's opening group in the
  // record.
  do {
    if (!dxf_next_group(g)) return 0;
  } while (g->code != 0);
  return 1;
}

void dxf_report_error(int id, const char* found) {
  const DXF_GROUP* g = dxf_group_current;
  std::string where = found ? found : "";
  if (g && g->binary) {
    where += txt_load(12579);
    where += std::to_string(g->stream ? bfs_tell(g->stream) : 0u);
  } else {
    where += txt_load(12580);
    where += std::to_string(g ? g->line : 0);
  }
  // The place's text joins it to what was found: alone, it loses its ", ".
  if (!found || !*found) where.erase(0, std::min(where.find_first_not_of(", "), where.size()));
  msg_show(id, where.c_str(), 0);
}

int layer_add_default(const char* name) {
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  const int r = layer_add(name, d.colour, d.line_type, d.line_scale, d.line_width);
  return r == -1 ? 0 : r;
}

void dxf_clean_name(char* name) {
  // Bytes are taken as unsigned because the test for 0xC0 and above would fail for a signed char.
  for (unsigned char* p = reinterpret_cast<unsigned char*>(name); *p; ++p) {
    const unsigned char c = *p;
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 ||
                      c == 0xA8 || c == 0xB8 || c == '$' || c == '_' || c == '-';
    if (!keep) *p = '_';
  }
}

int text_equal(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }
