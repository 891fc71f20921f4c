#include "ui/dialogs/sel_filters.h"

SEL_FILTER_SEAMS sel_filter_seams;

int uses_ObjectFilter() { return plat::IDCANCEL; }
int uses_ParamsObjectFilter() { return plat::IDCANCEL; }
int uses_LayersFilter() { return plat::IDCANCEL; }
int uses_AttrExpressionString(char*) { return 2; }
int sel_count_list_selection(plat::TmplDialog&, int) { return 0; }
int sel_filter_dialog_run(std::int32_t) { return 0; }
