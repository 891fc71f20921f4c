// The Photo command's picture: the scene's bodies ray-traced as the current
// view sees them, in the render window.
#pragma once

// 0 shown, 2 nothing to show, 1 the scene could not be taken.
int photo_render_picture();
// Makes it the material commands' render picture.
void photo_render_install();
