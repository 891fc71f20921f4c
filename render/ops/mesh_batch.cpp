/*
 * Defines the two process-wide records: the mesh batch and the render hooks.
 */
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"

MESH_BATCH mesh_batch;
RENDER_HOOKS render_hooks;
