// The controls of TEuro: one table of names, bounds, texts, colours and
// fonts, read by one loop; then what is particular to some of them.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <type_traits>
#include <variant>

#include "converter/currency_table.h"
#include "converter/window/accessible_controls.h"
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

// The items the two lists are created with, one per row of the window's
// currency list.  They are the form's own texts, not the table's names (the
// Luxembourg franc is shorter here): FormActivate replaces them with the
// names of TabDevises before the window is shown.
const char *const kInitialCurrencies[] = {
    "Francs FRANCAIS", "Francs BELGE",  "Mark ALLEMAND",   "Peseta ESPAGNOL",
    "Livre IRLANDE",   "Lire ITALIE",   "Fr LUXEMBOURG",   "Florin HOLLAND",
    "Schill.AUTRICHE", "Escudo PORTUGAL", "Mark FINLANDAIS",
};
static_assert(std::size(kInitialCurrencies) == kCurrencyCount);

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

// A font of the layout; an empty face keeps the window's font.
struct FontSpec {
    const char *face = nullptr;
    int pixelSize = 0;
    FontStyle style = FontStyle::Regular;
};

const FontSpec kInherited{};
const FontSpec kSystemBold{"System", 13, FontStyle::Bold};
const FontSpec kCourier{"Courier", 20, FontStyle::Bold};
const FontSpec kCourierNew{"Courier New", 13, FontStyle::BoldUnderline};
const FontSpec kTimesBold{"Times New Roman", 15, FontStyle::Bold};
const FontSpec kSmallFonts9{"Small Fonts", 9};
const FontSpec kSmallFonts8{"Small Fonts", 8};

// No text colour of its own: the control keeps the palette's.
const QColor kNoColour;

// Gives `control` its row of the table: name, bounds, text, colour, font.
void SetUp(QWidget *control, const char *name, QRect bounds, const QColor &colour, const FontSpec &font)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    if (colour.isValid()) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, colour);
        control->setPalette(palette);
    }
    if (font.face)
        control->setFont(LayoutFont(QString::fromLatin1(font.face), font.pixelSize, font.style));
}

void SetText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}
void SetText(QLineEdit *edit, const QString &text) { edit->setText(text); }
void SetText(QPushButton *button, const QString &text) { button->setText(text); }
template <typename Control>
void SetText(Control *, const QString &) {}  // frames, combo boxes, the spin edit: no text of their own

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
    combo->setMaxVisibleItems(static_cast<int>(kCurrencyCount));
    combo->setItemDelegate(new FixedHeightDelegate(16, combo));
}

} // namespace

void TEuro::CreateControls()
{
    SetUpWindow();
    CreateTableControls();
    // What the table does not say: frames, pictures, lists, accessible names.
    SetUpAmountFields();
    SetUpHelpButton();
    SetUpPrecision();
    SetUpSigle();
    SetUpMainCurrency();
    SetUpDestinationList();
    SetUpButtonsAndStatusLine();
    SetTabOrder();
}

// The window's own name, look, title, size and place.
void TEuro::SetUpWindow()
{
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
}

void TEuro::CreateTableControls()
{
    // The controls in the order they are created (back to front).  The kind
    // of each is that of the member it goes to.
    using Slot = std::variant<QFrame *TEuro::*, QLabel *TEuro::*, QLineEdit *TEuro::*, QPushButton *TEuro::*,
                              QComboBox *TEuro::*, SpinEdit *TEuro::*>;
    struct Control {
        Slot slot;
        const char *name;
        QRect bounds;
        const char *text;  // UTF-8
        QColor colour;
        FontSpec font;
    };
    const Control controls[] = {
        {&TEuro::Bevel1, "Bevel1", {8, 8, 417, 145}, "", kNoColour, kInherited},
        {&TEuro::LbDevise, "LbDevise", {16, 19, 222, 20}, "Francs FRANCAIS: ", kWhite, kCourier},
        {&TEuro::Euros, "Euros", {16, 52, 196, 20}, "EUROS  ...... :", kWhite, kCourier},
        {&TEuro::LbDevdest, "LbDevdest", {16, 84, 248, 20}, "DEVISE Destination:", kWhite, kCourier},
        {&TEuro::EdFrancs, "EdFrancs", {264, 16, 153, 24}, "", kNoColour, kInherited},
        {&TEuro::EdEuros, "EdEuros", {264, 48, 153, 24}, "", kNoColour, kInherited},
        {&TEuro::EdDevDest, "EdDevDest", {264, 80, 153, 24}, "      NO SELECTION", kNoColour, kInherited},
        {&TEuro::BbtnHelp, "BbtnHelp", {40, 112, 33, 25}, "", kNoColour, kInherited},
        {&TEuro::LbArrondi, "LbArrondi", {104, 114, 131, 17}, "Précision du calcul :", kWhite, kTimesBold},
        {&TEuro::SpinEdArrondi, "SpinEdArrondi", {368, 110, 49, 26}, "", kNoColour, kInherited},
        {&TEuro::LbDevDev, "LbDevDev", {104, 135, 255, 11},
         "Arrondi conversion devise / devise = 3 chiffres après la virgule.", kLime, kSmallFonts9},
        {&TEuro::LbSiteConnection, "LbSiteConnection", {5, 154, 251, 10},
         "Cliquez sur le sigle EURO pour vous connecter à notre site INTERNET", kYellow, kSmallFonts8},
        {&TEuro::ImgSigle, "ImgSigle", {8, 176, 73, 73}, "", kNoColour, kInherited},
        {&TEuro::CHXDev, "CHXDev", {88, 168, 104, 16}, "Changer LABEL", kRed, kCourierNew},
        {&TEuro::ComboDevise, "ComboDevise", {264, 160, 153, 24}, "", kNoColour, kSystemBold},
        {&TEuro::LbDEVTX, "LbDEVTX", {88, 200, 96, 16}, "Changer TAUX", kRed, kCourierNew},
        {&TEuro::EdTaux, "EdTaux", {264, 192, 153, 24}, "EdTaux", kNoColour, kInherited},
        {&TEuro::lbCHXDevdest, "lbCHXDevdest", {88, 232, 144, 16}, "Devise Destination", kRed, kCourierNew},
        {&TEuro::ComboDevDest, "ComboDevDest", {264, 224, 153, 22}, "", kNoColour, kSystemBold},
        {&TEuro::BtnApply, "BtnApply", {88, 256, 265, 25}, "Appliquer les modifications", kNoColour, kSystemBold},
        {&TEuro::PanelInfo, "PanelInfo", {0, 289, 430, 18}, "Tapez un montant : la conversion est immédiate.",
         kYellow, kSystemBold},
    };
    for (const Control &row : controls) {
        std::visit(
            [&](auto slot) {
                using Kind = std::remove_pointer_t<std::remove_reference_t<decltype(this->*slot)>>;
                Kind *control = nullptr;
                if constexpr (std::is_same_v<Kind, SpinEdit>)
                    control = new SpinEdit(0, 12, format_, this);
                else
                    control = new Kind(this);
                SetText(control, QString::fromUtf8(row.text));
                SetUp(control, row.name, row.bounds, row.colour, row.font);
                this->*slot = control;
            },
            row.slot);
    }
}

