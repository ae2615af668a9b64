#pragma once
// A converter window for one test: its own settings folder (XDG_CONFIG_HOME),
// "." and "," as separators, the application title, and the message boxes
// recorded instead of shown.  Everything is put back when the harness goes.
//
//   WindowHarness h;                       // window shown and activated
//   QTest::keyClicks(h.Edit("EdFrancs"), "1");
//   QCOMPARE(h.Edit("EdEuros")->text(), "0.15");
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/globale.h"
#include "converter/numbers/format_settings.h"
#include "converter/window/euro_window.h"
#include "converter/window/spin_edit.h"
#include <convtaux/message_handler.h>
#include "converter/window/window_messages.h"

namespace convtaux::test {

inline const char kApplicationTitle[] = "Convtaux for Windows 3.x or Win 95";

// Sets an environment variable for the lifetime of the object.
class ScopedEnvVar {
public:
    ScopedEnvVar(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvVar(const ScopedEnvVar &) = delete;
    ScopedEnvVar &operator=(const ScopedEnvVar &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

class WindowHarness {
public:
    // The separators the window is given: those of the C locale.
    static constexpr NumberFormat kPointFormat{'.', ','};

    // `prepare` may write into the settings folder before the settings load.
    explicit WindowHarness(const std::function<void(const QString &configDir)> &prepare = {},
                           std::optional<QString> configHome = std::nullopt)
        : configEnv_("XDG_CONFIG_HOME", (configHome ? *configHome : folder_.path()).toLocal8Bit()),
          oldTitle_(platform::ApplicationTitle()),
          recorder_([this](const platform::MessageRequest &request) {
              messages.push_back(request);
              return request.buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok : answer;
          })
    {
        if (prepare)
            prepare(folder_.path());
        InitGlobale(kPointFormat);
        platform::SetApplicationTitle(kApplicationTitle);
        window = std::make_unique<TEuro>(Globale(), kPointFormat);
        window->show();
        window->activateWindow();
        activated = QTest::qWaitForWindowActive(window.get());
    }

    ~WindowHarness()
    {
        window.reset();
        platform::SetApplicationTitle(oldTitle_);
    }

    QString ConfigDir() const { return folder_.path(); }

    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }
    QComboBox *Combo(const char *name) const { return Find<QComboBox>(name); }
    SpinEdit *Spin() const { return Find<SpinEdit>("SpinEdArrondi"); }

    template <typename T>
    T *Find(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // Gives the focus to `widget` by a mouse click, as a user would.
    static void ClickInto(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        widget->setFocus(Qt::MouseFocusReason);
    }

    // Sets the decimals through the keyboard: select all, type, Tab away.
    void TypeDecimals(const QString &text) const
    {
        SpinEdit *spin = Spin();
        spin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, text);
        Edit("EdFrancs")->setFocus(Qt::TabFocusReason);
    }

    // Types into a field that has the focus, key by key.
    static void Type(QWidget *widget, const QString &text)
    {
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(widget, text);
    }

    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().text; }

    std::vector<platform::MessageRequest> messages;
    platform::MessageAnswer answer = platform::MessageAnswer::Cancel;
    std::unique_ptr<TEuro> window;
    bool activated = false;

private:
    QTemporaryDir folder_;
    ScopedEnvVar configEnv_;
    std::string oldTitle_;
    platform::ScopedMessageHandler recorder_;
};

} // namespace convtaux::test
