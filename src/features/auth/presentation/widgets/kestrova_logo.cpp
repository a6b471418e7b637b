/*
 * Draws the logo from an SVG resource and stacks it above the product name for the compact form.
 * Painting and isLoaded() share one renderer, made by whichever asks first.
 */
#include "features/auth/presentation/widgets/kestrova_logo.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"

KestrovaLogo::KestrovaLogo(int size, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kestrovaLogo"));
    setFixedSize(size, size);
}

QString KestrovaLogo::resourcePath()
{
    return QStringLiteral(":/images/logo.svg");
}

QSvgRenderer &KestrovaLogo::renderer() const
{
    // The const isLoaded() may be the first caller, hence the mutable pointer and the const_cast.
    // As a child of the widget, the renderer is deleted with it.
    if (!m_renderer)
        m_renderer = new QSvgRenderer(resourcePath(), const_cast<KestrovaLogo *>(this));
    return *m_renderer;
}

bool KestrovaLogo::isLoaded() const
{
    return renderer().isValid();
}

void KestrovaLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer().render(&painter, QRectF(rect()));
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
    // The logo and the name are made without a parent; adding them to this layout hands them to
    // the widget.
    column->addWidget(new KestrovaLogo(80), 0, Qt::AlignHCenter);
    column->addWidget(name);
}
