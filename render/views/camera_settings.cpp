/*
 * Defines the camera display settings shared by the views' drawing code.
 */
#include "render/views/camera_settings.h"

CAMERA_SETTINGS camera_settings;
