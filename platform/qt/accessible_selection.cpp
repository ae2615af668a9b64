/*
 * Puts a D-Bus virtual object in front of the handler Qt registers at the accessibility tree path,
 * so that Selection calls for offered objects are answered here and every other call is forwarded.
 * OfferSelection records a SelectionSource per QObject in a process-wide hash, removes it when the
 * object is destroyed, and schedules PutLayerInFront on the event loop. An activation observer
 * schedules it again each time accessibility turns on. For each message, SelectionLayer maps the
 * path back to an offered object and answers from that source's chosenRow, item and select
 * callbacks.
 */
#include "platform/qt/accessible_selection.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace convtaux::platform {
namespace {

// Qt's names on the accessibility bus: the connection, the subtree its
// handler serves, and the path of one object in it.
const QString kBusName = QStringLiteral("a11y");
const QString kTreePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
const QString kAccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString kSelectionInterface = QStringLiteral("org.a11y.atspi.Selection");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Find compares message paths with this string, so its format decides which calls the layer
// claims: a unique id of 42 gives "/org/a11y/atspi/accessible/42", and a null or invalid interface
// gives the null path.
QString PathOf(QAccessibleInterface *object)
{
    if (!object || !object->isValid())
        return kNullPath;
    return kTreePath + QLatin1Char('/') + QString::number(QAccessible::uniqueId(object));
}

// An object on the bus: (bus name, path), the "(so)" of AT-SPI.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Writes the D-Bus structure "(so)" with the service first and the path second;
// qDBusRegisterMetaType in OfferSelection needs both of these operators.
QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

// The interfaces Qt lists for `object`, as its own handler works them out.
QStringList QtInterfacesOf(QAccessibleInterface *object)
{
    // This list answers GetInterfaces on its own, without asking Qt's handler, so it has to
    // reproduce Qt's choice; Answer then appends Selection.
    QStringList names{kAccessibleInterface};
    if (!object->rect().isEmpty() || (object->object() && object->object()->isWidgetType()))
        names << QStringLiteral("org.a11y.atspi.Component");
    if (object->actionInterface() || object->valueInterface())
        names << QStringLiteral("org.a11y.atspi.Action");
    if (object->textInterface())
        names << QStringLiteral("org.a11y.atspi.Text");
    if (object->editableTextInterface())
        names << QStringLiteral("org.a11y.atspi.EditableText");
    if (object->valueInterface())
        names << QStringLiteral("org.a11y.atspi.Value");
    if (object->tableInterface())
        names << QStringLiteral("org.a11y.atspi.Table");
    return names;
}

// A function-local static, so the hash exists on first use. Keys are QObject pointers, so a second
// offer for the same object replaces its source.
QHash<QObject *, SelectionSource> &Sources()
{
    static QHash<QObject *, SelectionSource> sources;
    return sources;
}

// In front of Qt's handler: answers Selection calls for the objects offered,
// hands every other call on unchanged.
class SelectionLayer : public QDBusVirtualObject {
public:
    explicit SelectionLayer(QDBusVirtualObject *qtHandler) : qtHandler_(qtHandler) {}

    QString introspect(const QString &path) const override
    {
        // When Qt's handler has been deleted, the QPointer reads null and only the Selection part,
        // if any, is described.
        QString description = qtHandler_ ? qtHandler_->introspect(path) : QString();
        if (Find(path).second)
            description += QStringLiteral(
                "<interface name=\"org.a11y.atspi.Selection\">"
                "<property name=\"NSelectedChildren\" type=\"i\" access=\"read\"/>"
                "<method name=\"GetSelectedChild\"><arg direction=\"in\" type=\"i\"/>"
                "<arg direction=\"out\" type=\"(so)\"/></method>"
                "<method name=\"SelectChild\"><arg direction=\"in\" type=\"i\"/>"
                "<arg direction=\"out\" type=\"b\"/></method>"
                "<method name=\"IsChildSelected\"><arg direction=\"in\" type=\"i\"/>"
                "<arg direction=\"out\" type=\"b\"/></method>"
                "</interface>");
        return description;
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const auto [object, source] = Find(message.path());
        // Calls that Answer does not take, or whose reply fails to send, go on to Qt's handler.
        if (source && Answer(object, *source, message, connection))
            return true;
        return qtHandler_ && qtHandler_->handleMessage(message, connection);
    }

private:
    // A linear scan that queries each offered object's accessible interface on every message; the
    // first object whose path matches wins.
    static std::pair<QAccessibleInterface *, const SelectionSource *> Find(const QString &path)
    {
        for (auto it = Sources().cbegin(); it != Sources().cend(); ++it) {
            QAccessibleInterface *object = QAccessible::queryAccessibleInterface(it.key());
            if (object && PathOf(object) == path)
                return {object, &it.value()};
        }
        return {nullptr, nullptr};
    }

