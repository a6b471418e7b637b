#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// What the add dialog took: the trimmed name, the price of one copy and the copies in stock.
struct MaterialDraft
{
    QString name;
    double price = 0;
    qint64 quantity = 0;
};

// The form of a new material. Its fields are checked only when saving is pressed: a refused field
// shows its message under it and the dialog stays open; otherwise `saved` gives the draft and the
// dialog closes. The dialog only asks; its owner adds the material.
class AddMaterialDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddMaterialDialog)
public:
    explicit AddMaterialDialog(QWidget *parent = nullptr);

signals:
    void saved(const MaterialDraft &draft);

private:
    void onSaveClicked();
    QLineEdit *addField(const QString &label, const QString &hint, const QString &name, QLabel *&error);

    QLineEdit *m_name;
    QLineEdit *m_price;
    QLineEdit *m_quantity;
    QLabel *m_nameError = nullptr;
    QLabel *m_priceError = nullptr;
    QLabel *m_quantityError = nullptr;
};
