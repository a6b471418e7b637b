/*
 * Runs a student through a whole backup cycle: added by the remote source, exported to a file,
 * wiped from the fake backend and restored from that file. A second student in centre "c2" shows
 * that the export stays within the signed-in centre.
 */
#include "features/students/data/students_remote_source.h"

#include <QFile>
#include <QJsonDocument>

#include "core/services/backup_service.h"
#include "features/students/data/students_data_fixture.h"

namespace {

class StudentsBackupTest : public StudentsDataTest
{
protected:
    static Student addedHere(const QString &id, const QString &name)
    {
        Student student;
        student.id = id;
        student.name = name;
        student.phone = "01000000001";
        student.stage = "الصف الأول الثانوي";
        student.discountType = "none";
        return student;
    }

    // A file that cannot be opened, or one without data.students, gives an empty list, so the
    // comparison in the test fails instead of the helper.
    static QStringList backedUpStudents(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList ids;
        const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object().value("data").toObject();
        for (const QJsonValue &row : data.value("students").toArray())
            ids.append(row.toObject().value("id").toString());
        return ids;
    }

    // Built from the base class's enroller, which already exists when this member is initialised.
    StudentsRemoteSource remote { enroller };
};

} // namespace

TEST_F(StudentsBackupTest, AStudentAddedHereIsInTheCentresBackupAndComesBackFromIt)
{
    addBackendStudent("imported", "سارة");
    addBackendStudent("other-centre", "خالد", "c2");
    await(remote.addStudent(addedHere("added", "منى")));

    EXPECT_EQ(fake.table("students").find("id", "added")->value("center_id").toString(), centerId)
        << "the row names its centre, as the centre's other students do";

    const QString path = await(BackupService::instance().exportData()).path;
    QStringList ids = backedUpStudents(path);
    // Sorted so that the comparison does not depend on the order in which the export wrote the
    // rows.
    ids.sort();
    EXPECT_EQ(ids, (QStringList { "added", "imported" }));

    // Emptying the table removes the "c2" student as well, so its absence at the end proves that
    // the restore did not bring it in.
    fake.table("students").clear();
    const BackupRestoreResult restored = await(BackupService::instance().restoreData(path));
    EXPECT_TRUE(restored.failedTables.isEmpty()) << restored.failedTables.join(", ").toStdString();
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(fake.table("students").find("id", "added").has_value());
    EXPECT_EQ(fake.table("students").find("id", "added")->value("full_name").toString(), "منى");
    EXPECT_FALSE(fake.table("students").find("id", "other-centre").has_value());
}