    static bool Answer(QAccessibleInterface *object, const SelectionSource &source, const QDBusMessage &message,
                       const QDBusConnection &connection)
    {
        const QString interface = message.interface();
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        // Read once, so every answer to one message uses the same row.
        const int selected = source.chosenRow();
        if (interface == kAccessibleInterface && member == QLatin1String("GetInterfaces")) {
            QStringList names = QtInterfacesOf(object);
            names << kSelectionInterface;
            return connection.send(message.createReply(names));
        }
        if (interface == kPropertiesInterface && !arguments.isEmpty()
            && arguments.at(0).toString() == kSelectionInterface) {
            // At most one item is chosen, so the count is 1 when a row is set and 0 otherwise. Get
            // does not examine the property name, since NSelectedChildren is the only one.
            const int count = selected >= 0 ? 1 : 0;
            if (member == QLatin1String("Get"))
                return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(count))));
            if (member == QLatin1String("GetAll"))
                return connection.send(
                    message.createReply(QVariantMap{{QStringLiteral("NSelectedChildren"), count}}));
            // Set and other Properties members on Selection go to Qt's handler.
            return false;
        }
        if (interface != kSelectionInterface)
            return false;

        // A missing argument becomes -1, which no branch below treats as a chosen row.
        const int index = arguments.isEmpty() ? -1 : arguments.at(0).toInt();
        if (member == QLatin1String("GetSelectedChild")) {
            // The index counts selected children, not rows, so only 0 names something. With row 3
            // chosen, GetSelectedChild(0) gives item(3), while GetSelectedChild(1) gives an empty
            // service and the null path.
            QAccessibleInterface *child = index == 0 && selected >= 0 ? source.item(selected) : nullptr;
            const ObjectReference reference{child ? connection.baseService() : QString(),
                                            QDBusObjectPath(PathOf(child))};
            return connection.send(message.createReply(QVariant::fromValue(reference)));
        }
        if (member == QLatin1String("IsChildSelected"))
            return connection.send(message.createReply(index >= 0 && index == selected));
        if (member == QLatin1String("SelectChild"))
            return connection.send(message.createReply(source.select(index)));
        // One item is always chosen once a choice is made: nothing to clear,
        // nothing more to add.
        return connection.send(message.createReply(false));
    }

    // A QPointer, so a handler that Qt deletes reads as null instead of dangling.
    QPointer<QDBusVirtualObject> qtHandler_;
};

// Puts the layer in front of Qt's handler once Qt serves the tree.
void PutLayerInFront()
{
    QDBusConnection bus(kBusName);
    // Without the connection named "a11y", Qt is not serving the tree yet; the activation observer
    // retries later.
    if (!bus.isConnected())
        return;
    auto *current = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(kTreePath));
    // Returns when nothing is registered yet or the layer is already in front, so scheduling this
    // repeatedly is harmless.
    if (!current || dynamic_cast<SelectionLayer *>(current))
        return;
    static SelectionLayer *layer = nullptr;
    // A new Qt handler (after accessibility turns on again) gets a new layer; the old one is
    // deleted first.
    delete layer;
    layer = new SelectionLayer(current);
    bus.unregisterObject(kTreePath);
    // If the layer cannot be registered, Qt's handler is put back so that the tree stays served.
    if (!bus.registerVirtualObject(kTreePath, layer, QDBusConnection::SubPath))
        bus.registerVirtualObject(kTreePath, current, QDBusConnection::SubPath);
}

// Qt registers its handler just after it turns accessibility on.
class ActivationWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        // Deferred to the event loop, so that Qt has registered its handler by the time the layer
        // looks for it.
        if (active)
            QTimer::singleShot(0, &PutLayerInFront);
    }
};

} // namespace

void OfferSelection(QObject *object, SelectionSource source)
{
    static bool watching = false;
    // The metatype and the observer are set up once, on the first offer; the static watch lives as
    // long as the program.
    if (!watching) {
        watching = true;
        qDBusRegisterMetaType<ObjectReference>();
        static ActivationWatch watch;
        QAccessible::installActivationObserver(&watch);
    }
    Sources().insert(object, std::move(source));
    // Drops the source when the object goes, so Find never queries a destroyed QObject.
    QObject::connect(object, &QObject::destroyed, [object] { Sources().remove(object); });
    // Covers the case where accessibility is already on and no activation change will come.
    QTimer::singleShot(0, &PutLayerInFront);
}

} // namespace convtaux::platform
