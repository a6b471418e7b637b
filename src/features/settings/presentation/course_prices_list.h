#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "shared/models/pricing_models.h"

// The price list of the centre: a header card with the counts, then one card per subject, in the
// order each subject first appears in `prices`, holding that subject's prices in list order.
class CoursePricesList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoursePricesList)
public:
    // `expanded` names the subjects whose cards start open; `canChange` adds the edit and delete
    // buttons.
    CoursePricesList(const QList<CoursePrice> &prices, bool canChange, const QSet<QString> &expanded,
        QWidget *parent = nullptr);

    // The subject names in the order the cards show them.
    static QStringList subjectOrder(const QList<CoursePrice> &prices);

signals:
    void expandedChanged(const QString &subjectName, bool expanded);
    void editRequested(const CoursePrice &price);
    void deleteRequested(const CoursePrice &price);
};
