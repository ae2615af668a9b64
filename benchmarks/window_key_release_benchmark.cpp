// One key released in the francs field, up to the three fields updated:
// parse, divide, format, write the euros and destination fields.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/window_key_release_benchmark
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "converter/globale.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/real48.h"
#include "converter/window/euro_window.h"
#include <convtaux/message_handler.h>

using namespace convtaux;

class WindowKeyReleaseBenchmark : public QObject {
    Q_OBJECT
private slots:
    void keyReleaseInTheFrancsField()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const NumberFormat format{'.', ','};
        InitGlobale(format);
        ExtendedToReal(1.95583L, Globale().DevDestTaux);  // a destination, so all three fields change
        TEuro window(Globale(), format);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit *francs = window.findChild<QLineEdit *>("EdFrancs");
        QLineEdit *euros = window.findChild<QLineEdit *>("EdEuros");
        francs->setText(QStringLiteral("100000"));
        QBENCHMARK {
            QTest::keyRelease(francs, Qt::Key_0);
        }
        QCOMPARE(euros->text(), QStringLiteral("15244.90"));
    }
};

QTEST_MAIN(WindowKeyReleaseBenchmark)
#include "window_key_release_benchmark.moc"
