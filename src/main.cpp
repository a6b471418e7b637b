#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerBundledFonts();
    QApplication::setFont(QFont(AppFonts::cairo, 11));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrova - منصة المعلم المستقل"));
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("مرحباً بك في Kestrova"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.setCentralWidget(page);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
