// The scene information dialogs: the description and preview of the current
// scene ("INFO_SCENE"), its statistics ("INFO_SCENE_STATISTICS"), its
// protection ("INFO_SCENE_PARS", confirmed by "INFO_SCENE_PARS_PASS") and the
// question for a scene's password ("INFO_SCENE_GET_PASS"). The dialogs edit a
// copy of the scene's record and write it back on OK. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

struct SCENE_INFO;

// The protection's second switch (its meaning is the scene file's).
constexpr std::uint32_t SCENE_INFO_PROTECT_SWITCH = 0x04;

// Whether the save command shows "INFO_SCENE" before it writes (check box
// 1023; remembered between runs as "Scene.InfoOnSave", 0 at start).
struct SCENE_INFO_DLG_STATE {
  int show_on_saving = 0;
  int loaded = 0;  // the remembered switch was read
};
extern SCENE_INFO_DLG_STATE scene_info_dlg_state;

// Runs "INFO_SCENE" on the current scene's record: 3 after OK (the record
// written back), 0 after Cancel or when no record can be had.
int scene_info_dialog(plat::WindowHandle owner);
// The same on a given record (the scene's or any other).
int scene_info_dialog_on(plat::WindowHandle owner, SCENE_INFO* record);
// "INFO_SCENE_PARS" on a record: 1 after OK, 0 after Cancel.
int scene_protection_dialog(plat::WindowHandle owner, SCENE_INFO* record);
// "INFO_SCENE_STATISTICS" on a record.
void scene_statistics_dialog(plat::WindowHandle owner, const SCENE_INFO* record);

// Asks for a password over the main window: IDOK with the text (at most 80
// characters) in out (81 bytes at least) when its length lies within
// minimum..maximum, else 0. title: the window's caption (null: the template's).
int scene_password_dialog(const char* title, char* out, int minimum, int maximum);

// The editing time as the statistics show it: minutes below an hour, hours
// and minutes below a day, else days, hours and minutes.
std::string scene_editing_time_text(std::int64_t seconds);

// Fills the file dialogs' information button and the scene reader's password
// question with these dialogs.
void scene_info_dialogs_install();
