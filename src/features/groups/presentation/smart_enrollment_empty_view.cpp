/*
 * Builds a centred column of icon, message, explanation and button once, and fills it in render.
 * The constructor leaves the icon and the message blank, so render has to run before the view is
 * shown. The button only passes its click on as showAllRequested; the receiver has to change the
 * list and render again.
 */
#include "features/groups/presentation/smart_enrollment_empty_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"

SmartEnrollmentEmptyView::SmartEnrollmentEmptyView(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel)
    , m_message(new QLabel)
    , m_explanation(new QWidget)
    , m_showAll(new QPushButton(QStringLiteral("عرض جميع الطلاب المسجلين")))
{
    setObjectName(QStringLiteral("smartEnrollmentEmpty"));
    m_icon->setFixedSize(64, 64);
    m_icon->setAlignment(Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("smartEnrollmentEmptyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    StyleRole::set(m_message, StyleRole::emptyTitle);

    // Both lines sit in one holder widget, so render shows or hides them with a single call.
    auto *lines = new QVBoxLayout(m_explanation);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    for (const QString &line : { QStringLiteral("يُعرض هنا الطلاب المسجلون في المادة فقط."),
             QStringLiteral("إذا كنت تريد إضافة طالب غير مسجل في المادة:") }) {
        auto *label = new QLabel(line);
        label->setObjectName(QStringLiteral("smartEnrollmentEmptyExplanation"));
        label->setAlignment(Qt::AlignCenter);
        StyleRole::set(label, StyleRole::emptyMessage);
        lines->addWidget(label);
    }
    m_showAll->setObjectName(QStringLiteral("smartEnrollmentShowAll"));
    m_showAll->setCursor(Qt::PointingHandCursor);
    StyleRole::set(m_showAll, StyleRole::outlinedButton);
    connect(m_showAll, &QPushButton::clicked, this, &SmartEnrollmentEmptyView::showAllRequested);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    column->addWidget(m_explanation, 0, Qt::AlignHCenter);
    column->addWidget(m_showAll, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// The flags are independent: searching has the first say on the message, while showingAllStudents
// alone decides the icon, the explanation and the button. A search over the subject without a hit,
// render(false, true), gives the search message and still offers the whole centre.
void SmartEnrollmentEmptyView::render(bool showingAllStudents, bool searching)
{
    if (searching)
        m_message->setText(QStringLiteral("لا يوجد طلاب بهذا البحث"));
    else if (showingAllStudents)
        m_message->setText(QStringLiteral("جميع الطلاب مسجلون بالفعل في المجموعة"));
    else
        m_message->setText(QStringLiteral("لا يوجد طلاب مسجلون في مادة هذه المجموعة"));
    // A group outline over the whole centre, a person search over the subject.
    const AppTheme &theme = ThemeManager::instance().theme();
    // The pixmaps carry the theme's colours and the pixel ratio of this moment, so a change of
    // either needs another render.
    m_icon->setPixmap(AppIcons::pixmap(showingAllStudents ? AppIcon::person : AppIcon::search, 56,
        theme.roles.emptyIcon, devicePixelRatioF()));
    m_showAll->setIcon(AppIcons::icon(AppIcon::person, theme.components.accent));
    m_explanation->setVisible(!showingAllStudents);
    m_showAll->setVisible(!showingAllStudents);
}
