/*
 * Keeps a list of page records for a dialog and shows the pages inside it one at a time. AddPage
 * creates, initialises and places a page but leaves it hidden; ShowPage and HideCurrentPage hand
 * the list to the stacked functions, which switch windows through show_page_window. The destructor
 * runs OnDestroy while the list still exists.
 */
#include "ui/qt/stacked_dlg.h"

namespace uiqt {

TStackedDialog::TStackedDialog(int frame_id, int template_id, QWidget* parent)
    : CDialogJ7(template_id, parent), m_nFrameId(frame_id) {}

TStackedDialog::~TStackedDialog() { OnDestroy(); }

bool TStackedDialog::OnInitDialog() {
  CDialogJ7::OnInitDialog();
  return true;
}

void TStackedDialog::OnPageShown(int, bool) {}

TStackedPageInfo* TStackedDialog::AddPage(int id, int user1, int user2, int user3) {
  // The record is a std::list element, so the pointer returned here stays valid when further pages
  // are added.
  TStackedPageInfo& info = stacked::append_record(m_Pages, this, id, user1, user2, user3);
  info.pPage = CreatePage(id);
  TStackedPage* page = info.pPage;
  if (!page) return &info;  // not created: never shown
  // The Qt::Widget flag turns the page from a window of its own into an embedded child.
  page->setParent(this, Qt::Widget);
  page->hide();
  page->OnInitDialog();
  QPoint at(0, 0);
  // Without the frame control the page goes to the dialog's top-left corner.
  if (QWidget* frame = find_control(this, m_nFrameId)) at = frame->mapTo(this, QPoint(0, 0));
  page->move(at);
  page->setEnabled(true);
  page->OnPageCreated();
  // Set last, so during OnPageCreated the record does not count as created yet.
  info.bCreated = true;
  return &info;
}

TStackedPageInfo* TStackedDialog::FindPage(int id) { return stacked::find_page(m_Pages, id); }

TStackedPageInfo* TStackedDialog::CurrentPage() { return stacked::current_page(m_Pages); }

namespace {

void show_page_window(TStackedPage* page, bool on) {
  page->setVisible(on);
  if (on) page->update();
}

}  // namespace

void TStackedDialog::ShowPage(int id, int data) { stacked::show_page(m_Pages, id, data, show_page_window); }

void TStackedDialog::HideCurrentPage() { stacked::hide_current_page(m_Pages, show_page_window); }

void TStackedDialog::OnDestroy() { stacked::destroy_pages(m_Pages); }

TStackedPage::TStackedPage(int template_id, QWidget* parent) : CDialogJ7(template_id, parent) {}
TStackedPage::~TStackedPage() = default;

bool TStackedPage::OnInitDialog() {
  CDialogJ7::OnInitDialog();
  return true;
}

void TStackedPage::OnPageActivate() {}
void TStackedPage::OnPageDeactivate() {}
void TStackedPage::OnPageCreated() {}
void TStackedPage::OnPageDestroy() {}
void TStackedPage::OnPageShow(int) {}
void TStackedPage::OnPageHide(int) {}

}  // namespace uiqt
