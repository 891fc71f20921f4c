// The macro built-ins of the core's table that query the parametric-object
// engine's tables (tobj_tables.h) and the article catalogue: GetProperty
// (471), GetFavourID (472), GetTObjName (474), TObjFindFit (475) and
// TObjGetprice (479). They read the tables and change nothing.
#pragma once

int GetPropertyBuiltin(int code, int count, void* arguments);
int GetFavourIDBuiltin(int code, int count, void* arguments);
int GetTObjNameBuiltin(int code, int count, void* arguments);
int TObjFindFitBuiltin(int code, int count, void* arguments);
int TObjGetpriceBuiltin(int code, int count, void* arguments);

// The price of an article: with a catalogue id from the catalogue's items
// (field, "BasePrice" when null, one of the items' columns), without one the
// article's "BasePrice". The name and the id
// go to the statement as bound values. -1 when there is no row, the field is
// no column, or the statement fails; quiet suppresses the statement's own
// report and shows message 5980 with the field instead.
double TObjArticlePrice(const char* article, const int* catalogue, const char* field, bool quiet);

// Gives the core's rows 471, 472, 474, 475 and 479 their routines.
void tobj_builtins_install();
