#pragma once
// The program's help window: the help page in Qt's text browser, with a link
// that opens the same page in the desktop's browser.  One window per parent,
// brought to the front again on each call; Escape closes it, and it closes
// with its parent.  The built-in window is the help viewer: it shows the page
// whether or not the desktop has a browser that works.
//
//   ShowHelpBrowser("/usr/share/convtaux/help/Aidev.html", &Euro);
//   ShowHelpBrowser("", &Euro);   // the page is missing: says so in French
#include <QString>

class QWidget;

namespace convtaux {

// Object names, for finding the window and its parts again.
inline constexpr const char *kHelpWindowName = "HelpWindow";
inline constexpr const char *kHelpBrowserName = "HelpBrowser";
inline constexpr const char *kHelpBrowserLinkName = "HelpBrowserLink";

// `page` is the help page's path; an empty `page` shows `missingName` as
// not found.  Returns the help window.
QWidget *ShowHelpBrowser(const QString &page, QWidget *parent, const QString &missingName = {});

} // namespace convtaux
