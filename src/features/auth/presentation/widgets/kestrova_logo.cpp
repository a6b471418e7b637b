#include "features/auth/presentation/widgets/kestrova_logo.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"

KestrovaLogo::KestrovaLogo(int size, QWidget *parent)
    : QWidget(parent)
    , m_renderer(new QSvgRenderer(resourcePath(), this))
{
    setObjectName(QStringLiteral("kestrovaLogo"));
    setFixedSize(size, size);
}

QString KestrovaLogo::resourcePath()
{
    return QStringLiteral(":/images/logo.svg");
}

bool KestrovaLogo::isLoaded() const
{
    return m_renderer->isValid();
}

void KestrovaLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(rect()));
}

CompactLogo::CompactLogo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compactLogo"));
    auto *name = new QLabel(QStringLiteral("Kestrova"));
    name->setObjectName(QStringLiteral("compactLogoName"));
    name->setFont(AppTypography::headlineMediumStyle().withWeight(700).font());
    name->setAlignment(Qt::AlignCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new KestrovaLogo(80), 0, Qt::AlignHCenter);
    column->addWidget(name);
}
