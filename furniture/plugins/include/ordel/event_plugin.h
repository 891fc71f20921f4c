/* Ordel event-hook plug-ins: the contract between the program and a shared
 * object that takes over catalogue functions.
 *
 * Where plug-ins are found
 *   The module options name the plug-in ("hooks.dll") and one exported
 *   function per event. Only the base name counts: "hooks.dll" is loaded as
 *   plugins/libhooks.so of the program folder; a folder in the stored name is
 *   dropped (and journalled), never followed.
 *
 * What makes a plug-in
 *   It exports ORDEL_EVENT_PLUGIN_MARK() (OrdelEventPluginVersion, answering
 *   the major version of this header it was built with); the program refuses
 *   a library without it or of another major version.
 *
 * Events
 *   0 open, 1 close, 4 pick files, 15 order, 19 article export, 20 engine: each
 *   replaces the catalogue slot of that number. A function gets the parameter
 *   block of the call and answers as the slot does (nonzero answered; 20: 0 or
 *   more success, negative an error code). Events 1, 4, 15, 19 and 20 are
 *   called only while a connection is open; a plug-in without events 0 and 1
 *   is not bound at all.
 *
 * Memory
 *   Allocate answer arrays with OrdelTaskMemAlloc (zero-filled): the program
 *   frees them with OrdelTaskMemFree. The request arrays are the program's.
 *
 * Failures
 *   A C++ exception leaving a function is caught: the program shows a box and
 *   the call answers -1. A crash (a bad pointer, an abort) inside a plug-in is a
 *   crash of the whole program: plug-ins run inside it, unguarded. */
#ifndef ORDEL_EVENT_PLUGIN_H
#define ORDEL_EVENT_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#define ORDEL_EVENT_PLUGIN_VERSION_MAJOR 1
#define ORDEL_EVENT_PLUGIN_VERSION_MINOR 0

#ifdef __cplusplus
#define ORDEL_EVENT_PLUGIN_C extern "C"
#else
#define ORDEL_EVENT_PLUGIN_C
#endif
#define ORDEL_EVENT_PLUGIN_EXPORT ORDEL_EVENT_PLUGIN_C __attribute__((visibility("default")))

#define ORDEL_EVENT_PLUGIN_MARK()                                   \
  ORDEL_EVENT_PLUGIN_EXPORT int32_t OrdelEventPluginVersion(void) { \
    return ORDEL_EVENT_PLUGIN_VERSION_MAJOR;                        \
  }

/* Items: four keys (request code, 1 request / 2 answer, section, parameter
 * number), then the value. An item is found by its parameter number. */
typedef struct OrdelNumPar {
  int32_t code, direction, section, number;
  double value;
} OrdelNumPar; /* 24 bytes */

typedef struct OrdelStrPar {
  int32_t code, direction, section, number;
  char text[256]; /* at most 255 characters, Windows-1251, zero-terminated */
} OrdelStrPar; /* 272 bytes */

typedef struct OrdelOid {
  uint8_t guid[16];
  uint32_t number;
} OrdelOid; /* 20 bytes */

typedef struct OrdelOidPar {
  int32_t code, direction, section, number;
  OrdelOid oid;
} OrdelOidPar; /* 36 bytes */

/* The parameter block: the request half filled by the program, the answer
 * half by whoever serves the call. */
typedef struct OrdelDbBlock {
  uint32_t connection;
  int32_t num_count, str_count, oid_count;
  OrdelNumPar* nums;
  OrdelStrPar* strs;
  OrdelOidPar* oids;
  int32_t ans_num_count, ans_str_count, ans_oid_count;
  OrdelNumPar* ans_nums;
  OrdelStrPar* ans_strs;
  OrdelOidPar* ans_oids;
} OrdelDbBlock;

typedef int32_t (*OrdelEventFn)(OrdelDbBlock* block);

/* The room-defaults record that catalogue slot 3 loads or saves: 8364 bytes,
 * little-endian, packed, read and written at these offsets. Texts are
 * zero-terminated Windows-1251 in 256 bytes; an id is 20 bytes (a GUID:
 * 32-bit, two 16-bit fields and 8 bytes; then a 32-bit zero). */
