#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

#include "shared/models/models.h"

// Ticks the subjects a student takes out of the centre's subjects. It only gives the choice back;
// the caller saves it.
class ManageSubjectsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageSubjectsDialog)
public:
    ManageSubjectsDialog(const QList<Subject> &subjects, QStringList selection, QWidget *parent = nullptr);

    // The ticked ids: those given that stay ticked in their order, then the newly ticked ones in
    // the order they were ticked.
    const QStringList &selection() const { return m_selection; }

    // Opens the dialog over `parent` and gives the selection on "حفظ", none on "إلغاء" or close.
    static QCoro::Task<std::optional<QStringList>> ask(
        QWidget *parent, QList<Subject> subjects, QStringList selection);

private:
    QStringList m_selection;
};
