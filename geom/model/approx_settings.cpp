/*
 * Defines the single shared settings object, which starts with its header's defaults.
 */
#include "geom/model/approx_settings.h"

APPROX_SETTINGS approx_settings;