#define ORDEL_CONFIG_SIZE 8364
#define ORDEL_CONFIG_CONNECTION 0 /* int32: the bridge's connection handle */
#define ORDEL_CONFIG_DIRECTION 4  /* int32: 0 load, 1 save */
#define ORDEL_CONFIG_ROOT_PATH 8
#define ORDEL_CONFIG_MODEL_PATH 264
#define ORDEL_CONFIG_ROOM 520 /* six doubles: Side1, Side2, HWall, BorderPlace, BorderHeight, Thickness */
#define ORDEL_CONFIG_NUM_LAYER 568 /* int16 */
#define ORDEL_CONFIG_HIDE_TYPE 570 /* int16 */
#define ORDEL_CONFIG_LOOK_IDS 572  /* four int32: LookIDR, LookIDL, LookFloor, LookCeiling */
#define ORDEL_CONFIG_HANG_LEVEL 588 /* text: levels separated by '~' */
#define ORDEL_CONFIG_LONG_ROWS 844  /* ten rows, row n for long-element type n */
#define ORDEL_CONFIG_LONG_ROW_SIZE 752
#define ORDEL_CONFIG_TEXT_SIZE 256
#define ORDEL_CONFIG_ID_SIZE 20
/* Within a long-element row. */
#define ORDEL_LONG_TYPE 0        /* int32 */
#define ORDEL_LONG_LLID 4        /* id */
#define ORDEL_LONG_ACOVER 24     /* int32 */
#define ORDEL_LONG_HFROMFLOOR 28 /* double; 36: int32 reserved, 0 */
#define ORDEL_LONG_GROUP 40      /* int32: 1, 2 or 4 */
#define ORDEL_LONG_MTID 44       /* id */
#define ORDEL_LONG_DIMS 64       /* four doubles d1..d4 */
#define ORDEL_LONG_CUTS 96       /* four int32 cut1..cut4 */
#define ORDEL_LONG_CUT_PARS 112  /* sixteen doubles p11..p14, p21..p24, p31..p34, p41..p44 */
#define ORDEL_LONG_EDGE_IDS 240  /* twelve ids a1mt, a1mill, a1t .. a4t */
#define ORDEL_LONG_SIDE_VALUES 480 /* four doubles sDc, sCc, sEc, sBc */
#define ORDEL_LONG_SIDE_IDS 512  /* twelve ids sDmill, sDt, sDmt .. sBmt */
#if defined(__cplusplus)
static_assert(ORDEL_CONFIG_LONG_ROWS + 10 * ORDEL_CONFIG_LONG_ROW_SIZE == ORDEL_CONFIG_SIZE, "record size");
static_assert(ORDEL_LONG_SIDE_IDS + 12 * ORDEL_CONFIG_ID_SIZE == ORDEL_CONFIG_LONG_ROW_SIZE, "row size");
static_assert(ORDEL_LONG_EDGE_IDS + 12 * ORDEL_CONFIG_ID_SIZE == ORDEL_LONG_SIDE_VALUES, "edge ids");
static_assert(ORDEL_LONG_CUT_PARS + 16 * 8 == ORDEL_LONG_EDGE_IDS, "cut parameters");
static_assert(ORDEL_CONFIG_HANG_LEVEL + ORDEL_CONFIG_TEXT_SIZE == ORDEL_CONFIG_LONG_ROWS, "hanging levels");
static_assert(ORDEL_CONFIG_LOOK_IDS + 16 == ORDEL_CONFIG_HANG_LEVEL, "look ids");
#endif

/* Exported by the program. */
ORDEL_EVENT_PLUGIN_EXPORT void* OrdelTaskMemAlloc(size_t bytes);
ORDEL_EVENT_PLUGIN_EXPORT void OrdelTaskMemFree(void* block);
/* A numbered line into the catalogue protocol: its number, 0 when refused
 * (no text, or more than 1000 characters). */
ORDEL_EVENT_PLUGIN_EXPORT int32_t R4WriteLog(const char* text);
/* The mapping dialog over the block's request numbers and texts; on OK the
 * answer arrays (task allocator, yours to free) hold the values. 0. */
ORDEL_EVENT_PLUGIN_EXPORT int32_t R4MappingDlg(OrdelDbBlock* block);

#endif
