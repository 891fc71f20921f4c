// The replacement handlers bound to the catalogue-forms driver: its walk
// callbacks run ReplaceStep and CloseGroupStep, and the pick procedures ask
// the forms library's find exports for each offered part.
#pragma once

// Fills and empties the driver's walk callbacks.
void replace_forms_install();
void replace_forms_uninstall();
