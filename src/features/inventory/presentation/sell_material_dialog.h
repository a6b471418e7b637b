#pragma once

#include <QDialog>
#include <QString>

#include "features/inventory/domain/inventory_repository.h"

class AppButton;
class QComboBox;
class QLabel;
class QLineEdit;

// Hands copies of one material to a student. The quantity typed is kept as typed but read as a
// number from 1 to the stock (1 when it is not a number); the total follows it. The dialog only
// asks: `confirmed` gives the student and the quantity, and the dialog closes. Only a material with
// at least one copy in stock is offered for sale.
class SellMaterialDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SellMaterialDialog)
public:
    SellMaterialDialog(
        const MaterialEntity &material, const StudentNames &students, QWidget *parent = nullptr);

    qint64 quantity() const { return m_quantity; }

signals:
    void confirmed(const QString &studentId, const QString &studentName, qint64 quantity);

private:
    void onQuantityEdited(const QString &text);

    MaterialEntity m_material;
    qint64 m_quantity = 1;
    QComboBox *m_students;
    QLineEdit *m_quantityField;
    QLabel *m_total;
    AppButton *m_confirm;
};
