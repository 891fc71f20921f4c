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
