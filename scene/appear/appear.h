// Object appearances: the material (look), the render info and, per face,
// the material and texture mapping that bodies, surfaces and furniture
// objects carry in their extension (geom/model/o_ext.h). The material dialogs
// and commands collect them from a list of objects into a few records (one
// per look, noting which settings differ), merge them into one record, apply
// edited records back with undo, and rebuild them from the objects' texture
// attributes.
//
// The work record is EXT_WORK, read with ext_unpack and written with
// ext_pack, with these meanings: `state` the same mask of the render info
// (REND_MASK_* bits and APPEAR_SAME_LOOK; -1 when read from one object),
// `defaults` the render info, `part_count` the face count (face 0 stands for
// the whole object), `style` the look, and per face `own` the own-settings
// flag, `third` the same mask (APPEAR_SAME_MATERIAL, the TEX_MASK_* bits,
// APPEAR_SAME_OWN), `material`, `mapping`, and `user` the mark.
//
// A list operation walks the list in the given link slot from the first
// object (a null list: the first object alone) and visits every part of each
// object through the object walk; only parts whose type carries an
// appearance are handled. Failure: a record that cannot be allocated leaves
// the parts it was for as they were; nothing is reported here.
#pragma once

#include <cstdint>

#include "core/params/lookitem.h"
#include "geom/model/o_ext.h"

struct ENT_HEADER;
struct ENT_LIST;

constexpr std::uint32_t APPEAR_SAME_LOOK = 0x20000;
constexpr std::int32_t APPEAR_SAME_MATERIAL = 0x1, APPEAR_SAME_OWN = 0x8000;

// Nonzero when the object's type carries an appearance: bodies, panels and
// polylines, and the types a module adds.
int obj_has_appearance(const ENT_HEADER* object);
void appearance_type_add(int type);

// One record per distinct look among the parts, each the merge of its
// parts; *count gets the count. Null (count 0) when no part carries one.
// The options are kept for the callers' sake and not read.
EXT_WORK** obj_list_collect_appearances(ENT_LIST* list, int slot, ENT_HEADER* first, int options, int* count);
void appearance_array_free(EXT_WORK** array, int count);

// Each part takes the masked fields of the record of its own look (parts of
// a look without a record are left alone), or of the one record. With undo,
// each object's appearances are saved under kind 16 first, turned into kind
// 20 when a part changed its mesh (selector 10, the levels or the look).
void obj_list_apply_appearances(ENT_LIST* list, int slot, ENT_HEADER* first, EXT_WORK* const* array, int count,
                                int with_undo);
void obj_list_apply_appearance(ENT_LIST* list, int slot, ENT_HEADER* first, const EXT_WORK* record, int with_undo);
// Every part's appearance rebuilt from its attributes (kind 16 with undo).
void obj_list_refresh_appearances(ENT_LIST* list, int slot, ENT_HEADER* first, int with_undo);

// The first part's appearance into the record and every further part merged
// into it; 1 when some part carries an appearance.
int obj_list_merge_appearance(ENT_LIST* list, int slot, ENT_HEADER* first, EXT_WORK* record);
int obj_merge_appearance(ENT_HEADER* object, EXT_WORK* record);
// Merges p into a: a grows to the larger face count (faces it lacked reset to
// the default); every difference clears its bit in a's same masks.
void appearance_merge(EXT_WORK* a, const EXT_WORK* p);
// The fields whose same bits are set in source, over the faces both have.
void appearance_apply_masked(EXT_WORK* target, const EXT_WORK* source);
// Face 0 without own settings gets material 0 and the default mapping; every
// other face without own settings takes face 0's.
void appearance_fill_defaults(EXT_WORK* record);

// One face with the material, look 0 and, unless no_mapping, the render info
// and mapping unpacked from the parameters; 1, or 0 when the object carries
// no appearance.
int obj_set_material(ENT_HEADER* object, std::int32_t material, const APPEAR_REC* params, int no_mapping);
// With the object's flag ENT_NO_EXT_BLOCK set (its appearance still to be
// made from its attributes, as for objects of older files):
// look 0, face 0's material from "$Material" (resolved through the material
// library when above 0), face 0's mapping and the render info from the
// texture attributes; the bit is cleared. Answers 1 when it rebuilt.
int appearance_rebuild_from_attrs(ENT_HEADER* object);
// Both records from the object's texture attributes ("$TScaleU", "$TScaleV",
// "$TShiftU", "$TShiftV", "$TAngle", "$TMix", "$TSmooth", "$TMult",
// "$UVType", "$AddRendInfo"), the rest at the defaults.
void tex_map_from_attrs(const ENT_HEADER* object, TEX_MAP* m, REND_INFO* r);

// The undo handler of kinds 16 and 20: the appearances of every part of the
// object, kept as a heap copy and swapped by pointer; 0 for another kind.
int appearance_undo_swap(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
