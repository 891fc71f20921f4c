/*
 * Defines the one stdisplay_values object, which starts from the header's member defaults.
 */
#include "commands/stdisplay_values.h"

STDISPLAY_VALUES stdisplay_values;
