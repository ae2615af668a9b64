// The yardsticks of benchmarks/startup.sh: the smallest Qt Widgets program
// that shows a window of the converter's size with one line of text (so it
// loads the font system, as any window with text must), or, with "--empty",
// without any text.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(430, 307);
    QLabel text(QStringLiteral("Convtaux"), &window);
    text.setVisible(!empty);
    window.show();
    window.activateWindow();
    return application.exec();
}
