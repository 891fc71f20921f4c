// The workbench's application: start-up and shutdown in their fixed order, the
// command line, the About box and the answer script's frame steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tesmar::qt {

class MainFrame;

class TesmarApp {
 public:
  TesmarApp();
  ~TesmarApp();

  // Binds the database library, makes the services and the frame, and handles
  // the command line (arguments after the program's name). False ends the
  // program.
  bool init_instance(const std::vector<std::string>& args);
  // Tears down in reverse; the exit code.
  int exit_instance();

  MainFrame* frame() const { return frame_.get(); }
  bool embedded() const { return embedded_; }

  // The About box (dialog 100), modal.
  void about();
  // Delivers the next frame step of the answer script; false when none is
  // left.
  bool deliver_frame_step();

 private:
  std::unique_ptr<MainFrame> frame_;
  bool embedded_ = false;
  bool services_ = false;
};

// Runs the program: Qt, the application, the event loop with the frame steps
// delivered when it is idle. The process's exit code.
int run_tesmar(int argc, char** argv);

}  // namespace tesmar::qt
