#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include "shared/models/pricing_models.h"

class QLabel;
class QToolButton;
class QWidget;

// One subject of the price list: its name and how many prices it has, opened by a click to show a
// row per price (its grade, the session and month amounts, and, for those who may change prices,
// an edit and a delete button).
class SubjectPriceCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectPriceCard)
public:
    SubjectPriceCard(const QString &subjectName, const QList<CoursePrice> &prices, bool canChange,
        bool expanded, QWidget *parent = nullptr);

    QString subjectName() const { return m_subjectName; }
    bool isExpanded() const;

signals:
    void expandedChanged(bool expanded);
    void editRequested(const CoursePrice &price);
    void deleteRequested(const CoursePrice &price);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *priceRow(const CoursePrice &price, bool canChange);

    QString m_subjectName;
    QWidget *m_heading = nullptr;
    QToolButton *m_header;
    QWidget *m_rows;
};
