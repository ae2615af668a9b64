/*
 * Gives Qt's accessibility its own descriptions for the main window, combo boxes, line edits, the
 * spin edit, and labels marked as links or status lines. ControlsFactory chooses a description
 * from the class name Qt asks about and from marker properties on the widget. Each Mark function
 * sets its property and then drops any description Qt already cached, so the next query builds the
 * matching one. OfferChosenItem connects a combo box's current row to the platform selection
 * interface.
 */
#include "converter/window/accessible_controls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QWidget>

#include "converter/window/accessible_spin_edit.h"
#include "converter/window/accessible_text.h"
#include "converter/window/spin_edit.h"
#include "platform/qt/accessible_selection.h"

namespace convtaux {
namespace {

// These are the marker properties read by ControlsFactory, and each one is set to true by a single
// Mark function.
const char kStatusLineProperty[] = "convtaux_status_line";
const char kLinkProperty[] = "convtaux_link";
const char kWindowProperty[] = "convtaux_window";

// A combo box named by its accessible name; its text is its value.  Its
// children are those of Qt's own combo box: the list, then the edit.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Combo()->currentText();
        const QString own = QAccessibleWidget::text(t);
        // Without a name of its own, the current text, as Qt does.
        if (t == QAccessible::Name && Combo()->accessibleName().isEmpty())
            return Combo()->currentText();
        return own;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Combo()->view()->isVisible();
        state.editable = Combo()->isEditable();
        return state;
    }

    // The edit child exists only when the combo box has a line edit, and child and indexOfChild
    // use the same numbering.
    int childCount() const override { return Combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Combo()->view());
        if (index == 1 && Combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Combo()->view())
            return 0;
        if (Combo()->lineEdit() && child->object() == Combo()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QStringList actionNames() const override
    {
        // And the widget's own (setFocus, by which a reader moves the focus).
        return QStringList{QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()}
               + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName != QAccessibleActionInterface::showMenuAction()
            && actionName != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Show-menu and press both toggle the popup, so a second press closes a list that the
        // first one opened.
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }

private:
    QComboBox *Combo() const { return static_cast<QComboBox *>(widget()); }
};

// A window of the program: a frame while it is a window of its own; inside a
// frame that the program draws around it (under Wayland), the frame is the
// window readers see and this is a plain part of it.
class OwnWindowAccessible : public QAccessibleWidget {
public:
    explicit OwnWindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        // A top-level widget reads as a window; once it has a parent, such as the program-drawn
        // frame, it reads as a client area.
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

// A label that is one link: named by its words, pressed by the reader's
// "press" as by Return.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::Link)
    {
        // Objects connected to linkActivated are then reported as controlled by this label.
        addControllingSignal(QStringLiteral("linkActivated(QString)"));
    }

    QString text(QAccessible::Text t) const override
    {
        // The label text is parsed as HTML, so only the words are spoken; for example, an anchor
        // around "Help" reads as "Help".
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QTextDocumentFragment::fromHtml(static_cast<QLabel *>(widget())->text()).toPlainText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{QAccessibleActionInterface::pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // A Return key press is sent synchronously to the label, which activates the link the same
        // way the keyboard does.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &press);
    }
};

// Qt calls this with each class name of the object's hierarchy, most derived first, until a
// factory returns an interface. Returning nullptr leaves the object to Qt's own descriptions. The
// class-name tests run before the property tests.
QAccessibleInterface *ControlsFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("convtaux::TEuro"))
        return new OwnWindowAccessible(widget);
    if (className == QLatin1String("convtaux::SpinEdit"))
        return SpinEditAccessible::For(static_cast<SpinEdit *>(widget));
    // Every combo box and line edit gets these descriptions, marked or not, and subclasses are
    // included through Qt's walk up the class names.
    if (className == QLatin1String("QComboBox"))
        return new NamedComboBoxAccessible(static_cast<QComboBox *>(widget));
    if (className == QLatin1String("QLineEdit"))
        return TextAccessible::ForLineEdit(static_cast<QLineEdit *>(widget));
    if (widget->property(kWindowProperty).toBool())
        return new OwnWindowAccessible(widget);
    // Link is tested before status line, so a label marked as both reads as a link.
    if (className == QLatin1String("QLabel") && widget->property(kLinkProperty).toBool())
        return new LinkAccessible(static_cast<QLabel *>(widget));
    if (className == QLatin1String("QLabel") && widget->property(kStatusLineProperty).toBool())
        return TextAccessible::ForStatusLine(static_cast<QLabel *>(widget));
    return nullptr;
}

// A description made before the control was marked is dropped; the next
// reader gets one that says what the control now is.
void ForgetDescription(QObject *object)
{
    // Qt caches one interface per object; deleting it by its id makes the next query run the
    // factory again.
    if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

} // namespace

void InstallAccessibleControls()
{
    // Repeated calls return here, so the factory is registered only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ControlsFactory);
}

void MarkAsStatusLine(QLabel *label)
{
    label->setProperty(kStatusLineProperty, true);
    // This runs after the property is set, so the rebuilt description sees the property.
    ForgetDescription(label);
}

void OfferChosenItem(QComboBox *combo)
{
    // Rows outside 0..count-1, including -1 when nothing is chosen, are refused by both item and
    // select.
    const auto exists = [combo](int row) { return row >= 0 && row < combo->count(); };
    platform::SelectionSource source;
    source.chosenRow = [combo] { return combo->currentIndex(); };
    source.item = [combo, exists](int row) -> QAccessibleInterface * {
        // The item is the list view's cell in column 0, taken from the view's table interface; if
        // there is no table interface, there is no item.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(combo->view());
        if (!exists(row) || !list || !list->tableInterface())
            return nullptr;
        return list->tableInterface()->cellAt(row, 0);
    };
    source.select = [combo, exists](int row) {
        if (!exists(row))
            return false;
        // This sets the current index, which emits currentIndexChanged but not activated.
        combo->setCurrentIndex(row);
        return true;
    };
    platform::OfferSelection(combo, std::move(source));
}

void MarkAsLink(QLabel *label)
{
    label->setProperty(kLinkProperty, true);
    ForgetDescription(label);
}

void MarkAsWindow(QWidget *window)
{
    window->setProperty(kWindowProperty, true);
    ForgetDescription(window);
}

void SetReadOnlyField(QLineEdit *edit)
{
    edit->setReadOnly(true);
    // The cached description is dropped after the field becomes read-only, so a reader that
    // already knew the field asks again and finds it read-only.
    ForgetDescription(edit);
}

} // namespace convtaux
