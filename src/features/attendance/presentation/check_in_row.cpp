/*
 * Builds one check-in card entirely in the constructor, where the late flag picks the colours, the
 * icon and the tag, and afterwards only lets callers read its texts back.
 */
#include "features/attendance/presentation/check_in_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"

CheckInRow::CheckInRow(const QString &name, const QString &detail, bool late, QWidget *parent)
    : QFrame(parent)
    , m_late(late)
{
    setObjectName(QStringLiteral("checkInRow"));
    StyleRole::set(this, StyleRole::card);
    // Chosen once so that badge and tag agree: orange with a clock when late, green with a check
    // mark otherwise.
    const ToneColors tone = ToneColors::of(late ? Tone::orange : Tone::green);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);

    auto *badge = new QLabel;
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of half the 32 px side turns the square into a circle; the 18 px icon leaves 7 px
    // around it.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(tone.tint.name()));
    badge->setPixmap(AppIcons::icon(late ? AppIcon::clock : AppIcon::check, tone.strong).pixmap(18, 18));
    row->addWidget(badge);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name = new QLabel(name);
    m_name->setObjectName(QStringLiteral("checkInName"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setWordWrap(true);
    texts->addWidget(m_name);
    m_detail = new QLabel(detail);
    m_detail->setObjectName(QStringLiteral("checkInDetail"));
    StyleRole::set(m_detail, StyleRole::mutedText);
    m_detail->setVisible(!detail.isEmpty());
    texts->addWidget(m_detail);
    // The stretch of 1 gives the texts the spare width, which pushes a late tag to the far end of
    // the row.
    row->addLayout(texts, 1);

    if (late) {
        auto *tag = new QLabel(QStringLiteral("متأخر"));
        tag->setObjectName(QStringLiteral("lateTag"));
        tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;")
                               .arg(tone.deep.name(), tone.tint.name()));
        row->addWidget(tag);
    }
}

// The row keeps no string of its own: the getters read back what the labels hold.
QString CheckInRow::name() const
{
    return m_name->text();
}

QString CheckInRow::detail() const
{
    return m_detail->text();
}
