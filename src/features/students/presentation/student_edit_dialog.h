#pragma once

#include <QDialog>

#include <functional>

#include "shared/models/models.h"

class QLabel;
class QLineEdit;

// The roster's quick edit of a student's name, phone and address. It saves nothing itself: "حفظ"
// hands the edited copy (every other field kept) to the caller and closes, unless the name is
// blank, which it refuses with the add form's message.
class StudentEditDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentEditDialog)
public:
    using Save = std::function<void(const Student &edited)>;

    static inline const QString nameRequired = QStringLiteral("يرجى إدخال اسم الطالب");
    static inline const QString phoneInvalid = QStringLiteral("يرجى إدخال رقم هاتف صالح");

    StudentEditDialog(const Student &student, Save save, QWidget *parent = nullptr);

    // Opens the dialog over `parent` without waiting for it; it deletes itself when closed.
    static StudentEditDialog *open(QWidget *parent, const Student &student, Save save);

private:
    QLineEdit *field(const QString &objectName, const QString &text);
    void onSaveClicked();
    // Shows `text` under `field` and puts the cursor there.
    void refuse(QLineEdit *field, QLabel *error, const QString &text);

    Student m_student;
    Save m_save;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_address;
    QLabel *m_nameError;
    QLabel *m_phoneError;
};
