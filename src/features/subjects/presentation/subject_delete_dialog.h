#pragma once

#include <QDialog>
#include <QString>

// Asks whether a subject is to be deleted, naming it; `confirmed` when the user agrees.
class SubjectDeleteDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectDeleteDialog)
public:
    SubjectDeleteDialog(const QString &subjectName, QWidget *parent);

    // The question in the current language: ... subject "name"?
    static QString question(const QString &subjectName);

signals:
    void confirmed();
};
