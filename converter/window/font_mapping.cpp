#include "converter/window/font_mapping.h"

#include <QStringList>

namespace convtaux {
namespace {

struct FaceMapping {
    const char *layoutFamily;
    QStringList linuxFamilies;  // first installed face wins
};

const FaceMapping &Mapping(int i)
{
    // "System" and "Small Fonts" were the sans faces of the layout; Liberation
    // Sans keeps their widths close, DejaVu Sans stands in when it is missing.
    static const FaceMapping kMappings[] = {
        {"Courier", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
        {"System", {"Liberation Sans", "DejaVu Sans"}},
        {"Small Fonts", {"Liberation Sans", "DejaVu Sans"}},
    };
    return kMappings[i];
}
constexpr int kMappingCount = 5;

} // namespace

void InstallFontSubstitutions()
{
    for (int i = 0; i < kMappingCount; ++i) {
        const FaceMapping &m = Mapping(i);
        const QString family = QString::fromLatin1(m.layoutFamily);
        if (QFont::substitutes(family) != m.linuxFamilies) {
            QFont::removeSubstitutions(family);
            QFont::insertSubstitutions(family, m.linuxFamilies);
        }
    }
}

QFont LayoutFont(const QString &layoutFamily, int pixelSize, FontStyle style)
{
    QFont font(layoutFamily);
    font.setPixelSize(pixelSize);
    font.setBold(style != FontStyle::Regular);
    font.setUnderline(style == FontStyle::BoldUnderline);
    return font;
}

} // namespace convtaux
