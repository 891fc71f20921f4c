/*
 * Starts the workbench, runs its event loop and takes it down again. run_tesmar brings up Qt and
 * hands the arguments to init_instance, which starts the services, installs the parts and panes
 * and then makes the main frame. While the loop runs, a timer calls deliver_frame_step to turn
 * scripted steps into commands, key events or typed text for the frame. Shutdown drops the frame
 * first, then stops the services, and Qt goes last.
 */
#include "tesmar/qt/app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstdlib>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/embedded_res.h"
#include "platform/ui/keys.h"
#include "tesmar/core/services.h"
#include "tesmar/core/xml.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/projparts.h"
#include "tesmar/qt/runparts.h"
#include "tesmar/qt/sqlpane.h"
#include "tesmar/qt/comparepane.h"
#include "tesmar/qt/typelibpane.h"
#include "tesmar/qt/style.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

namespace {

// A return of 1 marks the message as handled, 0 leaves it to the host. OK and Cancel both end the
// box, with their own id as the result.
std::intptr_t about_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
  if (message == plat::WM_INITDIALOG) return 1;
  if (message == plat::WM_COMMAND) {
    const int id = static_cast<int>(plat::lo_word(wparam));
    if (id == plat::IDOK || id == plat::IDCANCEL) {
      d.end(id);
      return 1;
    }
  }
  return 0;
}

// A switch of the command line ("-embedding", "/Automation").
bool is_switch(const std::string& arg, const char* name) {
  // At least one character must follow the "-" or "/". Only arg is lowered, so name has to be
  // given in lower case: "/Automation" matches "automation", while "--embedding" leaves
  // "-embedding" and does not match.
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  std::string word = arg.substr(1);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == name;
}

bool save_png(const QImage& picture, const std::string& path) {
  return picture.save(QString::fromUtf8(path.c_str()), "PNG");
}

}  // namespace

TesmarApp::TesmarApp() = default;
TesmarApp::~TesmarApp() {
  // After an explicit exit_instance both members are reset, so nothing is torn down twice.
  if (frame_ || services_) exit_instance();
}

bool TesmarApp::init_instance(const std::vector<std::string>& args) {
  plat::program_resources().install_template_finder();
  if (StartServices() != 1) return false;
  // Set only after a successful start, so that exit_instance stops nothing that never ran.
  services_ = true;
  // Projects, module sets and comparison descriptions are XML; without the
  // library its own message says so and those documents refuse to open.
  BindXmlLibrary();
  strings();
  const LookSettings look = services().settings ? ReadLookSettings(*services().settings) : LookSettings{};
  install_project_parts();
  install_run_parts();
  apply_paint_style(paint_style_of(look.gui_style));
  // The panes hook their page factories into the frame's seams, so they are installed before the
  // frame that asks for pages is made.
  InstallSqlPane();
  InstallTypeLibPane();
  InstallComparePane();
  frame_ = std::make_unique<MainFrame>(look);
  frame_->restore_layout();
  frame_->on_about = [this] { about(); };

  std::string file;
  for (const std::string& arg : args) {
    // The switches are tested first because a file may also begin with "/", as an absolute path
    // does. The first other argument without a leading "-" is the file; later ones are ignored.
    if (is_switch(arg, "embedding") || is_switch(arg, "automation"))
      embedded_ = true;
    else if (!arg.empty() && arg[0] != '-' && file.empty())
      file = arg;
  }
  // An embedded start leaves the frame hidden and does not open a file named beside the switch.
  if (embedded_) return true;
  if (!file.empty() && !frame_->open_file(file)) {
    // The shell's open of a script file failed: the program ends, as the
    // framework would. A database it could not take has been answered by a
    // message; the workbench stays for the user's next step.
    const DocTemplate* t = template_for(file);
    if (!t || t->kind != DocKind::set_module) return false;
  }
  frame_->show();
  return true;
}

int TesmarApp::exit_instance() {
  // The frame goes while the services still run. A second call finds a null frame and a false flag
  // and does nothing.
  frame_.reset();
  if (services_) StopServices();
  services_ = false;
  return 0;
}

void TesmarApp::about() { plat::tmpl_host().run_modal(nullptr, "#100", about_proc, nullptr, 0); }

