#pragma once

#include <QCoroTask>
#include <QList>

#include "shared/models/teacher_model.h"

// The teachers gateway of the timetable and the reports. The centre's teachers are not kept by
// this system: it always answers [] at once, online or offline.
class TeachersRepository final
{
public:
    QCoro::Task<QList<Teacher>> getTeachers() const;
};
