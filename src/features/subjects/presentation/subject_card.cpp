/*
 * Shows one subject as a card and passes the user's choices on as signals, changing no data
 * itself. The constructor builds the whole widget tree inside m_body, which sits in no layout of
 * the card, so applyLift places it by hand. Pointer enter and leave go through setHovered to an
 * animation whose values arrive in applyLift; that stores the last value in m_progress, and a
 * resize replays it. A click on the menu button builds a menu whose actions emit the request
 * signals with the name or the subject.
 */
#include "features/subjects/presentation/subject_card.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "core/widgets/screen_util.h"
#include "features/subjects/presentation/subject_card_palette.h"
#include "shared/widgets/flow_layout.h"

namespace {

// The card colour fading to nothing across the top edge.
class ColourBand final : public QWidget
{
public:
    explicit ColourBand(QColor color)
        : m_color(std::move(color))
    {
        // Only the height is fixed; the width comes from the body's column, which has no margins,
        // so the band reaches both side edges.
        setFixedHeight(5);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The solid end lies where reading starts. In a right-to-left layout the gradient runs
        // from x = width() to 0, so the colour is full at the right edge and gone at the left.
        QLinearGradient fade(rtl ? width() : 0, 0, rtl ? 0 : width(), 0);
        fade.setColorAt(0, m_color);
        QColor clear = m_color;
        clear.setAlpha(0);
        fade.setColorAt(1, clear);
        painter.fillRect(rect(), fade);
    }

private:
    QColor m_color;
};

// A one-line text cut with an ellipsis when the card is narrower than it.
class ElidedLabel final : public QLabel
{
public:
    explicit ElidedLabel(QString text)
        : m_full(std::move(text))
    {
        // With the horizontal policy Ignored the text's width does not count in the layout.
        // Otherwise a plain label would ask for room for its full text, and a long name would
        // widen the card instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(m_full);
        setToolTip(m_full);
        // A screen reader reads the whole text, also while it shows cut.
        setAccessibleName(m_full);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // The cut is made from m_full, not from the text on show, so the name grows back when the
        // card gets wider.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// The new label has no parent or window yet, so the pixel ratio for a sharp pixmap is taken from
// `context`. The caller must put the label into a layout, which gives it its owner.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Going through an integer also keeps large amounts in plain digits: 1500000 reads 1500000, where
// QString::number on the double would give 1.5e+06.
QString wholeNumber(double amount)
{
    // The fraction is dropped, not rounded: 150.75 reads 150.
    return QString::number(qint64(std::trunc(amount)));
}

} // namespace

// Members are initialised in the order the class declares them, so m_subject must stay declared
// before m_color. The colour is taken from m_subject.name because the `subject` parameter has
// already been moved from by then.
SubjectCard::SubjectCard(Subject subject, QList<CoursePrice> prices, BillingType billing, QWidget *parent)
    : QWidget(parent)
    , m_subject(std::move(subject))
    , m_prices(std::move(prices))
    , m_billing(billing)
    , m_color(SubjectCardPalette::colorFor(m_subject.name))
    , m_body(new QFrame(this))
    , m_shadow(new QGraphicsDropShadowEffect(this))
    , m_hoverAnimation(new QVariantAnimation(this))
    , m_menuButton(new QToolButton)
{
    setObjectName(QStringLiteral("subjectCard"));
    setAccessibleName(m_subject.name);
    const ToneColors grey = ToneColors::of(Tone::grey);

    m_body->setObjectName(QStringLiteral("subjectCardBody"));
    StyleRole::set(m_body, StyleRole::card);
    // The effect belongs to the body, not to the card, so the shadow moves with the body as it
    // rises. The call also hands ownership of the effect to m_body.
    m_body->setGraphicsEffect(m_shadow);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ColourBand(m_color));

    auto *content = new QVBoxLayout;
    const int pad = int(ScreenUtil::w(16));
    content->setContentsMargins(pad, int(ScreenUtil::h(12)), pad, int(ScreenUtil::h(12)));
    content->setSpacing(int(ScreenUtil::h(8)));
    column->addLayout(content, 1);

    auto *top = new QHBoxLayout;
    QLabel *tile = iconLabel(AppIcon::book, m_color, 24, this);
    tile->setObjectName(QStringLiteral("subjectCardTile"));
    tile->setFixedSize(44, 44);
    tile->setStyleSheet(QStringLiteral("background: white; border-radius: 10px;"));
    top->addWidget(tile);
    top->addStretch(1);
    m_menuButton->setObjectName(QStringLiteral("subjectMenuButton"));
    m_menuButton->setAccessibleName(AppStrings::of().pick(u"خيارات المادة", u"Subject options"));
    m_menuButton->setIcon(AppIcons::icon(AppIcon::menu, grey.strong));
    m_menuButton->setIconSize(QSize(20, 20));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_menuButton);
    content->addLayout(top);

