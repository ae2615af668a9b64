#pragma once
// Late-bound automation objects: an object is named by a class name and
// called by member name with positional arguments, the result coming back as
// a QVariant that the caller converts.
//
// A class name "X" is the D-Bus service "org.convtaux.X" on the session bus,
// object path "/X", interface "org.convtaux.X".  Creating the object only
// finds the service, running or activatable, within a short bound; it never
// starts it, so a program does not wait on a server at start-up.  The first
// call starts an activatable service through D-Bus activation (CallRunning
// never does).
//
//   AutomationObject server = AutomationObject::Create("TCFMapServ");  // may throw
//   int handle = server.Call("FNewFMapHandle", {QString("map"), 64979}).toInt();
//
// A program that serves the class itself binds it in-process instead:
//   AutomationObject::InProcess([&](const QString &member, const QVariantList &args) {...});
//
// Every failure raises AutomationError: creation without a bus or a service,
// a call on an empty object, an error reply or a timeout.

#include <convtaux/message_server_error.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>

namespace convtaux::platform {

// What the library's users catch: <convtaux/message_server_error.h>.
class AutomationError : public MessageServerError {
public:
    using MessageServerError::MessageServerError;
};

// Sets the automation support up; call once at start-up, after the
// QCoreApplication exists.  False when there is no application object.
bool InitAutomation();

// D-Bus names used for a class name (service, path, interface).
struct AutomationAddress {
    QString service;
    QString path;
    QString interface;
};
AutomationAddress AutomationAddressOf(const QString &className);

class AutomationObject {
public:
    using Dispatcher = std::function<QVariant(const QString &member, const QVariantList &args)>;

    // An empty object: every call raises AutomationError.
    AutomationObject() = default;

    // Finds the service of `className` on the session bus (see above).
    static AutomationObject Create(const QString &className, int findTimeoutMs = 1000);
    // An object served inside this process by `dispatch`.
    static AutomationObject InProcess(Dispatcher dispatch);

    bool IsEmpty() const { return !target_; }

    // Calls `member` with `args`; the reply's first value (invalid if none).
    QVariant Call(const QString &member, const QVariantList &args = {}) const;
    // As Call, but on the running service only: never starts it, and fails
    // when it does not run.  For calls about what a running service handed
    // out, which a newly started one would not know.
    QVariant CallRunning(const QString &member, const QVariantList &args = {}) const;
    // When the service does not run and the bus can start it (its name is
    // among the activatable ones), asks the bus to start it
    // (StartServiceByName) without waiting for it.  False when nothing was
    // asked: the service runs, cannot be started, or is served in-process.
    // The bus answers once the service runs or could not be started;
    // `onRefused` gets the bus's error ("name: message") when it could not,
    // from this thread's event loop, later (never called when the bus
    // started it, nor when no answer came).
    using StartRefusal = std::function<void(const std::string &error)>;
    bool StartIfActivatable(const StartRefusal &onRefused = {}, int findTimeoutMs = 1000) const;

    // Time a remote call may take, service start-up included.
    static constexpr int kCallTimeoutMs = 25000;

private:
    QVariant Invoke(const QString &member, const QVariantList &args, bool startService) const;

    struct Target;
    std::shared_ptr<const Target> target_;
};

} // namespace convtaux::platform
