#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QFrame>
#include <QWidget>

#include <functional>

class AppButton;
class StudentsRepository;
class SubjectsRepository;

// One enrolled course: name, teacher, schedule, fee and status.
class _SubjectRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_SubjectRow)
public:
    struct Content
    {
        QString courseName;
        QString teacherText;
        QString scheduleText;
        QString feeText;
        QString statusText;
    };

    _SubjectRow(const QString &objectName, const Content &content, QWidget *parent = nullptr);

    // What a student_courses row with its course under "courses" shows; none for a row without one.
    static std::optional<Content> contentOf(const QJsonObject &courseRow);
};

// The subjects tab: the enrolled courses and the way to change them, which places the student into
// groups of the new subjects and then has the screen load again.
class _SubjectsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_SubjectsTab)
public:
    _SubjectsTab(StudentsRepository &students, SubjectsRepository &subjects, QList<QJsonObject> courseRows,
                 QString studentId, std::function<void()> refresh, QWidget *parent = nullptr);

    bool isSaving() const { return m_isSaving; }

private:
    QCoro::Task<> _showManageSubjectsDialog();
    void setSaving(bool saving);

    StudentsRepository &m_students;
    SubjectsRepository &m_subjects;
    QList<QJsonObject> m_courseRows;
    QString m_studentId;
    std::function<void()> m_refresh;
    bool m_isSaving = false;
    AppButton *m_manageButton;
};
