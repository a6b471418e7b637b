/*
 * Shows a subject as a heading that folds a list of price rows in and out. The checked state of
 * the arrow button is the one record of being open: clicks on the heading toggle it, isExpanded()
 * reads it, and its toggled signal shows or hides the rows and emits expandedChanged. The rows are
 * built once in the constructor, so new prices need a new card. Edit and delete clicks leave as
 * signals carrying the price, and the card changes nothing itself.
 */
#include "features/settings/presentation/subject_price_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"

namespace {

QLabel *iconLabel(AppIcon icon, const QColor &color, int size, QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    return label;
}

QToolButton *iconButton(const QString &name, AppIcon icon, const QColor &color)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(AppIcons::icon(icon, color));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Rounds for display alone, with zero decimals. The edit and delete signals carry the price as it
// was received, so the rounding never reaches the data.
QString whole(double amount)
{
    return FormUtils::fixedHalfUp(amount, 0);
}

} // namespace

SubjectPriceCard::SubjectPriceCard(const QString &subjectName, const QList<CoursePrice> &prices,
    bool canChange, bool expanded, QWidget *parent)
    : QFrame(parent)
    , m_subjectName(subjectName)
    , m_header(new QToolButton)
    , m_rows(new QWidget)
{
    setObjectName(QStringLiteral("subjectPriceCard"));
    StyleRole::set(this, StyleRole::card);

    const ToneColors blue = ToneColors::of(Tone::blue);
    // Kept as a member so that eventFilter() can tell the heading's events from those of other
    // watched objects.
    auto *heading = m_heading = new QWidget;
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    auto *book = iconLabel(AppIcon::book, blue.strong, 22, this);
    book->setFixedSize(40, 40);
    book->setAlignment(Qt::AlignCenter);
    book->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(blue.tint.name()));
    headingRow->addWidget(book);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = new QLabel(subjectName);
    name->setObjectName(QStringLiteral("subjectNameLabel"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    auto *count = new QLabel(QString::number(prices.size()) + QStringLiteral(" أسعار مختلفة"));
    count->setObjectName(QStringLiteral("subjectPriceCount"));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
    titles->addWidget(name);
    titles->addWidget(count);
    headingRow->addLayout(titles, 1);
    m_header->setObjectName(QStringLiteral("subjectHeader"));
    m_header->setAutoRaise(true);
    m_header->setCheckable(true);
    m_header->setIconSize(QSize(20, 20));
    // The arrow points down while closed and up while open.
    const QPixmap arrow
        = AppIcons::pixmap(AppIcon::expandMore, 20, ToneColors::of(Tone::grey).strong, devicePixelRatioF());
    // QIcon draws the On pixmap while a checkable button is checked, so the arrow turns with the
    // state and no code has to swap icons.
    QIcon arrows;
    arrows.addPixmap(arrow, QIcon::Normal, QIcon::Off);
    arrows.addPixmap(arrow.transformed(QTransform().rotate(180)), QIcon::Normal, QIcon::On);
    m_header->setIcon(arrows);
    m_header->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The button holds just an arrow and no text, so a screen reader needs the subject as its
    // name.
    m_header->setAccessibleName(subjectName);
    headingRow->addWidget(m_header);

    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 8, 0, 0);
    rows->setSpacing(6);
    for (const CoursePrice &price : prices)
        rows->addWidget(priceRow(price, canChange));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(heading);
    column->addWidget(m_rows);

    // The whole heading opens and closes the card.
    heading->installEventFilter(this);
    heading->setCursor(Qt::PointingHandCursor);
    // Both ways of opening, the arrow and the heading, end in this signal, so the rows and the
    // listeners are updated in one place.
    connect(m_header, &QToolButton::toggled, this, [this](bool open) {
        m_rows->setVisible(open);
        emit expandedChanged(open);
    });
    // setChecked() emits toggled only when the state changes. With expanded true the handler above
    // already runs here, before a caller has had a chance to connect to the card. With false
    // nothing is emitted, so the next line is what hides the rows.
    m_header->setChecked(expanded);
    m_rows->setVisible(expanded);
}

