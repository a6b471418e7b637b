/*
 * Builds a centred column with an error icon, a title, the unmatched location and a button whose
 * click is passed on as homeRequested, leaving the navigation to whoever listens.
 */
#include "core/routing/not_found_page.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

NotFoundPage::NotFoundPage(const QString &location, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notFoundPage"));

    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));
    auto *title = new QLabel(QStringLiteral("الصفحة غير موجودة"));
    title->setObjectName(QStringLiteral("notFoundTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *locationText = new QLabel(location);
    locationText->setObjectName(QStringLiteral("notFoundLocation"));
    // Left to detect the format itself, a label would render markup typed into the address.
    locationText->setTextFormat(Qt::PlainText);
    auto *home = new QPushButton(QStringLiteral("العودة للرئيسية"));
    home->setObjectName(QStringLiteral("notFoundHomeButton"));

    auto *column = new QVBoxLayout(this);
    column->addStretch();
    // The casts give the list one element type; adding to the layout makes the page the parent and
    // owner of each widget.
    for (QWidget *widget : { static_cast<QWidget *>(icon), static_cast<QWidget *>(title),
             static_cast<QWidget *>(locationText), static_cast<QWidget *>(home) })
        column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(home, &QPushButton::clicked, this, &NotFoundPage::homeRequested);
}
