/*
 * Checks where the rooms repository gets its answer. Offline it gives the centre's rooms from the
 * local database; online it reads the backend's classrooms, stores them locally and answers with
 * them, and it falls back to the stored rooms when that read fails or takes too long. The remote
 * source's writes are also called directly, to see that they stay within the centre. A last test
 * shows that the teachers repository answers with an empty list and sends no request.
 */
#include "features/rooms/data/rooms_repository.h"

#include "features/schedule/data/schedule_data_fixture.h"
#include "features/teachers/data/teachers_repository.h"
#include "support/real_time_limit.h"

namespace {

class RoomsRepositoryTest : public ScheduleDataTest
{
protected:
    // Writes straight to the local database, past the repository. The number is "1" followed by
    // the id, so room "a" has number "1a".
    void addStoredRoom(const QString &id, const QString &name, std::optional<QString> equipment,
        const QString &status, const QString &center = centerId)
    {
        RoomData row;
        row.id = id;
        row.centerId = center;
        row.number = "1" + id;
        row.name = name;
        row.capacity = 20;
        row.equipment = std::move(equipment);
        row.status = status;
        row.isSynced = true;
        row.updatedAt = clock->now();
        database->rooms().insertOrUpdate(row);
    }

    void addClassroom(const QString &id, const QString &name, const QString &center = centerId)
    {
        // Capacity is 30 here and 20 for stored rooms, so a test can tell which side a room came
        // from.
        fake.table("classrooms")
            .insert(
                QJsonObject { { "id", id }, { "name", name }, { "center_id", center }, { "capacity", 30 } });
    }

    static QStringList namesOf(const QList<Room> &rooms)
    {
        QStringList names;
        for (const Room &room : rooms)
            names.append(room.name);
        return names;
    }

    // Runs getRooms while the clock moves `advanceMs`, once the backend has been asked.
    QList<Room> readWhileTimePasses(qint64 advanceMs)
    {
        bool done = false;
        QList<Room> rooms;
        // The coroutine takes its references as parameters, not captures: the lambda object is
        // gone after this statement, while the coroutine may still be suspended. The locals it
        // refers to must outlive it, so the function waits for it to finish.
        [](RoomsRepository &repo, bool &finished, QList<Room> &out) -> QCoro::Task<> {
            out = co_await repo.getRooms();
            finished = true;
        }(repository, done, rooms);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.requestsTo("GET", "/rest/v1/classrooms").isEmpty(); },
            RealTimeLimit::of(5000)));
        // Stops one millisecond short, then adds the last one: for 30,000 the read must still be
        // waiting at 29,999 and give up at 30,000.
        clock->advance(advanceMs - 1);
        EXPECT_FALSE(done) << "gave up before the time limit";
        clock->advance(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(5000)));
        return rooms;
    }

    RoomsRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(RoomsRepositoryTest, OfflineTheCentresStoredRoomsAreAnswered)
{
    EXPECT_TRUE(await(repository.getRooms()).isEmpty());

    addStoredRoom("a", "Lab", "Projector,Board", "MAINTENANCE");
    addStoredRoom("b", "Hall", std::nullopt, "Occupied");
    addStoredRoom("c", "Studio", "", "closed");
    addStoredRoom("x", "Elsewhere", std::nullopt, "available", "c2");

    const QList<Room> rooms = await(repository.getRooms());

    // "Elsewhere" belongs to centre c2 and is left out.
    ASSERT_EQ(namesOf(rooms), (QStringList { "Lab", "Hall", "Studio" }));
    EXPECT_EQ(rooms[0].equipment, (QStringList { "Projector", "Board" }));
    // The status is matched whatever its case: "MAINTENANCE" and "Occupied" are both recognised,
    // while the unknown "closed" further down reads as available.
    EXPECT_EQ(rooms[0].status, RoomStatus::maintenance);
    EXPECT_EQ(rooms[0].capacity, 20);
    EXPECT_EQ(rooms[0].number, "1a");
    // Missing equipment and an empty text both give an empty list, not a list holding one empty
    // name.
    EXPECT_TRUE(rooms[1].equipment.isEmpty());
    EXPECT_EQ(rooms[1].status, RoomStatus::occupied);
    EXPECT_TRUE(rooms[2].equipment.isEmpty());
    EXPECT_EQ(rooms[2].status, RoomStatus::available);
}

