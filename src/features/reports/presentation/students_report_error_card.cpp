/*
 * Stacks an icon, a fixed title, the failure text and a retry button in one column. The owner
 * supplies the text through setErrorText() and listens to retryClicked, which just passes on the
 * button's click; the card starts no load itself. The two icons get their colour when they are
 * made, so applyTheme() makes them anew at construction and at each theme change.
 */
#include "features/reports/presentation/students_report_error_card.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/app_button.h"

StudentsReportErrorCard::StudentsReportErrorCard(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel)
    , m_text(new QLabel)
    , m_retry(new AppButton(QStringLiteral("إعادة المحاولة")))
{
    setObjectName(QStringLiteral("reportErrorCard"));
    StyleRole::set(this, StyleRole::card);
    m_icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("حدث خطأ"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    m_text->setObjectName(QStringLiteral("reportErrorText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    StyleRole::set(m_text, StyleRole::errorText);
    m_retry->setObjectName(QStringLiteral("reportRetryButton"));

    // The labels and the button were created without a parent; adding them to this layout makes
    // them children of the card, which then deletes them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(m_icon);
    column->addWidget(title);
    column->addWidget(m_text);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);

    connect(m_retry, &AppButton::clicked, this, &StudentsReportErrorCard::retryClicked);
    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentsReportErrorCard::applyTheme);
    applyTheme();
}

void StudentsReportErrorCard::setErrorText(const QString &text)
{
    // The report screen calls this on each render, with an empty text when there is no error, so
    // the fallback is also set while the card is hidden.
    m_text->setText(text.isEmpty() ? QStringLiteral("خطأ غير معروف") : text);
}

void StudentsReportErrorCard::applyTheme()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    m_icon->setPixmap(AppIcons::pixmap(AppIcon::error, 48, theme.roles.dangerText, devicePixelRatioF()));
    m_retry->setIcon(AppIcons::icon(AppIcon::refresh, theme.roles.onFilled));
}
