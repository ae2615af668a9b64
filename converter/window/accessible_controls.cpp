#include "converter/window/accessible_controls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

namespace convtaux {
namespace {

const char kStatusLineProperty[] = "convtaux_status_line";

// A text that can be read but not changed: the text interface over a getter.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ReadOnlyTextAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.selectableText = IsField();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && !IsField()))
            return Text();
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTextInterface: no selection of its own, the caret of a field.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override
    {
        const auto *edit = qobject_cast<const QLineEdit *>(widget());
        return edit ? edit->cursorPosition() : 0;
    }
    void setCursorPosition(int position) override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(widget()))
            edit->setCursorPosition(position);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return Text().mid(startOffset, endOffset < 0 ? -1 : endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int offset) const override
    {
        // Laid out on one line from the start of the contents.
        const QString shown = Text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(widget()->font());
        const QRect contents = widget()->contentsRect();
        const int x = contents.left() + metrics.horizontalAdvance(shown.left(offset));
        const QRect local(x, contents.top(), metrics.horizontalAdvance(shown.at(offset)), contents.height());
        return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(widget()))
            return edit->cursorPositionAt(edit->mapFromGlobal(point));
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    bool IsField() const { return qobject_cast<const QLineEdit *>(widget()) != nullptr; }
    QString Text() const
    {
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget()))
            return edit->text();
        return static_cast<const QLabel *>(widget())->text();
    }
};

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
        return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &actionName) override
    {
        if (actionName != QAccessibleActionInterface::showMenuAction()
            && actionName != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }

private:
    QComboBox *Combo() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *ControlsFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("convtaux::TEuro"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("QComboBox"))
        return new NamedComboBoxAccessible(static_cast<QComboBox *>(widget));
    if (className == QLatin1String("QLineEdit") && static_cast<QLineEdit *>(widget)->isReadOnly())
        return new ReadOnlyTextAccessible(widget, QAccessible::EditableText);
    if (className == QLatin1String("QLabel") && widget->property(kStatusLineProperty).toBool())
        return new ReadOnlyTextAccessible(widget, QAccessible::StaticText);
    return nullptr;
}

// A description made before the control was marked is dropped; the next
// reader gets one that says what the control now is.
void ForgetDescription(QObject *object)
{
    if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

} // namespace

void InstallAccessibleControls()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ControlsFactory);
}

void MarkAsStatusLine(QLabel *label)
{
    label->setProperty(kStatusLineProperty, true);
    ForgetDescription(label);
}

void SetReadOnlyField(QLineEdit *edit)
{
    edit->setReadOnly(true);
    ForgetDescription(edit);
}

} // namespace convtaux
