// The yardstick of benchmarks/startup.sh: the smallest Qt Widgets program that
// shows a window of the converter's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(430, 307);
    window.show();
    window.activateWindow();
    return application.exec();
}