    auto *name = new ElidedLabel(m_subject.name);
    name->setObjectName(QStringLiteral("subjectCardName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(17))));
    content->addWidget(name);

    // Without prices the section is left out altogether, and the bottom row further down shows the
    // fee instead. Both places test the same list and must keep agreeing.
    if (!m_prices.isEmpty())
        content->addWidget(buildPricesSection());
    // The stretch takes up spare height, so the divider and the bottom row stay at the foot of the
    // card whether there are many chips or none.
    content->addStretch(1);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    content->addWidget(divider);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(buildInfoBadge(QStringLiteral("studentCountBadge"), AppIcon::person,
        QString::number(m_subject.studentCount), grey.strong));
    bottom->addStretch(1);
    if (!m_prices.isEmpty()) {
        auto *count = new QLabel(QString::number(m_prices.size()) + QStringLiteral(" سعر"));
        count->setObjectName(QStringLiteral("priceCountLabel"));
        count->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(ToneColors::of(Tone::green).strong.name()));
        bottom->addWidget(count);
    } else {
        bottom->addWidget(buildInfoBadge(QStringLiteral("feeBadge"), AppIcon::money,
            wholeNumber(m_subject.fee), ToneColors::of(Tone::blue).strong));
    }
    content->addLayout(bottom);

    m_hoverAnimation->setDuration(hoverMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { applyLift(value.toReal()); });
    connect(m_menuButton, &QToolButton::clicked, this, &SubjectCard::openMenu);
    // Gives the body its first place and shadow without waiting for an animation. The card may not
    // have its final size yet; resizeEvent repeats this call with the real one.
    applyLift(0);
}

QString SubjectCard::amountText(const CoursePrice &price, BillingType billing)
{
    // Under mixed billing each price decides for itself: one with a monthly price is shown per
    // month, one without it per session. Under monthly billing the month form is used in either
    // case.
    const bool monthly
        = billing == BillingType::monthly || (billing == BillingType::mixed && price.monthlyPrice);
    if (!monthly)
        return FormUtils::formatCurrency(price.sessionPrice);
    // The product is reached only under monthly billing, when the price has no monthly amount: 50
    // a session with 8 sessions a month gives 400. A monthly price that is set wins over it, even
    // when it is 0.
    const double amount
        = price.monthlyPrice ? *price.monthlyPrice : price.sessionPrice * double(price.sessionsPerMonth);
    const AppStrings strings = AppStrings::of();
    return FormUtils::formatCurrency(amount)
        + (strings.isArabic() ? QStringLiteral(" / شهر") : QStringLiteral(" / mo"));
}

// Builds one chip per price in list order, in a layout that wraps. The section is returned without
// a parent, and the constructor's layout adopts it.
QWidget *SubjectCard::buildPricesSection()
{
    const ToneColors green = ToneColors::of(Tone::green);
    const ToneColors grey = ToneColors::of(Tone::grey);
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("pricesSection"));
    auto *flow = new FlowLayout(6, 6, section);
    // std::as_const keeps the loop from detaching the shared list, which would copy it.
    for (const CoursePrice &price : std::as_const(m_prices)) {
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("priceChip"));
        StyleRole::set(chip, StyleRole::chip);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 3, 8, 3);
        row->setSpacing(6);
        // The general label stands in only for a price with no grade level; a grade level that is
        // set but empty would be shown empty.
        auto *grade = new QLabel(price.gradeLevel.value_or(QStringLiteral("عام")));
        grade->setObjectName(QStringLiteral("priceChipGrade"));
        row->addWidget(grade);
        auto *separator = new QFrame;
        separator->setFixedSize(1, 14);
        separator->setStyleSheet(QStringLiteral("background: %1;").arg(grey.border.name()));
        row->addWidget(separator);
        auto *amount = new QLabel(amountText(price, m_billing));
        amount->setObjectName(QStringLiteral("priceChipAmount"));
        amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(green.strong.name()));
        row->addWidget(amount);
        flow->addWidget(chip);
    }
    return section;
}