bool TesmarApp::deliver_frame_step() {
  plat::FrameStep step;
  // The result says whether a step was taken from the queue, not whether it had an effect: a step
  // without a frame, or of an ignored kind, still gives true, so the caller keeps polling.
  if (!plat::ui().take_frame_step(step)) return false;
  MainFrame* frame = frame_.get();
  if (!frame) return true;
  guarded("step", [&] {
    switch (step.kind) {
      case plat::FrameStep::Menu:
        frame->run_command(step.id);
        break;
      case plat::FrameStep::Key: {
        // A command of 0 means the key is bound to none; it then goes on as a key event to the
        // focused widget, or to the active editor when nothing has the focus.
        if (const int command = frame->command_of_key(step.key)) {
          frame->run_command(command);
          break;
        }
        QWidget* target = QApplication::focusWidget();
        if (!target) target = frame->active_editor();
        if (!target) break;
        Qt::KeyboardModifiers mods;
        if (step.key.ctrl) mods |= Qt::ControlModifier;
        if (step.key.alt) mods |= Qt::AltModifier;
        if (step.key.shift) mods |= Qt::ShiftModifier;
        const int key = plat::qt_key_of_vk(step.key.vk);
        // The event carries no text, so it acts as a bare key; characters come with the Type step.
        // sendEvent delivers before it returns, so events on the stack are enough.
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &release);
        break;
      }
      case plat::FrameStep::Mouse:  // the workbench has no Scene window to take it
      case plat::FrameStep::EditType:  // nor the CAD program's text editor windows
      case plat::FrameStep::EditKey:
        break;
      case plat::FrameStep::Type: {
        const QString text = plat::qtui::qstr(step.text);
        // An active editor takes the text whatever has the focus, and a read-only one swallows it.
        // Without an editor, the focused widget gets a key press with no key code, only the text.
        if (ScriptEditor* ed = frame->active_editor()) {
          if (!ed->isReadOnly()) {
            const QByteArray utf8 = text.toUtf8();
            ed->SendScintilla(QsciScintilla::SCI_REPLACESEL, utf8.constData());
          }
        } else if (QWidget* target = QApplication::focusWidget()) {
          QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
          QApplication::sendEvent(target, &press);
        }
        break;
      }
      case plat::FrameStep::Grab:
        save_png(frame->grab().toImage(), step.text);
        break;
      case plat::FrameStep::CmdKey:
      case plat::FrameStep::Clipboard:
      case plat::FrameStep::Post:
        break;  // the workbench has no command window
    }
  });
  return true;
}

int run_tesmar(int argc, char** argv) {
  if (!std::getenv("ORDEL_UI") || std::string(std::getenv("ORDEL_UI")) != "qt") setenv("ORDEL_UI", "qt", 1);
  if (!plat::qtui::ui_start_qt(argc, argv)) {
    std::fprintf(stderr, "Tesmar: no Qt platform plugin starts; set QT_QPA_PLATFORM=offscreen\n");
    return 2;
  }
  int code = 0;
  {
    TesmarApp app;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!app.init_instance(args)) {
      // Done by hand because app's destructor would run only after ui_stop_qt.
      app.exit_instance();
      plat::qtui::ui_stop_qt();
      return 1;
    }
    // The About command belongs to the application.
    const char* answers = std::getenv("ORDEL_ANSWERS");
    // A variable that is set but empty counts as no script.
    const bool scripted = answers && *answers;
    QTimer steps;
    // A zero interval fires when no other events are pending, so the events raised by one step are
    // handled before the next is delivered.
    steps.setInterval(0);
    QObject::connect(&steps, &QTimer::timeout, [&] {
      if (app.deliver_frame_step()) return;
      if (!scripted) {
        steps.stop();
        return;
      }
      // The answer script is used up: the program closes as the close box would.
      steps.stop();
      if (app.frame() && app.frame()->isVisible()) app.frame()->close();
      // A frame still visible has refused to close, and the loop goes on. One that was never
      // shown, as in an embedded start, ends the loop here.
      if (!app.frame() || !app.frame()->isVisible()) QApplication::quit();
    });
    steps.start();
    if (app.frame()) QObject::connect(qApp, &QApplication::lastWindowClosed, qApp, &QApplication::quit);
    code = QApplication::exec();
    app.exit_instance();
  }
  plat::qtui::ui_stop_qt();
  return code;
}

}  // namespace tesmar::qt
