#pragma once
// The help file and the program's web site, opened with the desktop's
// default viewer and browser (QDesktopServices::openUrl).
//
// The help keeps the name the program gives it ("Aidev.hlp") and ships as an
// HTML page with the same base name, looked up in this order:
//   <folder of the executable>/help/Aidev.html          (the build tree)
//   <folder of the executable>/../share/convtaux/help/Aidev.html  (installed)
// When no desktop viewer can be launched (openUrl fails, as on a machine
// without xdg-open or a browser) the page opens in the program's own help
// window (help_browser.h).  A help file that is not found is not reported.
//
//   OpenHelpContents("Aidev.hlp", &Euro);   // opens file:///.../help/Aidev.html
//   OpenWebAddress();                // opens CONVTAUX_WEB_ADDRESS
#include <QString>

class QWidget;

namespace convtaux {

// The HTML page for `helpFileName`, or an empty string when there is none.
QString FindHelpPage(const QString &helpFileName);

// Opens the contents page of the help file, in the built-in help window (a
// child of `parent`) when the desktop cannot; says nothing when it is missing.
void OpenHelpContents(const QString &helpFileName, QWidget *parent);

// The program's web address (a build setting).
QString WebAddress();
void OpenWebAddress();

} // namespace convtaux
