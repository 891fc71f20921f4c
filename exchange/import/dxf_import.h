// The DXF import kind: text and binary DXF drawings read into scene objects.
// This unit owns the group reader that every DXF entity converter reads
// through (scene/import/dxf_common.h's seam), the section readers (header
// extents, the layer table, block definitions, entities), points and
// dimensions; the other entities go to the converters of scene/import/.
//
// Every reader answers 1 when its section or entity was read and 0 when
// reading failed (reported); objects already made stay in the list.
#pragma once

#include <cstdint>
#include <string>

struct BFS;
struct DXF_GROUP;
struct ENT_LIST;
struct BARR;

// The number of objects the list gained.
std::int32_t dxf_import(BFS* stream, ENT_LIST* list);
// The next group into the record: 1, or 0 at the end of the file, after an
// error or a user break (reported).
int dxf_read_group(DXF_GROUP* group);
// The number of a coordinate's text, rounded as read when the import rounds
// (1.005 at 2 decimals gives 1.01: the digits are rounded, not the double).
double dxf_parse_coord(const char* text);
int dxf_read_header();
int dxf_read_tables();
int dxf_read_blocks(std::int32_t first_block);
// With first_read the current group is the first entity's code 0 group.
int dxf_read_entities(ENT_LIST* list, std::int32_t first_block, int first_read);
int dxf_read_point(ENT_LIST* list);
// The layer of an entity's code 8 group: found, else 0 (the current one when
// the import ignores the file's layers); the layer's colour into colour when found.
int dxf_entity_layer(const char* name, int* colour);

// Dimensions (dxf_dimension.cpp). A dimension whose block this import stored
// is made a dimension object of its kind with the entity's text, the style
// group of its kind and the style overrides of its extended data; kinds 6 and
// above are warned about and passed over, one that cannot be placed is
// reported (13338) and passed over.
int dxf_read_dimension(ENT_LIST* list, std::int32_t first_block);
// The dimension text template of an entity's text (code 1) and its override
// text (variable 3), for a measured value of the kind (3 diameter, 4 radius):
// the stored multi-line form (marks, four lines). An explicit text (one
// without "<>") stands alone, at most 255 characters. Font changes "\f...;"
// are taken out of the entity's text.
struct DXF_DIM_TOLERANCES {
  bool shown = false;
  double plus = 0, minus = 0;
};
std::string dxf_dimension_template(const std::string& text, const std::string& override_text, int kind,
                                   const DXF_DIM_TOLERANCES& tolerances);