// The frame of the three amounts and their fields.
void TEuro::SetUpAmountFields()
{
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setAccessibleName(QStringLiteral("Conversion"));

    SetReadOnlyField(EdDevDest);
    PaintWithButtonFace(EdDevDest);
    LbDevise->setBuddy(EdFrancs);
    LbDevdest->setBuddy(EdDevDest);
    EdFrancs->setAccessibleName(QStringLiteral("Francs FRANCAIS"));
    EdEuros->setAccessibleName(QStringLiteral("Euros"));
    EdDevDest->setAccessibleName(QStringLiteral("DEVISE Destination"));
}

void TEuro::SetUpHelpButton()
{
    BbtnHelp->setIcon(HelpGlyph(QSize(18, 18)));
    BbtnHelp->setIconSize(QSize(18, 18));
    BbtnHelp->setAccessibleName(QStringLiteral("Aide"));
    BbtnHelp->setToolTip(QStringLiteral("Aide"));
}

// The number of decimals shown.
void TEuro::SetUpPrecision()
{
    SpinEdArrondi->SetValue(2);
    // No focus from the wheel, as for the lists (TEuro::IsStrayWheel).
    SpinEdArrondi->setFocusPolicy(Qt::StrongFocus);
    // Named in full; LbArrondi, which shows the first words of that name, is
    // not made its label, or readers would say those words twice.
    SpinEdArrondi->setAccessibleName(QStringLiteral("Précision du calcul : nombre de décimales"));
}

// The euro sign that opens the web site.
void TEuro::SetUpSigle()
{
    ImgSigle->setPixmap(EuroLogo(QSize(73, 73)));
    ImgSigle->setScaledContents(true);
    ImgSigle->setToolTip(QStringLiteral("Clickez ICI pour vous connecter à notre SITE Internet"));
    ImgSigle->setAccessibleName(QStringLiteral("Sigle EURO : notre site Internet"));
    ImgSigle->setCursor(Qt::PointingHandCursor);
}

// The main currency's list, which also takes a label of the user's, and its rate.
void TEuro::SetUpMainCurrency()
{
    ComboDevise->setEditable(true);
    ComboDevise->setInsertPolicy(QComboBox::NoInsert);
    ComboDevise->setCompleter(nullptr);
    FillCurrencyItems(ComboDevise);
    ComboDevise->setCurrentIndex(-1);
    ComboDevise->setEditText(QStringLiteral("Francs FRANCAIS"));
    ComboDevise->setAccessibleName(QStringLiteral("Devise principale"));
    CHXDev->setBuddy(ComboDevise);
    // Its edit is part of the list, not a control of its own: named like it,
    // and the focus stops at the list.
    ComboDevise->lineEdit()->setAccessibleName(ComboDevise->accessibleName());
    ComboDevise->lineEdit()->setFocusPolicy(Qt::NoFocus);
    // No focus from the wheel: a wheel over a combo box without the focus
    // changes nothing (TEuro::IsStrayWheel).
    ComboDevise->setFocusPolicy(Qt::StrongFocus);

    EdTaux->setAccessibleName(QStringLiteral("Taux de la devise principale pour un euro"));
    LbDEVTX->setBuddy(EdTaux);
}

void TEuro::SetUpDestinationList()
{
    FillCurrencyItems(ComboDevDest);
    ComboDevDest->setCurrentIndex(-1);
    PaintWithButtonFace(ComboDevDest);
    ComboDevDest->setAccessibleName(QStringLiteral("Devise destination"));
    lbCHXDevdest->setBuddy(ComboDevDest);
    OfferChosenItem(ComboDevDest);
    ComboDevDest->setFocusPolicy(Qt::StrongFocus);
}

void TEuro::SetUpButtonsAndStatusLine()
{
    // Enter and keypad Enter press a focused button, as Space does.
    for (QPushButton *button : {BbtnHelp, BtnApply})
        button->setAutoDefault(true);

    PanelInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelInfo->setAlignment(Qt::AlignCenter);
    PanelInfo->setAccessibleDescription(QStringLiteral("Information"));
    MarkAsStatusLine(PanelInfo);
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
