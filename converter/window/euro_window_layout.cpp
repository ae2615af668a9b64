// The controls of TEuro: names, bounds, texts, colours and fonts.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "converter/window/euro_window.h"
#include "converter/window/font_mapping.h"
#include "converter/window/pictures.h"
#include "converter/window/spin_edit.h"

namespace convtaux {
namespace {

const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

const char *const kInitialCurrencies[] = {
    "Francs FRANCAIS", "Francs BELGE",  "Mark ALLEMAND",   "Peseta ESPAGNOL",
    "Livre IRLANDE",   "Lire ITALIE",   "Fr LUXEMBOURG",   "Florin HOLLAND",
    "Schill.AUTRICHE", "Escudo PORTUGAL", "Mark FINLANDAIS",
};

// Drop-down rows of a fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

template <typename Widget>
Widget *Place(Widget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, QRect bounds, const QString &text,
                  const QColor &colour, const QFont &font)
{
    auto *label = Place(new QLabel(text, parent), name, bounds.x(), bounds.y(), bounds.width(),
                        bounds.height());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void PaintWithButtonFace(QWidget *widget)
{
    QPalette palette = widget->palette();
    const QColor face = palette.color(QPalette::Button);
    palette.setColor(QPalette::Base, face);
    widget->setPalette(palette);
}

void FillCurrencyItems(QComboBox *combo)
{
    for (const char *name : kInitialCurrencies)
        combo->addItem(QString::fromLatin1(name));
    combo->setMaxVisibleItems(11);
    combo->setItemDelegate(new FixedHeightDelegate(16, combo));
}

} // namespace

void TEuro::CreateControls()
{
    const QFont systemBold = LayoutFont(QStringLiteral("System"), 13, FontStyle::Bold);
    const QFont courier = LayoutFont(QStringLiteral("Courier"), 20, FontStyle::Bold);
    const QFont courierNew = LayoutFont(QStringLiteral("Courier New"), 13, FontStyle::BoldUnderline);

    setObjectName(QStringLiteral("Euro"));
    setFont(LayoutFont(QStringLiteral("System"), 13));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, kBlue);
    setPalette(windowPalette);
    setAutoFillBackground(true);
    setWindowIcon(WindowIcon());
    setWindowTitle(QStringLiteral("Programme de conversion rapide pour l'EURO Windows 3.x"));
    setFixedSize(430, 307);
    move(196, 103);

    Bevel1 = Place(new QFrame(this), "Bevel1", 8, 8, 417, 145);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setAccessibleName(QStringLiteral("Conversion"));

    LbDevise = MakeLabel(this, "LbDevise", {16, 19, 222, 20}, QStringLiteral("Francs FRANCAIS: "), kWhite, courier);
    Euros = MakeLabel(this, "Euros", {16, 52, 196, 20}, QStringLiteral("EUROS  ...... :"), kWhite, courier);
    LbDevdest = MakeLabel(this, "LbDevdest", {16, 84, 248, 20}, QStringLiteral("DEVISE Destination:"), kWhite, courier);

    EdFrancs = Place(new QLineEdit(this), "EdFrancs", 264, 16, 153, 24);
    EdEuros = Place(new QLineEdit(this), "EdEuros", 264, 48, 153, 24);
    EdDevDest = Place(new QLineEdit(QStringLiteral("      NO SELECTION"), this), "EdDevDest", 264, 80, 153, 24);
    EdDevDest->setReadOnly(true);
    PaintWithButtonFace(EdDevDest);
    LbDevise->setBuddy(EdFrancs);
    LbDevdest->setBuddy(EdDevDest);
    EdFrancs->setAccessibleName(QStringLiteral("Francs FRANCAIS"));
    EdEuros->setAccessibleName(QStringLiteral("Euros"));
    EdDevDest->setAccessibleName(QStringLiteral("DEVISE Destination"));

    BbtnHelp = Place(new QPushButton(this), "BbtnHelp", 40, 112, 33, 25);
    BbtnHelp->setIcon(HelpGlyph(QSize(18, 18)));
    BbtnHelp->setIconSize(QSize(18, 18));
    BbtnHelp->setAccessibleName(QStringLiteral("Aide"));
    BbtnHelp->setToolTip(QStringLiteral("Aide"));

    LbArrondi = MakeLabel(this, "LbArrondi", {104, 114, 131, 17}, QStringLiteral("Précision du calcul :"), kWhite,
                          LayoutFont(QStringLiteral("Times New Roman"), 15, FontStyle::Bold));
    SpinEdArrondi = Place(new SpinEdit(0, 12, this), "SpinEdArrondi", 368, 110, 49, 26);
    SpinEdArrondi->SetValue(2);
    SpinEdArrondi->setAccessibleName(QStringLiteral("Précision du calcul : nombre de décimales"));
    LbArrondi->setBuddy(SpinEdArrondi);

