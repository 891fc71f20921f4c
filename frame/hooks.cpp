/*
 * Defines the shared table of HOOK_COUNT hooks, initially empty.
 */
#include "frame/hooks.h"

HookFn app_hooks[HOOK_COUNT] = {};
