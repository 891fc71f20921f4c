// Prototype parameter values: getprotoval (151) reads one parameter of an
// object made from a prototype, by name or by number, from the object's
// "$ProtoInfo" text (the library's name, the prototype number, then pairs of
// parameter number and value ending with 0) and else from the defaults of the
// library's ".ptp" table, which a cache keeps per table and prototype.
// Nothing reports: every failure gives 0. Main thread only.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// The value of the object's parameter: by number, or by name when number is
// 0 (an empty name gives the prototype number itself). 1 with the value.
int protopar_value(ENT_HEADER* object, const char* name, std::int32_t number, double* out);
// The parameter number of the name in the prototype's rows; 0 when none.
std::int32_t protopar_number_by_name(const char* table, const char* name, std::int32_t prototype);
// The default of the prototype's parameter; 1 with the value.
int protopar_default_by_number(const char* table, double* out, std::int32_t number, std::int32_t prototype);
// Empties the cache (a macro run's reset, the end of the program).
void protopar_cache_free();

int proto_builtin(int code, int count, void* arguments);
void mac_proto_builtins_install();