bool SubjectPriceCard::isExpanded() const
{
    return m_header->isChecked();
}

bool SubjectPriceCard::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the arrow does not come through here as well, because the button accepts its own
    // mouse events; otherwise it would toggle twice and end where it began. Clicks on the labels
    // are not accepted by them and do reach the heading. Returning true stops the release from
    // going on to the card and its parents.
    if (watched == m_heading && event->type() == QEvent::MouseButtonRelease) {
        m_header->toggle();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

QWidget *SubjectPriceCard::priceRow(const CoursePrice &price, bool canChange)
{
    const bool hasGrade = price.gradeLevel.has_value();
    const ToneColors marker = ToneColors::of(hasGrade ? Tone::blue : Tone::grey);
    const ToneColors green = ToneColors::of(Tone::green);
    const ToneColors grey = ToneColors::of(Tone::grey);

    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("priceRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(10);

    auto *mark = new QLabel(hasGrade ? QStringLiteral("📊") : QStringLiteral("📋"));
    mark->setObjectName(QStringLiteral("priceMarker"));
    mark->setFixedSize(32, 32);
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(marker.tint.name()));
    line->addWidget(mark);

    // There are three cases. A particular grade gets a chip. The grade text meaning all grades
    // gets no chip, just the blue marker. A price without a grade gets the grey marker and the
    // default price label. The all-grades text is compared exactly, so a different spelling would
    // appear as a chip.
    if (hasGrade && *price.gradeLevel != QStringLiteral("كل المراحل")) {
        const ToneColors orange = ToneColors::of(Tone::orange);
        auto *chip = new QLabel(*price.gradeLevel);
        chip->setObjectName(QStringLiteral("gradeChip"));
        chip->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; }")
                .arg(orange.tint.name(), orange.deep.name()));
        line->addWidget(chip);
    } else if (!hasGrade) {
        auto *fallback = new QLabel(QStringLiteral("السعر الافتراضي"));
        fallback->setObjectName(QStringLiteral("defaultPriceLabel"));
        fallback->setStyleSheet(QStringLiteral("color: %1;").arg(grey.strong.name()));
        line->addWidget(fallback);
    }
    line->addStretch(1);

    // A stored monthly price wins, even when it is 0, because value_or() looks only at presence.
    // Without one, the session price is multiplied: 50 a session with 8 sessions a month shows
    // 400.
    const double monthly = price.monthlyPrice.value_or(price.sessionPrice * double(price.sessionsPerMonth));
    auto *amounts = new QVBoxLayout;
    amounts->setSpacing(0);
    auto *session = new QLabel(whole(price.sessionPrice) + QStringLiteral(" ج/حصة"));
    session->setObjectName(QStringLiteral("sessionPriceLabel"));
    session->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(green.strong.name()));
    auto *month = new QLabel(whole(monthly) + QStringLiteral(" ج/شهر"));
    month->setObjectName(QStringLiteral("monthlyPriceLabel"));
    month->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(grey.strong.name()));
    amounts->addWidget(session);
    amounts->addWidget(month);
    line->addLayout(amounts);

    if (canChange) {
        QToolButton *edit
            = iconButton(QStringLiteral("editPriceButton"), AppIcon::edit, ToneColors::of(Tone::blue).strong);
        QToolButton *remove = iconButton(
            QStringLiteral("deletePriceButton"), AppIcon::remove, ToneColors::of(Tone::red).strong);
        // The price is captured by value because the reference points into the caller's list,
        // which need not outlive the constructor, while the buttons can be clicked much later.
        connect(edit, &QToolButton::clicked, this, [this, price] { emit editRequested(price); });
        connect(remove, &QToolButton::clicked, this, [this, price] { emit deleteRequested(price); });
        line->addWidget(edit);
        line->addWidget(remove);
    }
    return row;
}
