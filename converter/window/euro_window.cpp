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

#include "converter/conversion_rules.h"
#include "converter/currency_table.h"
#include "converter/settings_file.h"
#include "converter/window/accessible_controls.h"
#include "converter/numbers/format_settings.h"
#include "converter/window/font_mapping.h"
#include "converter/window/handler_guard.h"
#include "converter/window/help_and_web.h"
#include "converter/window/spin_edit.h"
#include "converter/window/typed_character.h"
#include <convtaux/message_handler.h>
#include "platform/window_frame/window_frame_hints.h"
#include "converter/window/window_messages.h"

namespace convtaux {
namespace {

// What the user is told when the settings could not be saved: one text,
// whichever step failed (the folder, the file's permission, a full disk).
std::string SettingsSaveFailureText(const platform::SystemError &)
{
    return window_messages::kSettingsNotSaved;
}

// True only for a left-button release whose point lies inside the widget's own rectangle, so a
// press dragged off the control and released outside it runs no click handler.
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
    // Strips every trailing space or colon in any mix, so "DEVISE Destination:" gives "DEVISE
    // Destination"; a caption made only of those characters gives an empty name.
    while (!caption.isEmpty() && (caption.back() == QLatin1Char(' ') || caption.back() == QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

// A fixed dialog frame: title, system menu, minimise and close, but neither
// maximise nor resize in what the window manager is told.
constexpr Qt::WindowFlags kFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

TEuro::TEuro(ConverterState &state, const NumberFormat &format, QWidget *parent)
    : QWidget(parent, kFrameFlags), state_(state), format_(format)
{
    InstallFontSubstitutions();
    InstallAccessibleControls();
    CreateControls();
    // RouteEvents must follow CreateControls: it installs filters on the control pointers and
    // connects them, and those stay null until CreateTableControls sets them.
    RouteEvents();
}

TEuro::~TEuro() = default;

void TEuro::SetNumberFormat(const NumberFormat &format)
{
    format_ = format;
    // The spin edit is told separately because it is given the format itself; the amount fields
    // use format_ at their next key-up.
    SpinEdArrondi->SetNumberFormat(format);
}

void TEuro::RouteEvents()
{
    // ComboDevise's line edit is watched as well as the combo, since a key can reach either;
    // eventFilter treats both the same way.
    for (QObject *watched : {static_cast<QObject *>(EdFrancs), static_cast<QObject *>(EdEuros),
                             static_cast<QObject *>(EdTaux), static_cast<QObject *>(ComboDevise),
                             static_cast<QObject *>(ComboDevise->lineEdit()), static_cast<QObject *>(ImgSigle),
                             static_cast<QObject *>(ComboDevDest), static_cast<QObject *>(SpinEdArrondi)})
        watched->installEventFilter(this);

    // Every connection goes through RunHandler, so an error thrown by a handler is caught there
    // instead of escaping into Qt's event loop.
    const auto connectHandler = [this](auto *sender, auto signal, void (TEuro::*handler)()) {
        connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    connectHandler(BbtnHelp, &QPushButton::clicked, &TEuro::BbtnHelpClick);
    connectHandler(BtnApply, &QPushButton::clicked, &TEuro::BtnApplyClick);
    connectHandler(ComboDevDest, &QComboBox::currentIndexChanged, &TEuro::ComboDevDestChange);
    connectHandler(ComboDevise->lineEdit(), &QLineEdit::textEdited, &TEuro::DeviseTextEdited);
    // activated fires on every pick from the list, even of the current row; DevisePicked itself
    // drops a repeat of the same row.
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
    case QEvent::Show:
        // Sent before the frame is mapped: the window manager meets the
        // fixed frame from the start.
        platform::SetFixedDialogFrame(windowHandle());
        break;
    case QEvent::LocaleChange:
        // A locale change rereads the separators and passes them to the spin edit through
        // SetNumberFormat.
        RunHandler([this] { SetNumberFormat(ReadLocaleNumberFormat()); });
        break;
    default:
        break;
    }
    // Every event, whether handled above or not, still goes on to QWidget::event.
    return QWidget::event(event);
}

bool TEuro::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Presses are recorded only for the two amount fields, which are the only fields with a
        // key-up handler; TakeKeyPress later matches each release against this set.
        if (watched == EdFrancs || watched == EdEuros)
            pressedKeys_[watched].insert(key->key());
        if (watched == EdFrancs)
            return FilterKeyPress(EdFrancs, &TEuro::EdFrancsKeyPress, key);
        if (watched == EdEuros)
            return FilterKeyPress(EdEuros, &TEuro::EdEurosKeyPress, key);
        if (watched == EdTaux)
            return FilterKeyPress(EdTaux, &TEuro::EdTauxKeyPress, key);
        if (watched == ComboDevise || watched == ComboDevise->lineEdit()) {
            std::optional<QChar> typed = TypedCharacter(*key);
            // No character (an arrow or Tab) is passed on to the combo untouched.
            if (!typed)
                return false;
            if (typed->isNull())
                return true;  // a shortcut, not typing: the label is left alone
            QChar character = *typed;
            // ComboDeviseKeyPress sets DeviseTyped, so the textEdited this key then causes is
            // dropped by ComboDeviseChange instead of reloading the rate.
            RunHandler([&] { ComboDeviseKeyPress(character); });
            // Enter types nothing in the label; Qt would pick a matching item.
            return character == QChar(13);
        }
    } else if (type == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        // A release whose press went elsewhere (the Enter or Escape that
        // closed a message box) runs nothing.
        if (!TakeKeyPress(watched, static_cast<QKeyEvent *>(event)))
            return QWidget::eventFilter(watched, event);
        // A conversion runs once per real release: auto-repeat releases of a held key are skipped,
        // and TakeKeyPress removes the entry.
        if (watched == EdFrancs)
            RunHandler([this] { EdFrancsKeyUp(); });
        else if (watched == EdEuros)
            RunHandler([this] { EdEurosKeyUp(); });
    } else if (type == QEvent::FocusOut) {
        // When focus leaves, the pressed keys are forgotten, so a release that arrives after focus
        // returns runs no conversion.
        pressedKeys_.remove(watched);
    } else if (type == QEvent::Wheel && IsStrayWheel(watched)) {
        // Returning true keeps the wheel from the control, so a list or the spin edit without the
        // focus keeps its value.
        event->ignore();
        return true;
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

bool TEuro::TakeKeyPress(QObject *field, const QKeyEvent *release)
{
    const auto pressed = pressedKeys_.find(field);
    // remove reports whether the key was in the set, so each press honours at most one release.
    return pressed != pressedKeys_.end() && pressed->remove(release->key());
}

bool TEuro::IsStrayWheel(QObject *watched) const
{
    for (const QComboBox *combo : {ComboDevise, ComboDevDest}) {
        if (watched == combo)
            return !combo->hasFocus() && !(combo->lineEdit() && combo->lineEdit()->hasFocus());
    }
    // Any other watched object is never a stray wheel, except SpinEdArrondi without the focus.
    return watched == SpinEdArrondi && !SpinEdArrondi->hasFocus();
}

void TEuro::ShowFromStart(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

void TEuro::closeEvent(QCloseEvent *event)
{
    // This starts false, so if FormCloseQuery throws and RunHandler catches the error, the close
    // is refused.
    bool canClose = false;
    RunHandler([&] {
        // FormCloseQuery only ever lowers this to false; it never sets it to true.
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
    // The fields are filled from state_ before Modified is cleared, so closing straight after
    // activation asks no question.
    ShowFromStart(EdTaux, QString::fromStdString(RateText(state_.FFTaux, format_)));
    const QString label = QString::fromStdString(state_.LabelDevise);
    ComboDevise->setEditText(label);
    SetLabelCaption(LbDevise, label);
    SetLabelCaption(LbDevdest, QString::fromStdString(state_.LabelDevDest));
    SetCaptions();
    state_.Modified = 0;
    // FillCurrencyTable runs before the loop reads TabDevises; both lists get the same name at
    // each row index.
    FillCurrencyTable();
    for (int i = 0; i < static_cast<int>(kCurrencyCount); ++i) {
        const QString name = QString::fromStdString(TabDevises[i].Nom);
        ComboDevise->setItemText(i, name);
        ComboDevDest->setItemText(i, name);
    }
    // Focus goes to the francs field, so typing can begin at once.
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
    // The width follows the new caption and the height is kept: a longer label widens to the right
    // from its place but never grows taller.
    label->resize(label->sizeHint().width(), label->height());
    // Only these two labels name their buddy (EdFrancs, EdDevDest); a new currency caption
    // therefore renames the field for screen readers too.
    if (label == LbDevise || label == LbDevdest)
        label->buddy()->setAccessibleName(AccessibleNameOf(caption));
}

void TEuro::BbtnHelpClick() { ShowHelpContents(QStringLiteral("Aidev.hlp")); }

void TEuro::ShowHelpContents(const QString &helpFileName) { OpenHelpContents(helpFileName, this); }

void TEuro::ImgSigleClick() { OpenWebAddress(); }

void TEuro::FormCloseQuery(bool &canClose)
{
    // Only Modified == 1 asks; any other value closes without a question.
    if (state_.Modified != 1)
        return;
    switch (platform::AskYesNoCancel(window_messages::kSaveChanges)) {
    case platform::MessageAnswer::Yes:
        // A failed save shows the error and refuses the close, so the user can close again and
        // choose No or Cancel.
        if (const auto saved = SaveSettings(state_, format_); !saved) {
            platform::ShowMessage(MessageWithFullStop(SettingsSaveFailureText(saved.error())),
                                  platform::MessageIcon::Error);
            canClose = false;
        }
        break;
    case platform::MessageAnswer::No:
        // No closes without saving after the goodbye message; canClose stays true.
        platform::ShowMessage(window_messages::kGoodbye);
        break;
    // Cancel, or any other answer, keeps the window open.
    default:
        canClose = false;
        break;
    }
}

} // namespace convtaux
