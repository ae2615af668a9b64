#pragma once
// TEuro: the converter's main window.  Its handlers carry the names of the
// control and the event they answer (EdFrancsKeyUp, BtnApplyClick, ...); Qt
// reaches them only through RunHandler (handler_guard.h), so an error that
// escapes one is shown in the error box and changes nothing more.  The
// numbers live in the converter state the window is given, and the rules in
// the converter's core (conversion_rules.h); never in widgets.
//
// Files: euro_window.cpp (activation, help, logo, closing, event routing),
// euro_window_layout.cpp (the controls), euro_window_conversion.cpp (live
// conversions), euro_window_input.cpp (key filter and rate editing).
//
//   TEuro Euro(Globale(), ReadLocaleNumberFormat());
//   Euro.show();                    // first activation runs FormActivate
//   typing "100000" in EdFrancs     // EdEuros shows "15244.90"
#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include "converter/globale.h"
#include "converter/numbers/extended.h"
#include "converter/numbers/format_settings.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace convtaux {

class SpinEdit;

class TEuro : public QWidget {
    Q_OBJECT
public:
    // `state` is read and written by the handlers and must outlive the window;
    // `format` is the desktop's, read from its locale by the caller.
    TEuro(ConverterState &state, const NumberFormat &format, QWidget *parent = nullptr);
    ~TEuro() override;

    // Activation and the window's own routines.
    void FormActivate();
    void SetCaptions();
    void FormCloseQuery(bool &canClose);
    void BbtnHelpClick();
    void ShowHelpContents(const QString &helpFileName);
    void ImgSigleClick();

    // Conversions.
    void EdFrancsKeyUp();
    void EdEurosKeyUp();
    void ShowDestination(Extended euros);
    void ClearAmounts();
    void EdFrancsClick();
    void EdEurosClick();
    void ComboDevDestChange();

    // Key filter and rate editing.  `key` 0 discards the character.
    void FilterKey(QChar &key);
    void EdFrancsKeyPress(QChar &key);
    void EdEurosKeyPress(QChar &key);
    void EdTauxKeyPress(QChar &key);
    void ComboDeviseKeyPress(QChar &key);
    void ComboDeviseChange();
    void BtnApplyClick();

    // The decimals count n of the spin edit.
    int DecimalsCount() const;

    // The separators every amount and rate is read and shown with: the
    // desktop's, read anew when its locale changes.
    const NumberFormat &Format() const { return format_; }
    void SetNumberFormat(const NumberFormat &format);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void SetUpWindow();
    void CreateTableControls();
    void SetUpAmountFields();
    void SetUpHelpButton();
    void SetUpPrecision();
    void SetUpSigle();
    void SetUpMainCurrency();
    void SetUpDestinationList();
    void SetUpButtonsAndStatusLine();
    void SetTabOrder();
    void RouteEvents();
    QString FormatAmount(Extended value) const;
    // Shows `text` in an amount or rate field from its start (cursor at 0),
    // so a long number shows its leading digits.
    static void ShowFromStart(QLineEdit *field, const QString &text);
    // Whether the key released in `field` was pressed there; forgets it.
    bool TakeKeyPress(QObject *field, const QKeyEvent *release);
    // A wheel over a list or the spin edit without the focus changes nothing.
    bool IsStrayWheel(QObject *watched) const;
    void SetLabelCaption(QLabel *label, const QString &caption);
    bool FilterKeyPress(QLineEdit *edit, void (TEuro::*handler)(QChar &), QKeyEvent *event);
    void DeviseTextEdited();
    void DevisePicked(int index);

    QFrame *Bevel1 = nullptr;
    QLabel *LbDevise = nullptr;
    QLabel *Euros = nullptr;
    QLabel *LbDevdest = nullptr;
    QLineEdit *EdFrancs = nullptr;
    QLineEdit *EdEuros = nullptr;
    QLineEdit *EdDevDest = nullptr;
    QPushButton *BbtnHelp = nullptr;
    QLabel *LbArrondi = nullptr;
    SpinEdit *SpinEdArrondi = nullptr;
    QLabel *LbDevDev = nullptr;
    QLabel *LbSiteConnection = nullptr;
    QLabel *ImgSigle = nullptr;
    QLabel *CHXDev = nullptr;
    QComboBox *ComboDevise = nullptr;
    QLabel *LbDEVTX = nullptr;
    QLineEdit *EdTaux = nullptr;
    QLabel *lbCHXDevdest = nullptr;
    QComboBox *ComboDevDest = nullptr;
    QPushButton *BtnApply = nullptr;
    QLabel *PanelInfo = nullptr;

    ConverterState &state_;
    NumberFormat format_;

    bool formActivated_ = false;
    // Keys pressed in the amount fields and not yet released there.
    QHash<const QObject *, QSet<int>> pressedKeys_;
    // Row of ComboDevise picked from its list; -1 once its text is edited.
    int comboDeviseSelection_ = -1;
};

} // namespace convtaux
