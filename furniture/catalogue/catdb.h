// The catalogue-database back end of OBdbFunc: SQL on the catalogue tables
// MTCategory, MTUsage, MTMaterial, MTTypePars, MTColor, LLList, LLACover,
// ZZP2Category and ZZP2Usage through the module's options connection and its
// one shared recordset. Names, category texts and GUIDs are bound values;
// GUID columns hold the 38-character braced text. Every failed query, missing
// request item or missing column ends the call with 0 before any answer is
// allocated.
#pragma once

#include "furniture/catalogue/obdb.h"

int catdb_open(DB_PARAM_BLOCK* b);
int catdb_close(DB_PARAM_BLOCK* b);
int catdb_config(void* record);
int catdb_pick_files(DB_PARAM_BLOCK* b);
int catdb_material(DB_PARAM_BLOCK* b);
int catdb_type_pars(DB_PARAM_BLOCK* b);
int catdb_color(DB_PARAM_BLOCK* b);
int catdb_long(DB_PARAM_BLOCK* b);
int catdb_cover(DB_PARAM_BLOCK* b);
int catdb_edit_item(DB_PARAM_BLOCK* b);
int catdb_category(DB_PARAM_BLOCK* b);
int catdb_usage_value(DB_PARAM_BLOCK* b);
int catdb_order(DB_PARAM_BLOCK* b);
int catdb_compare_oid(DB_PARAM_BLOCK* b);
int catdb_set_connected(int connected);
int catdb_engine(DB_PARAM_BLOCK* b);

OBDB_FUNCS catdb_table();
