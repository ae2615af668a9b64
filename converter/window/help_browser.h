#pragma once
// The program's own help window: the help page in Qt's text browser, for a
// machine where no desktop viewer can be launched.  One window per parent,
// brought to the front again on each call; it closes with its parent.
//
//   ShowHelpBrowser("/usr/share/convtaux/help/Aidev.html", &Euro);
#include <QString>

class QWidget;

namespace convtaux {

// The browser's object name, for finding it again.
inline constexpr const char *kHelpBrowserName = "HelpBrowser";

void ShowHelpBrowser(const QString &page, QWidget *parent);

} // namespace convtaux
