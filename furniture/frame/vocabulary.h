// The furniture module's vocabulary of the command language.
#pragma once

// Registers the module's command and keyword tables under the holder
// "Application" and its prompt text range 28701..29000.
void furn_register_tables();

// Hook slot 5: the command words, keywords and built-ins, the text range,
// then the scrambled words and built-ins.
void ModuleRegisterTables();