    LbDevDev = MakeLabel(this, "LbDevDev",  {104, 135, 255, 11},
                         QStringLiteral("Arrondi conversion devise / devise = 3 chiffres après la virgule."), kLime,
                         LayoutFont(QStringLiteral("Small Fonts"), 9));
    LbSiteConnection = MakeLabel(this, "LbSiteConnection", {5, 154, 251, 10},
                                 QStringLiteral("Cliquez sur le sigle EURO pour vous connecter à notre site INTERNET"),
                                 kYellow, LayoutFont(QStringLiteral("Small Fonts"), 8));

    ImgSigle = Place(new QLabel(this), "ImgSigle", 8, 176, 73, 73);
    ImgSigle->setPixmap(EuroLogo(QSize(73, 73)));
    ImgSigle->setScaledContents(true);
    ImgSigle->setToolTip(QStringLiteral("Clickez ICI pour vous connecter à notre SITE Internet"));
    ImgSigle->setAccessibleName(QStringLiteral("Sigle EURO : notre site Internet"));
    ImgSigle->setCursor(Qt::PointingHandCursor);

    CHXDev = MakeLabel(this, "CHXDev", {88, 168, 104, 16}, QStringLiteral("Changer LABEL"), kRed, courierNew);
    ComboDevise = Place(new QComboBox(this), "ComboDevise", 264, 160, 153, 24);
    ComboDevise->setEditable(true);
    ComboDevise->setInsertPolicy(QComboBox::NoInsert);
    ComboDevise->setCompleter(nullptr);
    ComboDevise->setFont(systemBold);
    FillCurrencyItems(ComboDevise);
    ComboDevise->setCurrentIndex(-1);
    ComboDevise->setEditText(QStringLiteral("Francs FRANCAIS"));
    ComboDevise->setAccessibleName(QStringLiteral("Devise principale"));
    // No focus from the wheel: a wheel over a combo box without the focus
    // changes nothing (TEuro::IsStrayWheel).
    ComboDevise->setFocusPolicy(Qt::StrongFocus);

    LbDEVTX = MakeLabel(this, "LbDEVTX", {88, 200, 96, 16}, QStringLiteral("Changer TAUX"), kRed, courierNew);
    EdTaux = Place(new QLineEdit(QStringLiteral("EdTaux"), this), "EdTaux", 264, 192, 153, 24);
    EdTaux->setAccessibleName(QStringLiteral("Taux de la devise principale pour un euro"));
    LbDEVTX->setBuddy(EdTaux);

    lbCHXDevdest = MakeLabel(this, "lbCHXDevdest", {88, 232, 144, 16}, QStringLiteral("Devise Destination"), kRed,
                             courierNew);
    ComboDevDest = Place(new QComboBox(this), "ComboDevDest", 264, 224, 153, 22);
    ComboDevDest->setFont(systemBold);
    FillCurrencyItems(ComboDevDest);
    ComboDevDest->setCurrentIndex(-1);
    PaintWithButtonFace(ComboDevDest);
    ComboDevDest->setAccessibleName(QStringLiteral("Devise destination"));
    ComboDevDest->setFocusPolicy(Qt::StrongFocus);

    BtnApply = Place(new QPushButton(QStringLiteral("Appliquer les modifications"), this), "BtnApply", 88, 256, 265, 25);
    BtnApply->setFont(systemBold);

    PanelInfo = MakeLabel(this, "PanelInfo", {0, 289, 430, 18},
                          QStringLiteral("Tapez un montant : la conversion est immédiate."), kYellow, systemBold);
    PanelInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelInfo->setAlignment(Qt::AlignCenter);
    PanelInfo->setAccessibleName(QStringLiteral("Information"));

    SetTabOrder();
}

void TEuro::SetTabOrder()
{
    // SpinEdArrondi 0, PanelInfo 1 (takes no focus), ComboDevise 2, BbtnHelp 3,
    // BtnApply 4, EdTaux 5, EdFrancs 6, EdEuros 7, EdDevDest 8, ComboDevDest 9.
    QWidget *const order[] = {SpinEdArrondi, ComboDevise, BbtnHelp, BtnApply, EdTaux,
                              EdFrancs,      EdEuros,     EdDevDest, ComboDevDest};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace convtaux
