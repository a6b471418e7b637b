#pragma once

#include <QString>

#include "shared/widgets/confirm_dialog.h"

// Asks whether a subject is to be deleted, naming it; `confirmed` when the user agrees, and the
// dialog closes.
class SubjectDeleteDialog final : public ConfirmDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectDeleteDialog)
public:
    SubjectDeleteDialog(const QString &subjectName, QWidget *parent);

    // The question in the current language: ... subject "name"?
    static QString question(const QString &subjectName);
};
