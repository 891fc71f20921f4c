/*
 * Shows local HTML help pages in one reusable window with its own navigation buttons. Installing
 * stores the owner callback and hooks the show function into the frame's seams; the window is
 * built only when a page that exists is asked for. Closing the window deletes it, which sets the
 * guarded pointers to null, so the next page builds a new one.
 */
#include "frame/qt/qt_help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "frame/seams.h"
#include "platform/qt/qt_text.h"

namespace {

QPointer<QWidget> g_window;
// Asked only while a window is being made, so a new owner does not affect one already open.
QWidget* (*g_owner)() = nullptr;
QPointer<QTextBrowser> g_browser;

void make_window() {
  // Owned by the frame's window, so it goes with the frame.
  auto* window = new QWidget(g_owner ? g_owner() : nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(plat::qtui::qstr("Справка"));
  auto* browser = new QTextBrowser(window);
  browser->setOpenLinks(true);
  // Outside addresses go to the desktop's browser; pages of the folder stay here.
  browser->setOpenExternalLinks(true);
  auto* back = new QPushButton(plat::qtui::qstr("Назад"), window);
  auto* forward = new QPushButton(plat::qtui::qstr("Вперёд"), window);
  auto* home = new QPushButton(plat::qtui::qstr("Содержание"), window);
  // Both stay off until the browser's signals report history to move through.
  back->setEnabled(false);
  forward->setEnabled(false);
  QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
  QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
  QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  // Contents is the index.htm beside the page now shown: from /help/a/page.htm it is
  // /help/a/index.htm. Without such a file the click does nothing.
  QObject::connect(home, &QPushButton::clicked, browser, [browser] {
    const QUrl start = browser->source().resolved(QUrl(QStringLiteral("index.htm")));
    if (QFileInfo(start.toLocalFile()).isFile()) browser->setSource(start);
  });
  QObject::connect(browser, &QTextBrowser::sourceChanged, window, [window, browser] {
    const QString title = browser->documentTitle();
    window->setWindowTitle(plat::qtui::qstr("Справка") + (title.isEmpty() ? QString() : QStringLiteral(" - ") + title));
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addWidget(home);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addLayout(buttons);
  layout->addWidget(browser, 1);
  window->resize(640, 480);
  g_window = window;
  g_browser = browser;
}

}  // namespace

int qt_help_show_page(const char* page_path) {
  const QString whole = QString::fromUtf8(page_path ? page_path : "");
  // For "a.htm#top" hash is 5, file is "a.htm" and the fragment is "top".
  const qsizetype hash = whole.indexOf(QLatin1Char('#'));
  const QString file = hash < 0 ? whole : whole.left(hash);
  // Checked first, so a missing page leaves an open window as it was.
  if (!QFileInfo(file).isFile()) return 0;
  if (!g_window) make_window();
  QUrl url = QUrl::fromLocalFile(file);
  // Set separately, because fromLocalFile takes a '#' as part of the file name.
  if (hash >= 0) url.setFragment(whole.mid(hash + 1));
  g_browser->setSource(url);
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  return 1;
}

void qt_help_window_install(QWidget* (*owner)()) {
  g_owner = owner;
  frame_seams.help.show_page = &qt_help_show_page;
}

QWidget* qt_help_window() { return g_window; }

QTextBrowser* qt_help_browser() { return g_browser; }
