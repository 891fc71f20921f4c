// The help window: HTML pages of the help folders in a text browser, one
// window for the program, brought to the front at each call.
#pragma once

class QTextBrowser;
class QWidget;

// Shows the page (its path as the file system names it, UTF-8, with an
// optional "#place"); 1 shown, 0 when it cannot be read.
int qt_help_show_page(const char* page_path);
// Fills frame_seams.help.show_page; the window is made a child window of the
// one owner() gives (the frame's), so that it goes with it.
void qt_help_window_install(QWidget* (*owner)());
// The window and its browser while it exists; null before the first page.
QWidget* qt_help_window();
QTextBrowser* qt_help_browser();