// `name` is also the prefix of the children's object names: feeBadge gives feeBadgeIcon and
// feeBadgeText. Renaming a badge therefore renames all three.
QWidget *SubjectCard::buildInfoBadge(
    const QString &name, AppIcon icon, const QString &text, const QColor &color)
{
    auto *badge = new QWidget;
    badge->setObjectName(name);
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel *mark = iconLabel(icon, color, 16, this);
    mark->setObjectName(name + QStringLiteral("Icon"));
    row->addWidget(mark);
    auto *label = new QLabel(text);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    row->addWidget(label);
    return badge;
}

// The menu is built anew on each click, so its texts, icon colours and direction follow the
// language and theme of that moment.
void SubjectCard::openMenu()
{
    const AppStrings strings = AppStrings::of();
    const bool arabic = strings.isArabic();
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("subjectMenu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->setLayoutDirection(layoutDirection());
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 36px; padding: 6px 16px; }"));
    QAction *prices = m_menu->addAction(AppIcons::icon(AppIcon::priceTag, ToneColors::of(Tone::green).strong),
        arabic ? QStringLiteral("الأسعار") : QStringLiteral("Prices"));
    prices->setObjectName(QStringLiteral("pricesAction"));
    QAction *edit
        = m_menu->addAction(AppIcons::icon(AppIcon::edit, ToneColors::of(Tone::grey).strong), strings.edit());
    edit->setObjectName(QStringLiteral("editAction"));
    QAction *remove = m_menu->addAction(
        AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong), strings.delete_());
    remove->setObjectName(QStringLiteral("deleteAction"));
    const QString name = m_subject.name;
    connect(prices, &QAction::triggered, this, [this, name] { emit pricesRequested(name); });
    connect(edit, &QAction::triggered, this, [this] { emit editRequested(m_subject); });
    connect(remove, &QAction::triggered, this, [this] { emit deleteRequested(m_subject); });
    // Opened without waiting: the menu reports its choice through the actions.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The menu opens towards the inside of the card, since the button stands at the end of its
    // row: the right end, or the left one in a right-to-left layout.
    const QPoint corner = rtl ? m_menuButton->rect().bottomLeft() : m_menuButton->rect().bottomRight();
    QPoint at = m_menuButton->mapToGlobal(corner);
    // popup() takes the menu's left edge, so lining up the right edges means stepping back by the
    // menu's width: a corner at x 500 and a menu 140 wide open it at 360. The size hint is right
    // only after the actions have been added.
    if (!rtl)
        at.rx() -= m_menu->sizeHint().width();
    m_menu->popup(at);
}

// The exact value, not the whole pixels that applyLift moves the body by: a progress of 0.4 gives
// 1.6 here, while the body has risen 2.
qreal SubjectCard::lift() const
{
    return m_progress * liftUnits;
}

QColor SubjectCard::shadowColor() const
{
    return m_shadow->color();
}

void SubjectCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void SubjectCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void SubjectCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout resizes the body, so it must be placed again here. Passing the stored progress
    // keeps a rise that is under way where it is.
    applyLift(m_progress);
}

void SubjectCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Set before the animation starts, because applyLift reads it to choose the shadow colour from
    // the first step on.
    m_hovered = hovered;
    m_hoverAnimation->stop();
    // Starting from the present progress avoids a jump when the pointer turns back midway: leaving
    // at 0.6 sinks from 0.6 to 0.
    m_hoverAnimation->setStartValue(m_progress);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void SubjectCard::applyLift(qreal progress)
{
    m_progress = progress;
    // The body keeps room above it to rise into.
    const int room = int(std::ceil(liftUnits));
    const int rise = int(std::round(progress * liftUnits));
    // The body's height stays the same while it moves. In a card 200 high it is 192 high, with its
    // top at 4 at rest and at 0 when fully risen. qMax keeps the height from going negative in a
    // card lower than 8.
    m_body->setGeometry(0, room - rise, width(), qMax(0, height() - room - 4));
    // The shadow's colour switches instead of blending. It turns to the subject's colour as soon
    // as the pointer enters, and after the pointer leaves it stays so until progress has fallen to
    // 0.5, then becomes faint black.
    QColor shadow = m_hovered || progress > 0.5 ? m_color : QColor(Qt::black);
    shadow.setAlphaF(m_hovered || progress > 0.5 ? 0.25 : 0.06);
    m_shadow->setColor(shadow);
    // Blur and offset do follow the progress: blur from 8 to 20 and offset from 2 to 6, so halfway
    // they are 14 and 4.
    m_shadow->setBlurRadius(8 + 12 * progress);
    m_shadow->setOffset(0, 2 + 4 * progress);
}
