// The furniture-database bridge: the caller's side of OBdbFunc. It opens and
// ends the catalogue session, passes the configuration and options records,
// compares object ids and calls the engine slot, each call protocolled by its
// slot's number. An empty slot or a 0 result is a NAK: the caller keeps its
// defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/catalogue/obdb.h"
#include "furniture/options/option_records.h"

// Opens the protocol and the connection (slot 0; slot 18 is told 1, or 0 after
// a failure with message 29346), then loads the fixing tables. 1 always: a
// failed connection and a failed load of the fixing tables have been reported.
int DbBridgeSessionBegin(std::uint32_t* handle_out);
// Frees the fixing tables, closes the connection (slot 1), ends the protocol;
// 1, or 0 when slot 1 failed.
int DbBridgeSessionEnd(std::uint32_t handle);
// The fixing tables are seams of the panels code (catalogue_seams.h).

// Slot 3 with the record (save 0 load: the record is zeroed first, 1 save).
int DbBridgeConfigIo(void* record, std::int32_t bytes, int save);
// Slot 17: mode 1 load, 2 save, other the lengths.
int DbBridgeArraysIo(DEFS_ARRAYS_REQ* request);
// The room defaults through slot 17 on the catalogue link: load (1; the
// defaults when nothing is read) and save.
int RoomDefaultsLoad(ROOM_DEFAULTS* d);
int RoomDefaultsSave(const ROOM_DEFAULTS& d);
void DbBridgeCatalogueReady(int flag);
// 1 when both ids denote the same object (slot 16), else 0.
int DbBridgeCompareOid(const OID* a, const OID* b);
int DbBridgeIsNullOid(const OID* id);
// Slot 20 with an action and both lists, changed in place: the slot's value;
// -1 without the slot; after a success -21 / -22 when the answer holds another
// count of numbers / texts (the lists then stay as they were).
int DbBridgeEngineCall(int action, std::vector<double>* numbers, std::vector<std::string>* texts);
