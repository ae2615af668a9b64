// TEuro: activation, help, logo, closing, and the routing of Qt's events to
// the handlers.
#include "converter/window/euro_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "converter/currency_table.h"
#include "converter/globale.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/real48.h"
#include "converter/window/font_mapping.h"
#include "converter/window/handler_guard.h"
#include "converter/window/help_and_web.h"
#include "converter/window/spin_edit.h"
#include "converter/window/typed_character.h"
#include "platform/message_box.h"

namespace convtaux {
namespace {

bool IsLeftClickRelease(const QEvent *event, const QWidget *widget)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

// "Francs FRANCAIS: " -> "Francs FRANCAIS", for the field the label names.
QString AccessibleNameOf(QString caption)
{
    while (!caption.isEmpty() && (caption.back() == QLatin1Char(' ') || caption.back() == QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

} // namespace

TEuro::TEuro(QWidget *parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    InstallFontSubstitutions();
    CreateControls();
    RouteEvents();
}

TEuro::~TEuro() = default;

void TEuro::RouteEvents()
{
    for (QObject *watched : {static_cast<QObject *>(EdFrancs), static_cast<QObject *>(EdEuros),
                             static_cast<QObject *>(EdTaux), static_cast<QObject *>(ComboDevise),
                             static_cast<QObject *>(ComboDevise->lineEdit()), static_cast<QObject *>(ImgSigle)})
        watched->installEventFilter(this);

    const auto connectHandler = [this](auto *sender, auto signal, void (TEuro::*handler)()) {
        connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    connectHandler(BbtnHelp, &QPushButton::clicked, &TEuro::BbtnHelpClick);
    connectHandler(BtnApply, &QPushButton::clicked, &TEuro::BtnApplyClick);
    connectHandler(ComboDevDest, &QComboBox::currentIndexChanged, &TEuro::ComboDevDestChange);
    connectHandler(ComboDevise->lineEdit(), &QLineEdit::textEdited, &TEuro::DeviseTextEdited);
    connect(ComboDevise, &QComboBox::activated, this,
            [this](int index) { RunHandler([this, index] { DevisePicked(index); }); });
}

bool TEuro::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Only the first activation is one of the form: the program's modal
        // boxes and switches to other programs hand the focus back without it.
        if (!formActivated_) {
            formActivated_ = true;
            RunHandler([this] { FormActivate(); });
        }
        break;
    case QEvent::LocaleChange:
        RunHandler([] { LoadFormatSettings(); });
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TEuro::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == EdFrancs)
            return FilterKeyPress(EdFrancs, &TEuro::EdFrancsKeyPress, key);
        if (watched == EdEuros)
            return FilterKeyPress(EdEuros, &TEuro::EdEurosKeyPress, key);
        if (watched == EdTaux)
            return FilterKeyPress(EdTaux, &TEuro::EdTauxKeyPress, key);
        if (watched == ComboDevise || watched == ComboDevise->lineEdit()) {
            std::optional<QChar> typed = TypedCharacter(*key);
            if (!typed)
                return false;
            QChar character = *typed;
            RunHandler([&] { ComboDeviseKeyPress(character); });
            // Enter types nothing in the label; Qt would pick a matching item.
            return character == QChar(13);
        }
    } else if (type == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        if (watched == EdFrancs)
            RunHandler([this] { EdFrancsKeyUp(); });
        else if (watched == EdEuros)
            RunHandler([this] { EdEurosKeyUp(); });
    } else if (type == QEvent::MouseButtonRelease) {
        if (watched == EdFrancs && IsLeftClickRelease(event, EdFrancs))
            RunHandler([this] { EdFrancsClick(); });
        else if (watched == EdEuros && IsLeftClickRelease(event, EdEuros))
            RunHandler([this] { EdEurosClick(); });
        else if (watched == ImgSigle && IsLeftClickRelease(event, ImgSigle))
            RunHandler([this] { ImgSigleClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TEuro::closeEvent(QCloseEvent *event)
{
    bool canClose = false;
    RunHandler([&] {
        bool answer = true;
        FormCloseQuery(answer);
        canClose = answer;
    });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TEuro::FormActivate()
{
    ConverterState &state = Globale();
    EdTaux->setText(QString::fromStdString(FormatFixed(RealToExtended(state.FFTaux), 7, 5)));
    const QString label = QString::fromStdString(state.LabelDevise);
    ComboDevise->setEditText(label);
    SetLabelCaption(LbDevise, label);
    SetLabelCaption(LbDevdest, QString::fromStdString(state.LabelDevDest));
    SetCaptions();
    state.Modified = 0;
    FillCurrencyTable();
    for (int i = 0; i < 11; ++i) {
        const QString name = QString::fromStdString(TabDevises[i].Nom);
        ComboDevise->setItemText(i, name);
        ComboDevDest->setItemText(i, name);
    }
    EdFrancs->setFocus(Qt::ActiveWindowFocusReason);
}

void TEuro::SetCaptions()
{
    setWindowTitle(QStringLiteral("Programme de conversion rapide pour l'EURO Win 95 V2.0"));
    SetLabelCaption(LbArrondi, QStringLiteral("Précision du calcul"));
    SetLabelCaption(LbDevDev, QStringLiteral("Arrondi conversion devise / devise = 3 chiffres après la virgule."));
    const QString site = QStringLiteral("Cliquez sur le sigle EURO pour vous connecter à notre site INTERNET");
    SetLabelCaption(LbSiteConnection, site);
    ImgSigle->setToolTip(site);
    SetLabelCaption(CHXDev, QStringLiteral("Devise Principale"));
    SetLabelCaption(LbDEVTX, QStringLiteral("Changer TAUX"));
    SetLabelCaption(lbCHXDevdest, QStringLiteral("Devise Destination"));
    BtnApply->setText(QStringLiteral("Appliquer les modifications"));
}

void TEuro::SetLabelCaption(QLabel *label, const QString &caption)
{
    // Labels size themselves to their caption, keeping their place and height.
    label->setText(caption);
    label->resize(label->sizeHint().width(), label->height());
    if (label == LbDevise || label == LbDevdest)
        label->buddy()->setAccessibleName(AccessibleNameOf(caption));
}

void TEuro::BbtnHelpClick() { ShowHelpContents(QStringLiteral("Aidev.hlp")); }

void TEuro::ShowHelpContents(const QString &helpFileName) { OpenHelpContents(helpFileName); }

void TEuro::ImgSigleClick() { OpenWebAddress(); }

void TEuro::FormCloseQuery(bool &canClose)
{
    ConverterState &state = Globale();
    if (state.Modified != 1)
        return;
    switch (platform::AskYesNoCancel("Enregistrer les modifications ?")) {
    case platform::MessageAnswer::Yes:
        SaveSettings(state);
        break;
    case platform::MessageAnswer::No:
        platform::ShowMessage("Bye Bye");
        break;
    default:
        canClose = false;
        break;
    }
}

} // namespace convtaux
