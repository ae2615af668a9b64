#pragma once
// The help file, shown in the program's own help window (help_browser.h),
// and the program's web site, opened with the desktop's default browser
// (QDesktopServices::openUrl).
//
// The help keeps the name the program gives it ("Aidev.hlp") and ships as an
// HTML page with the same base name, looked up in this order:
//   <folder of the executable>/help/Aidev.html          (the build tree)
//   <folder of the executable>/../share/convtaux/help/Aidev.html  (installed)
// The help window is the viewer: a desktop launcher that starts but shows
// nothing (xdg-open without a browser) cannot leave the user without help.
// The window carries a link that opens the page in the desktop's browser.
// A help file that is not found is said so in the help window.
//
//   OpenHelpContents("Aidev.hlp", &Euro);   // shows .../help/Aidev.html
//   OpenWebAddress();                // opens CONVTAUX_WEB_ADDRESS
#include <QString>

class QWidget;

namespace convtaux {

// The HTML page for `helpFileName`, or an empty string when there is none.
QString FindHelpPage(const QString &helpFileName);

// Shows the contents page of the help file in the help window, a child of
// `parent`.
void OpenHelpContents(const QString &helpFileName, QWidget *parent);

// The program's web address (a build setting).
QString WebAddress();
void OpenWebAddress();

} // namespace convtaux
