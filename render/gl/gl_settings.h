// The rendering-settings block's registry branch, the renderer probe and the information texts.
#pragma once

#include <cstdint>
#include <string>

#include "render/gl/gl_settings_block.h"

void glset_load();
void glset_save();
void glset_probe_renderer();
void glset_reset_defaults(GL_SETTINGS& block);
bool glset_customised(const GL_SETTINGS& block);
// The key of the display's depth: "Software\Vorn\RendInfo\<bits>" (the registry file takes no final backslash).
std::string glset_key();
// Whether 13 stored characters make an acceptable block (put into `out`).
bool glset_parse(const std::string& text, GL_SETTINGS& out);

// The information page's text, the format report and one format's description.
std::string gl_info_text(struct GL_CTX* tested);
std::string gl_info_strings(struct GL_CTX* ctx);
std::string gl_pf_report(const char* extra);
std::string gl_pf_describe(int number);
// The information page's text into a file, as it stands; false keeps the old file.
bool gl_info_save(const std::string& utf8_path, const std::string& text);

// The work-window options' preset of the settings: 0 the stored block, 1..4 a fixed set.
int& glset_preset();

// The seams the frame calls: prepared with the keyword index, selected when work starts.
int render_settings_prepare();
void render_settings_select();
