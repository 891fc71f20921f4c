// The in-memory catalogue behind the in-memory back end: the begin call makes
// the long table and the catalogue object (in that order, then the material
// lists), the end call closes and frees both. Installing fills CAT_MEMORY and
// the module's long-element lookups (furn_neighbours).
#pragma once

#include <cstdint>
#include <string>

#include "furniture/catalogue/db_records.h"

class DbAnswer;

// 1 when both objects exist afterwards (also when loading them failed).
int catmem_memory_open();
void catmem_memory_close();
void catmem_memory_install();
void catmem_memory_uninstall();

// The material answer (group 1006) of a material record.
void catmem_material_answer(DbAnswer* a, const DB_MATERIAL_INFO& m);

// Lookups other module code makes in the in-memory catalogue; each answers 0
// while the catalogue object does not exist. A reference is a material code,
// or -n for the material linked to long n.
// The material code of a reference: 1 when it is not 0.
int MaterialNumberByCode(std::int32_t* out, std::int32_t reference);
// The material's name (at most 255 characters): 1 when found.
int MaterialNameByCode(char out[256], std::int32_t reference);
// A long's group name, its linked material's name and that material's code:
// 1 when the long exists.
int LongNamesById(std::string* name, std::string* material, std::int32_t* number, std::int32_t id);
