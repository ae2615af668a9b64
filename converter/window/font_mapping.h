#pragma once
// The window's layout names its fonts after the faces it was drawn with
// ("Courier", "Courier New", "Times New Roman", "System", "Small Fonts").
// Linux has other faces; this is the one place that says which.
//
//   InstallFontSubstitutions();                 // once, before fonts resolve
//   QFont f = LayoutFont("Courier", 20, FontStyle::Bold);
//   QFontInfo(f).family() == "Liberation Mono"  // with fonts-liberation
#include <QFont>
#include <QString>

namespace convtaux {

enum class FontStyle { Regular, Bold, BoldUnderline };

// Registers the layout face names as Qt font substitutions.  Idempotent.
void InstallFontSubstitutions();

// A font of the layout: face name as the layout gives it, size in pixels.
QFont LayoutFont(const QString &layoutFamily, int pixelSize, FontStyle style = FontStyle::Regular);

} // namespace convtaux
