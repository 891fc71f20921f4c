// The furniture module's built-in functions of the macro language (holder "Application").
#pragma once

// Registers the module's table while the start-up registration is open.
void furn_register_builtins();
