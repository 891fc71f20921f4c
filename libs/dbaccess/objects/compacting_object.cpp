// The compacting engine: a compacted copy of a database in a new file.
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"

namespace dbx {
namespace {

// Makes a compacted copy of a database through a single call to compact_database, with no
// connection kept between calls. CCompactDatabase gives 1, or 0 after a failure, whose text,
// description and code stay in the fields until the next failure or Destroy.
class Engine final : public JetEngine {
 public:
  JetEngine* Destroy(int flags) override {
    last_error_text_.clear();
    last_error_description_.clear();
    reporting_.method_line.clear();
    // Bit 0 asks for the memory to be freed as well; without it the object is emptied and remains.
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporting_.show = show; }

  int CCompactDatabase(const char* source, const char* destination) override {
    return boundary(0, [&] { return compact_database(text_or_empty(source), text_or_empty(destination)), 1; },
                    [&](const plat::ComError& e) {
                      // Either argument may carry a password, so both are masked before they enter
                      // the call line. The masked temporaries live until set_line returns, which
                      // keeps the c_str() pointers valid.
                      reporting_.set_line("JetEngine Method: CCompactDatabase(%s,%s)",
                                          mask_passwords(text_or_empty(source)).c_str(),
                                          mask_passwords(text_or_empty(destination)).c_str());
                      report(e);
                    });
  }

 private:
  // The engine reports under the database object's heading.
  void report(const plat::ComError& e) {
    std::string text = format_report("CADODataBase", e);
    last_error_text_ = text;
    last_error_description_ = e.description().value_or("");
    last_error_code_ = e.code();
    reporting_.deliver(std::move(text));
  }

  std::string last_error_text_;
  std::string last_error_description_;
  HRESULT last_error_code_ = 0;
  Reporting reporting_;
};

}  // namespace

JetEngine* new_jet_engine() { return new Engine(); }

}  // namespace dbx
