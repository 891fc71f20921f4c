// The IGES import kind: the fixed 80-column file read section by section
// (Start, Global, Directory Entry, Parameter Data, Terminate), its units
// applied, each entity handed to its converter (scene/import/iges_entities.h)
// through the reading operations defined here, colours mapped, and colour
// references to definitions written later resolved at the end.
//
// Lines end at CR, LF, CR LF or LF CR; a line that ends before its 80
// columns is reported (12687 field 0) with '?' in the missing columns.
// Errors of framing end the import (12688 to 12693); converter failures and
// unsupported entities are reported and the import goes on. Objects already
// made stay in the list.
#pragma once

#include <cstdint>

struct BFS;
struct ENT_HEADER;
struct ENT_LIST;
struct IGES_CTX;

// The number of entities converted.
std::int32_t iges_import(BFS* stream, ENT_LIST* list);
int iges_read_line(IGES_CTX* ctx);
int exchange_param_value(IGES_CTX* ctx, int* position, std::int32_t* out);
int exchange_param_double(IGES_CTX* ctx, int* position, double* out);
int exchange_param_text(IGES_CTX* ctx, int* position, char* buffer, int max_length);
void exchange_resolve_reference(ENT_HEADER* object, IGES_CTX* ctx);
void iges_report_line(IGES_CTX* ctx, int text_id);
void iges_report_text(IGES_CTX* ctx, const char* text);
// Fills the converters' seam with the operations above.
void iges_reader_install();
