/*
 * Answers with a task that finishes at once, holding [].
 */
#include "features/teachers/data/teachers_repository.h"

QCoro::Task<QList<Teacher>> TeachersRepository::getTeachers() const
{
    co_return {};
}
