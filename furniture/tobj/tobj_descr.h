// The description every object the engine builds carries: a lines attribute
// (0x01, line 1 ";key;product[;article]", line 2 the calculation stack with
// details, one line per parameter, 0x01), its writer and readers, and the part
// list collected from an object tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ENT_HEADER;

constexpr int TOBJ_STD_COUNT = 7;
// The standard placement names: position X, Y, Z, direction X, Y, Z, angle.
extern const char* const tobj_std_names[TOBJ_STD_COUNT];
// The library key written into line 1; a line 1 without one reads as it.
extern const char* const tobj_library_key;

// The definition number of the description attribute (named by text 5810);
// 0 when it is not defined.
std::int32_t tobj_descr_definition();

// Appends "1;name=value" with the flags text.
void TObjStdParamLine(std::vector<std::string>* lines, double value, int flags, const char* name);
// The description's bytes: the lines of the parameters that have a name and a
// value (and, with a position, are no standard name), then the standard lines
// that matter. std_flags (seven words) and the standard arrays may be null; a
// null standard value: the row has its standard value. False after 5816
// (item 4) for a text that would not read back.
bool tobj_description_bytes(std::string* out, std::int32_t product_code, const char* article, int count,
                            char* const* names, void* const* values, const std::int32_t* types,
                            const std::int32_t* flags, const double* position, const double* direction,
                            double angle, const std::int32_t* std_flags, const std::int32_t* std_types,
                            void* const* std_values, const std::int32_t* std_value_flags);
// Writes the description onto the object; 1, or 0 (5808 with text 5810 when
// the object refuses it).
int TObjWriteDescription(ENT_HEADER* object, std::int32_t product_code, const char* article, int count,
                         char* const* names, void* const* values, const std::int32_t* types,
                         const std::int32_t* flags, const double* position, const double* direction, double angle,
                         const std::int32_t* std_flags, const std::int32_t* std_types, void* const* std_values,
                         const std::int32_t* std_value_flags);

// One value at *cursor by the type's class into *out: a text (with its quotes
// when keep_text) or, for numbers, a new double (its text when keep_text).
// A text runs to the first '"' followed by ';' or the line's end. 1, or 0
// after 5816 items 3 / 1 (no opening / closing quote), 5815 (no number) or
// 5806 (a refused type).
int TObjParseValueField(int keep_text, const char** cursor, int type, const char* name, void** out);
// One parameter line; the cursor moves to the next line. The standard triple
// is read when std_value is given. Owned outputs (name, value, standard
// value) are the caller's on 1; on 0 (5812..5816 after 5811) none is left.
int TObjParseParamLine(const char** cursor, std::int32_t* type, int keep_text, char** name, void** value,
                       std::int32_t* flags, std::int32_t* std_type, void** std_value, std::int32_t* std_flags);

// The parsed head of a description: key, product code, article, stack text,
// and where the parameter lines start.
struct TObjDescrHead {
  std::string key;
  std::int32_t product = 0;
  std::string article;
  std::string stack;
  const char* params = nullptr;
};
// 0 with the reason's text id (5819 item 0/1 as 58190/58191, 5822) in *error.
int tobj_descr_parse_head(const char* bytes, TObjDescrHead* head, int* error);

// Mode 0: the product code and the calculation stack from lines 1 and 2 into
// the engine; 1: whether the object was built from the current product; 2:
// mode 0, the product made current, and the parameter lines into new arrays
// (prompts empty texts) the caller frees with TObjFreeParamArrays' rules.
// 1, or 0 with nothing allocated (messages in mode 2 only).
int TObjReadObjectInfo(ENT_HEADER* object, int mode, int* count, char*** names, char*** prompts,
                       std::int32_t** types, void*** values, std::int32_t** flags, std::int32_t** std_types,
                       void*** std_values, std::int32_t** std_flags);
// The description's text of an object (the attribute's bytes); false when it
// has none or it is no lines attribute.
bool tobj_object_description(const ENT_HEADER* object, std::string* out);

// Clears the part list and collects, from every described object of the tree,
// the parameters that have a source (texts as written, the owner path line 2).
// 0 when a line does not parse (the walk stops there).
int TObjCollectParts(ENT_HEADER* object);

// The object whose attributes are being evaluated; null outside that.
extern ENT_HEADER* tobj_eval_object;
// IsStdPrm (532), GetStdPrm (533), GetValPrm (534): one parameter of the
// description of tobj_eval_object, by name.
int tobj_param_builtin(int code, int count, void* arguments);