TEST_F(RoomsRepositoryTest, OnlineTheCentresClassroomsAreStoredUnderTheCentre)
{
    setOnline(true);
    addClassroom("r1", "One");
    addClassroom("r2", "Two");
    addClassroom("r3", "Three");
    addClassroom("x", "Theirs", "c2");
    // A row in the backend's "rooms" table, which must be neither read nor listed.
    fake.table("rooms").insert(QJsonObject { { "id", "old" }, { "name", "Every centre's" } });

    EXPECT_EQ(namesOf(await(repository.getRooms())), (QStringList { "One", "Two", "Three" }));
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/rooms").isEmpty());
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/classrooms").last().param("center_id"), "eq.c1");

    const QList<RoomData> stored = database->rooms().select();
    ASSERT_EQ(stored.size(), 3);
    for (const RoomData &row : stored) {
        EXPECT_EQ(row.centerId, "c1");
        EXPECT_TRUE(row.isSynced);
        EXPECT_EQ(row.capacity, 30);
    }

    // A room the backend no longer lists stays stored for the offline answer.
    fake.table("classrooms").remove("id", "r3");
    // The online answer has only the two rooms still listed, although the local table keeps all
    // three.
    EXPECT_EQ(await(repository.getRooms()).size(), 2);
    setOnline(false);
    EXPECT_EQ(namesOf(await(repository.getRooms())), (QStringList { "One", "Two", "Three" }));
}

TEST_F(RoomsRepositoryTest, AFailedOrLateBackendGivesTheStoredRooms)
{
    setOnline(true);
    addStoredRoom("a", "Lab", std::nullopt, "available");
    addClassroom("r1", "One");

    fake.failRoute("GET", "/rest/v1/classrooms", 500);
    EXPECT_EQ(namesOf(await(repository.getRooms())), (QStringList { "Lab" }));
    // The failure is logged once by the remote source and once by the repository as it falls back.
    EXPECT_EQ(linesStartingWith("❌ [RoomsRemoteSource] Error fetching rooms: ").size(), 1);
    EXPECT_EQ(linesStartingWith("⚠️ [RoomsRepository] Fetch error, falling back to local: ").size(), 1);

    // The 500 rule is removed first, so that this read meets a stalled backend and not another
    // failure.
    fake.clearRouteRules();
    fake.stallRoute("GET", "/rest/v1/classrooms");
    EXPECT_EQ(namesOf(readWhileTimePasses(30'000)), (QStringList { "Lab" }));
}

TEST_F(RoomsRepositoryTest, TheSyncRunnersWritesGoToTheCentresClassrooms)
{
    // The source is used without the repository. The room is given no centre, so the "c1" checked
    // below is added by the source.
    RoomsRemoteSource remote;
    Room room;
    room.id = "r1";
    room.number = "101";
    room.name = "Lab";
    room.capacity = 12;
    room.equipment = { "Projector" };
    room.status = RoomStatus::maintenance;
    await(remote.addRoom(room));
    fake.table("classrooms")
        .insert(QJsonObject { { "id", "theirs" }, { "name", "Theirs" }, { "center_id", "c2" } });

    const QJsonObject row = *fake.table("classrooms").find("id", "r1");
    EXPECT_EQ(row.value("center_id"), "c1");
    // The number is read back through fromJson, which shows that what addRoom wrote can be read
    // again as a room.
    EXPECT_EQ(Room::fromJson(row).number, "101");
    EXPECT_EQ(row.value("equipment"), QJsonArray { "Projector" });
    EXPECT_EQ(row.value("status"), "maintenance");

    room.name = "Big Lab";
    await(remote.updateRoom(room));
    EXPECT_EQ(fake.table("classrooms").find("id", "r1")->value("name"), "Big Lab");
    // The id exists, but under c2: deleting by id alone would remove another centre's classroom.
    await(remote.deleteRoom("theirs"));
    EXPECT_TRUE(fake.table("classrooms").find("id", "theirs")) << "another centre's classroom";
    await(remote.deleteRoom("r1"));
    EXPECT_FALSE(fake.table("classrooms").find("id", "r1"));
}

TEST_F(RoomsRepositoryTest, ThereAreNoTeachersOnlineOrOffline)
{
    TeachersRepository teachers;
    EXPECT_TRUE(await(teachers.getTeachers()).isEmpty());
    setOnline(true);
    // Forgets earlier requests, so the empty list below speaks only for the second getTeachers
    // call.
    fake.clearRequests();
    EXPECT_TRUE(await(teachers.getTeachers()).isEmpty());
    EXPECT_TRUE(fake.requests().isEmpty());
}
