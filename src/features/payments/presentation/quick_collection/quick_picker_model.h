#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include "shared/models/models.h"

// The picker's rows: one student each (its name as the display text, its grade and phone as the
// tooltip and what a screen reader adds to the name).
class QuickPickerModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickPickerModel)
public:
    using QAbstractListModel::QAbstractListModel;

    void setStudents(QList<Student> students);
    const Student &student(int row) const { return m_students.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Student> m_students;
};

// Draws a row: a round avatar with the name's first letter, the name in bold, the grade in the
// theme's primary colour with "• 📱 " and the phone, and the "تحديد" button at the end. The row the
// keyboard is on is shaded as a hovered one and ringed.
class QuickPickerDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickPickerDelegate)
public:
    static constexpr int rowHeight = 68;
    static inline const QString chooseText = QStringLiteral("تحديد");

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the "تحديد" button of a row drawn in `row` stands.
    static QRect chooseButtonRect(const QRect &row, Qt::LayoutDirection direction);
};
