/*
 * Holds the table behind hook_get and hook_set, zero-filled at start.
 */
#include "core/app/hooks.h"

HookFn app_hooks[HOOK_COUNT] = {};
