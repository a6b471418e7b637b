#pragma once

#include <QDialog>

#include <functional>

// Asks before a student is deleted: the student's name in the question, "إلغاء" and a red "حذف".
// It deletes nothing itself: the confirmation goes to the caller.
class StudentDeleteDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentDeleteDialog)
public:
    StudentDeleteDialog(
        const QString &studentName, std::function<void()> confirmed, QWidget *parent = nullptr);

    // Opens the dialog over `parent` without waiting for it; it deletes itself when closed.
    static StudentDeleteDialog *open(
        QWidget *parent, const QString &studentName, std::function<void()> confirmed);
};
