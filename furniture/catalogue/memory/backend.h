// The in-memory catalogue behind the in-memory back end: the begin call makes
// the long table and the catalogue object (in that order, then the material
// lists), the end call closes and frees both. Installing fills CAT_MEMORY and
// the module's long-element lookups (furn_neighbours).
#pragma once

#include "furniture/catalogue/db_records.h"

class DbAnswer;

// 1 when both objects exist afterwards (also when loading them failed).
int catmem_memory_open();
void catmem_memory_close();
void catmem_memory_install();
void catmem_memory_uninstall();

// The material answer (group 1006) of a material record.
void catmem_material_answer(DbAnswer* a, const DB_MATERIAL_INFO& m);
