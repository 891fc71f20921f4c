/*
 * Defines both prototype switches once for the program, starting at 0.
 */
#include "furniture/elements/proto_options.h"

std::int32_t proto_update_after_insert = 0;
std::int32_t proto_write_all_params = 0;
