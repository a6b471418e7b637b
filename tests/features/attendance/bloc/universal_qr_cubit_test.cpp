/*
 * Checks the holder behind the centre's QR screen through the states it announces. Each test
 * switches the connection or the backend's answers, awaits a refresh or a retry, and compares the
 * current state or the recorded list with loading flag, code and failure text. The fixture numbers
 * the backend's answers in the order the calls reach it, so a code tells which fetch produced it.
 */
#include "features/attendance/bloc/universal_qr_cubit.h"

#include "features/attendance/bloc/attendance_bloc_fixture.h"

namespace {

// The centre QR holder over the real repository: online generate_universal_qr answers
// "UNIVERSAL:SERVER-<n>" for its n-th call; offline the code comes from the cached key, if any.
class UniversalQrCubitTest : public AttendanceHoldersTest
{
protected:
    UniversalQrCubitTest()
    {
        fake.registerProcedure("generate_universal_qr", [this](const FakeCall &) -> FakeReply {
            return QString("UNIVERSAL:SERVER-%1").arg(++serverCalls);
        });
        // Connected after the cubit is built, so the list holds later changes and not the initial
        // loading state.
        QObject::connect(&cubit, &StateHolderBase::stateChanged, [this] { states.append(cubit.state()); });
    }

    static UniversalQrState code(const QString &text) { return { false, text, std::nullopt }; }

    // Counts calls that reached the backend procedure; an offline attempt leaves it unchanged.
    int serverCalls = 0;
    UniversalQrCubit cubit { repository };
    QList<UniversalQrState> states;
};

} // namespace

TEST_F(UniversalQrCubitTest, AFailedFetchShowsTheFailureUntilTheNextSuccessAndARetryShowsTheSpinnerFirst)
{
    EXPECT_EQ(cubit.state(), (UniversalQrState { true, std::nullopt, std::nullopt }));

    // Offline with no key ever cached: nothing to build a code from.
    await(cubit.refresh());
    const UniversalQrState failed { false, std::nullopt, UniversalQrCubit::failureMessage };
    EXPECT_EQ(cubit.state(), failed);

    TestEnvironment::setOnline(true);
    await(cubit.retry());
    // The first refresh adds just the failure, as the cubit was already loading; the retry adds
    // the spinner and then the code.
    EXPECT_EQ(states,
        (QList<UniversalQrState> {
            failed, UniversalQrState { true, std::nullopt, std::nullopt }, code("UNIVERSAL:SERVER-1") }));

    // A later failure keeps the last code for the next success to replace.
    TestEnvironment::setOnline(false);
    // This test stores no settings row, so the successful fetch left no key to build an offline
    // code from.
    await(cubit.refresh());
    EXPECT_EQ(cubit.state(),
        (UniversalQrState { false, QString("UNIVERSAL:SERVER-1"), UniversalQrCubit::failureMessage }));
    TestEnvironment::setOnline(true);
    await(cubit.refresh());
    EXPECT_EQ(cubit.state(), code("UNIVERSAL:SERVER-2"));
}

TEST_F(UniversalQrCubitTest, OfflineTheCodeIsBuiltFromTheCachedKey)
{
    fake.table("center_settings")
        .insert(QJsonObject { { "id", "cs1" }, { "center_id", centerId }, { "universal_qr_key", "abc123" } });
    TestEnvironment::setOnline(true);
    // The online fetch also caches the centre's key, which the offline refresh below depends on.
    await(cubit.refresh());
    TestEnvironment::setOnline(false);
    // 1700000000000 ms / 15000 ms gives window 113333333, the number inside the expected code.
    clock->setNow(QDateTime::fromMSecsSinceEpoch(1700000000000));
    await(cubit.refresh());
    EXPECT_EQ(cubit.state(), code("UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849"));
}

TEST_F(UniversalQrCubitTest, AnAnswerArrivingAfterALaterFetchsAnswerIsDropped)
{
    TestEnvironment::setOnline(true);
    const std::shared_ptr<FakeGate> first = fake.holdRoute("POST", "/rest/v1/rpc/generate_universal_qr", 1);
    bool firstAnswered = false;
    // The lambda needs a name that outlives the fetch: a coroutine reads its captures from the
    // closure object, not from its own frame.
    const auto firstFetch = [&]() -> QCoro::Task<> {
        co_await cubit.refresh();
        firstAnswered = true;
    };
    Async::start(firstFetch());
    // Without this wait the gate could catch the second fetch instead of the first.
    ASSERT_TRUE(waitUntil([&] { return first->waiting() == 1; }));
    await(cubit.refresh());
    EXPECT_EQ(cubit.state(), code("UNIVERSAL:SERVER-1")) << "the later fetch reached the backend first";

    first->release();
    ASSERT_TRUE(waitUntil([&] { return firstAnswered; }));
    // The released fetch did get SERVER-2, yet the state stays at SERVER-1 and no further change
    // is announced.
    EXPECT_EQ(serverCalls, 2);
    EXPECT_EQ(cubit.state(), code("UNIVERSAL:SERVER-1"));
    EXPECT_EQ(states.size(), 1);
}
