// The text and number built-ins: len, val, case folding and tests, trimming,
// left and right parts, a path's folder and file name (codes 101..111, 129,
// 130), str (112), min and max (118, 119), int, random and randomize (123..125).
#pragma once

int text_builtin(int code, int count, void* arguments);
int text_str_builtin(int code, int count, void* arguments);
int minmax_builtin(int code, int count, void* arguments);
int int_random_builtin(int code, int count, void* arguments);
