#pragma once
// The help file and the program's web site, opened with the desktop's
// default viewer and browser (QDesktopServices::openUrl).
//
// The help keeps the name the program gives it ("Aidev.hlp") and ships as an
// HTML page with the same base name, looked up in this order:
//   <folder of the executable>/help/Aidev.html          (the build tree)
//   <folder of the executable>/../share/convtaux/help/Aidev.html  (installed)
// A help file that is not found is not reported.
//
//   OpenHelpContents("Aidev.hlp");   // opens file:///.../help/Aidev.html
//   OpenWebAddress();                // opens CONVTAUX_WEB_ADDRESS
#include <QString>

namespace convtaux {

// The HTML page for `helpFileName`, or an empty string when there is none.
QString FindHelpPage(const QString &helpFileName);

// Opens the contents page of the help file; says nothing when it is missing.
void OpenHelpContents(const QString &helpFileName);

// The program's web address (a build setting).
QString WebAddress();
void OpenWebAddress();

} // namespace convtaux
