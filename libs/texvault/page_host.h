// A dialog that stacks child pages in one frame and shows one at a time, and
// the page it stacks. Pages are made from their own templates as children of
// the host, put at the frame's top-left corner, and live as long as the
// host's window.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/dlg_template.h"

namespace texvault {

class CPageHostDlg;

class CHostedPage {
 public:
  CHostedPage() = default;
  CHostedPage(const CHostedPage&) = delete;
  CHostedPage& operator=(const CHostedPage&) = delete;
  virtual ~CHostedPage() = default;

  // Loads the host's values into the controls.
  virtual void OnShowPage() {}
  virtual void OnHidePage() {}
  // A scroll bar of the page moved to its position.
  virtual void OnSlider(int id) { (void)id; }
  // A command of the page's controls (Enter and Escape excepted: they do nothing here).
  virtual void OnCommand(int id, unsigned code) { (void)id, (void)code; }

  plat::TmplDialog* window() const { return window_; }
  CPageHostDlg* host() const { return host_; }

 private:
  friend class CPageHostDlg;
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  plat::TmplDialog* window_ = nullptr;
  CPageHostDlg* host_ = nullptr;
};

class CPageHostDlg {
 public:
  explicit CPageHostDlg(int frame_id) : frame_id_(frame_id) {}
  CPageHostDlg(const CPageHostDlg&) = delete;
  CPageHostDlg& operator=(const CPageHostDlg&) = delete;
  virtual ~CPageHostDlg() = default;

  // Adds the page of that template (made hidden); false when the host makes
  // no page of it or the template is missing.
  bool AddPage(int template_id);
  // Hides the shown page and shows that one (an unknown id: none).
  void SelectPage(int template_id);
  // The page of a template while the host's window is up; null otherwise.
  CHostedPage* page(int template_id) const;
  // The template id of the page shown; 0 when none.
  int shown_page() const;

  virtual void UpdatePreview(bool with_picture) = 0;

 protected:
  virtual std::unique_ptr<CHostedPage> CreatePage(int template_id) = 0;
  virtual void OnPageShown(int template_id, bool shown) { (void)template_id, (void)shown; }

  // Set while the host's window is up (between its first message and the end of the run).
  plat::TmplDialog* dialog_ = nullptr;
  // The host's window went: its pages with it.
  void DestroyPages();

 private:
  struct Entry {
    bool created = false;
    bool shown = false;
    int id = 0;
    std::unique_ptr<CHostedPage> page;
  };
  int frame_id_;
  std::vector<Entry> entries_;
};

}  // namespace texvault
