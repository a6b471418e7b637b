// A bare Qt window of the program's size and nothing else: the baseline of the start-up
// measurement (scripts/startup_ratio.py), which times both to their first mapped window.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return app.exec();
}
