/*
 * Draws the whole price list once, in the constructor, from the prices it is given. The prices are
 * grouped by subject name, and each group goes to a SubjectPriceCard below a header with the
 * totals. Whatever the user does on a card leaves through this widget's own signals; the list
 * changes no price itself and does not redraw, so new prices need a new list.
 */
#include "features/settings/presentation/course_prices_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "features/settings/presentation/subject_price_card.h"

namespace {

// `context` only lends its pixel ratio for the icon; the card is returned without a parent and
// joins the caller's layout.
QWidget *headerCard(int priceCount, int subjectCount, QWidget *context)
{
    const ToneColors green = ToneColors::of(Tone::green);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pricesHeaderCard"));
    // Limited to the card by its object name, since the labels inside are QFrames too and would
    // otherwise each paint the gradient.
    card->setStyleSheet(
        QStringLiteral("QFrame#pricesHeaderCard { border-radius: 14px; background: qlineargradient("
                       "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(green.filled.name(), green.strong.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::priceTag, 36, green.onFilled, context->devicePixelRatioF()));
    row->addWidget(icon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("جدول الأسعار الذكي"));
    title->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 18px;").arg(green.onFilled.name()));
    auto *counts = new QLabel(QString::number(priceCount) + QStringLiteral(" سعر | ")
        + QString::number(subjectCount) + QStringLiteral(" مادة"));
    counts->setObjectName(QStringLiteral("pricesCountLabel"));
    counts->setStyleSheet(QStringLiteral("color: %1;").arg(green.onFilled.name()));
    lines->addWidget(title);
    lines->addWidget(counts);
    row->addLayout(lines, 1);
    return card;
}

} // namespace

// Names are compared exactly, and a repeated one keeps its first place: A, B, A gives A, B.
QStringList CoursePricesList::subjectOrder(const QList<CoursePrice> &prices)
{
    QStringList order;
    for (const CoursePrice &price : prices) {
        if (!order.contains(price.subjectName))
            order.append(price.subjectName);
    }
    return order;
}

CoursePricesList::CoursePricesList(
    const QList<CoursePrice> &prices, bool canChange, const QSet<QString> &expanded, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pricesList"));
    const QStringList subjects = subjectOrder(prices);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 88); // room below the last card for the add button
    column->setSpacing(12);
    column->addWidget(headerCard(int(prices.size()), int(subjects.size()), this));
    for (const QString &subject : subjects) {
        // One pass over the full list per subject keeps the prices in list order. The group is
        // never empty, because each name was taken from `prices`.
        QList<CoursePrice> ofSubject;
        for (const CoursePrice &price : prices) {
            if (price.subjectName == subject)
                ofSubject.append(price);
        }
        auto *card = new SubjectPriceCard(subject, ofSubject, canChange, expanded.contains(subject));
        // The card reports only whether it is open, so its subject is captured by value and added
        // to the signal.
        connect(card, &SubjectPriceCard::expandedChanged, this,
            [this, subject](bool open) { emit expandedChanged(subject, open); });
        connect(card, &SubjectPriceCard::editRequested, this, &CoursePricesList::editRequested);
        connect(card, &SubjectPriceCard::deleteRequested, this, &CoursePricesList::deleteRequested);
        column->addWidget(card);
    }
    column->addStretch(1);
}
