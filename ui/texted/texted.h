// The program's text editor windows: each open text is an MDI child of the
// kind "TextEditorMDI" whose client window (class "TextEditorView") is the
// view of a VMDI_EDITOR. Files are Windows-1251 lines written with CR LF
// through a temporary file; a file changed on disk is noticed by its
// modification time and size when its window is activated.
//
// Failures are shown to the user here (texts 6121, 6126) and answered as 0.
#pragma once

#include <cstdint>
#include <string>

#include "frame/window/mdi_kinds.h"
#include "ui/texted/veditor.h"

// What a file looked like on disk: both 0 when it cannot be read.
struct TEXT_STAMP {
  std::int64_t time_ns = 0;
  std::int64_t size = 0;
  // A file saved by writing a new one and renaming it over the old is another
  // file even when the clock has not moved on (its ticks are coarse).
  std::uint64_t file_id = 0;
  friend bool operator==(const TEXT_STAMP&, const TEXT_STAMP&) = default;
};
TEXT_STAMP file_write_time(const std::string& path);

struct TEXT_DOC;

// The editor of one document: the caret and mode are kept for the status
// panes, the modified flag shows as " *" in the window's title.
class VMDI_EDITOR : public VEDITOR {
 public:
  explicit VMDI_EDITOR(TEXT_DOC* doc) : doc_(doc) {}
  void CaretMoved(std::int16_t column, std::int32_t line) override;
  void ModifiedChanged(bool flag) override;
  void InsertModeChanged(bool mode) override;
  void CommandStatesChanged() override;

  // The caret's place (both from 1), as the status pane shows it.
  std::int32_t status_line = 1;
  std::int16_t status_column = 1;

 private:
  TEXT_DOC* doc_;
};

struct TEXT_DOC {
  EDITOR_DOC* doc = nullptr;  // its name (full path, or the made-up name) and MDI child
  // The child's client: a pane holding the view and its two scroll bars.
  plat::WindowHandle pane = nullptr, view = nullptr, vbar = nullptr, hbar = nullptr;
  TEXT_STAMP stamp;
  bool is_new = false;
  std::unique_ptr<VMDI_EDITOR> editor;
};

// "NewTextFile<n>.txt" with the smallest n no open document has.
std::string texted_new_name();
int texted_new();
// Opens (or, when open, offers to reload and activates) a file; null asks
// for one. 1 opened or activated (or the dialog cancelled), 0 failed.
int texted_open(const char* name);
int texted_save(TEXT_DOC* doc, int save_as);
int texted_save_all();
// 1 when the window may close (saved, or the changes given up).
int texted_query_close(TEXT_DOC* doc);
// Asks first, then closes the window; 1 when it closed.
int texted_close(TEXT_DOC* doc);
int texted_reload(TEXT_DOC* doc);
// On activation: offers to reload a file changed on disk, once per change.
int texted_check_changed(TEXT_DOC* doc);
int texted_report(TEXT_DOC* doc, int titled);

// The document of an MDI child (or of its pane or view window); null for others.
TEXT_DOC* texted_doc_of(plat::WindowHandle window);
TEXT_DOC* texted_active();
// The frame's forwarded commands and their states for the active child.
int texted_command(plat::WindowHandle child, std::uint32_t id);
int texted_command_state(int query, std::int32_t id, std::uint16_t* state);
// The active editor's status pane text (0 line and column, 1 the mode); its length, 0 without an editor.
int texted_status_text(int pane, char* buffer, int size);
// The answer script's typed text or key for the active editor: 1 when taken.
int texted_editor_step(const plat::FrameStep& step);
// An editor window activated: its view takes the focus, an outside change is offered.
void texted_on_activate(plat::WindowHandle child);
// Closes every editor window without asking (shutdown, tests).
void texted_close_all();
// Hooks the editor into the frame's command forwarding; keeps what was there for other windows.
void texted_install();
// The command word TEditor.
int cmd_teditor();
