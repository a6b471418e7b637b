/*
 * Checks the inventory repository against a real database file, looking both at the answer of a
 * call and at the rows it leaves behind. The fixture signs in the owner of centre "c1"; a test
 * then writes through the repository or straight into the tables and reads back by the repository,
 * the tables or both. Sales change the stock of their material, so several checks compare the two
 * tables together. The centre that scopes the reads comes from the saved choice first and from the
 * signed-in user's metadata second, which is why some tests change those two sources halfway.
 */
#include "features/inventory/data/inventory_repository_impl.h"

#include "core/providers/saved_identity_keys.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/inventory/inventory_di.h"
#include "features/inventory/inventory_fixture.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"

namespace {

class InventoryRepositoryTest : public InventoryDataTest
{
};

} // namespace

TEST_F(InventoryRepositoryTest, SalesAgainstAStockOfFive)
{
    // Every case starts from material "m1" with 5 copies. Selling 5 leaves 5 - 5 = 0 and is still
    // allowed; 6 is the first quantity above the stock, and 0 is the first one below the smallest
    // sale. The stock is looked up on "m1" even when the sale names "gone", so a sale of an
    // unknown material must not touch another row.
    const struct
    {
        const char *name;
        QString materialId;
        qint64 quantity;
        // Compared as the start of the message, not the whole of it. For the unknown material only
        // the prefix is fixed, so the wording after it is free to change.
        QString failure; // empty: the sale goes through
        qint64 stockAfter;
    } cases[] = {
        { "the whole stock leaves none", "m1", 5, "", 0 },
        { "one copy more than the stock", "m1", 6, "Failed to process sale: Not enough quantity in stock",
            5 },
        { "no copy", "m1", 0, "Failed to process sale: Invalid quantity or price", 5 },
        { "a negative quantity", "m1", -1, "Failed to process sale: Invalid quantity or price", 5 },
        { "an unknown material", "gone", 1, "Failed to process sale: ", 5 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the sale id "ms1", and the refused ones expect an empty table, so the
        // sale of an earlier case has to go first. The material needs no deleting: adding "m1"
        // again replaces the row and brings the stock back to 5.
        database->materialSales().deleteAll();
        ASSERT_TRUE(await(repository->addMaterial(material("m1", 5))).isSuccess());
        const MaterialSaleEntity sold = sale("ms1", c.materialId, c.quantity);

        const Result<MaterialSaleEntity> answer = await(repository->sellMaterial(sold));

        if (c.failure.isEmpty()) {
            ASSERT_TRUE(answer.isSuccess()) << answer.failure().message().toStdString();
            EXPECT_EQ(answer.value(), sold);
            const QList<MaterialSaleEntity> sales = await(repository->getMaterialSales()).value();
            // The list must hold exactly this sale, with each compared field intact, so a sale
            // stored twice or with a lost value fails here.
            EXPECT_EQ(sales, QList<MaterialSaleEntity> { sold }) << "read back whole";
        } else {
            ASSERT_TRUE(answer.isFailure());
            EXPECT_TRUE(answer.failure().message().startsWith(c.failure))
                << answer.failure().message().toStdString();
            // A refusal is an answer of its own and carries no exception, even when the material
            // does not exist.
            EXPECT_FALSE(answer.failure().exception());
            EXPECT_EQ(database->materialSales().count(), 0);
        }
        // Checked after both outcomes: a refused sale must leave the stock at 5, so taking copies
        // before the checks are finished would show up here.
        EXPECT_EQ(stockOf("m1"), c.stockAfter);
    }
}

TEST_F(InventoryRepositoryTest, DeletingAMaterialKeepsItsSales)
{
    await(repository->addMaterial(material("m1", 5)));
    // Leaves 3 copies and one sale that points to "m1", the reference that deleting the material
    // must not break or carry along.
    await(repository->sellMaterial(sale("ms1", "m1", 2)));

    EXPECT_TRUE(await(repository->deleteMaterial("m1")).isSuccess());
    EXPECT_TRUE(await(repository->deleteMaterial("never-there")).isSuccess()) << "an unknown id is no error";

    EXPECT_TRUE(await(repository->getMaterials()).value().isEmpty());
    // Sales are read without needing their material: the row is still listed and keeps the id
    // "m1", although no such material is left.
    const QList<MaterialSaleEntity> sales = await(repository->getMaterialSales()).value();
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales.first().materialId, "m1");
}

TEST_F(InventoryRepositoryTest, AddingAnExistingIdReplacesTheRowWithItsStock)
{
    await(repository->addMaterial(material("m1", 5, 40)));
    // Same id with another stock, price and name. The stock has to become 12, not 5 + 12 = 17:
    // adding is a replacement, not a delivery on top of what is there.
    MaterialEntity changed = material("m1", 12, 55);
    changed.name = "Physics notes";
    await(repository->addMaterial(changed));

    EXPECT_EQ(await(repository->getMaterials()).value(), QList<MaterialEntity> { changed });
}

TEST_F(InventoryRepositoryTest, AMaterialReadsBackWithoutDescriptionSubjectOrGrade)
{
    // Written past the repository so that description, grade and the synced flag hold values in
    // the table. The entity must come back without them, which shows that reading leaves them out
    // rather than that they were empty.
    MaterialsCompanion row = MaterialsCompanion::insert("m1", centerId, "Grammar", 30);
    row.description = QStringLiteral("two hundred pages");
    row.gradeLevel = QStringLiteral("3");
    row.isSynced = true;
    row.quantityInStock = 7;
    database->materials().insert(row);
    // A row of another centre, so that a read without the centre filter would return two materials
    // instead of one.
    database->materials().insert(MaterialsCompanion::insert("m9", "c2", "Another centre's", 30));

    const QList<MaterialEntity> materials = await(repository->getMaterials()).value();

    ASSERT_EQ(materials.size(), 1);
    EXPECT_EQ(materials.first().id, "m1");
    EXPECT_EQ(materials.first().quantityInStock, 7);
    EXPECT_FALSE(materials.first().description);
    EXPECT_FALSE(materials.first().subjectId);
    EXPECT_FALSE(materials.first().gradeLevel);
    EXPECT_FALSE(materials.first().isSynced);
}

TEST_F(InventoryRepositoryTest, StudentsOfAnotherCentreAreNotInTheMap)
{
    const StudentNames students = await(repository->getStudentsList()).value();
    EXPECT_EQ(students, (StudentNames { { "st1", "منى" }, { "st2", "كريم" } }));
    // The same repository object is asked again: the centre is looked up on each read, so a new
    // choice counts at once. A centre without students gives a successful empty map, not a
    // failure.
    KeyValueStore::instance().setString(SavedIdentityKeys::selectedCenterId, "c3");
    EXPECT_TRUE(await(repository->getStudentsList()).value().empty()) << "a centre without students here";
}

TEST_F(InventoryRepositoryTest, TheCentreChosenOnThisMachineScopesEveryReadAndEveryNewMaterial)
{
    // Stored for "c1" before the choice changes; these are the rows that must vanish from the
    // reads once "c2" is chosen.
    await(repository->addMaterial(material("m1", 5)));
    await(repository->sellMaterial(sale("ms1", "m1", 2)));
    database->materials().insert(MaterialsCompanion::insert("m9", "c2", "Another centre's", 30));
    database->materialSales().insert(MaterialSalesCompanion::insert("ms9", "c2", "m9", "st9", 1, 30));
    // The choice made on this machine outranks the centre in the owner's metadata ("c1").
    KeyValueStore::instance().setString(SavedIdentityKeys::selectedCenterId, "c2");

    const QList<MaterialEntity> materials = await(repository->getMaterials()).value();
    ASSERT_EQ(materials.size(), 1);
    EXPECT_EQ(materials.first().id, "m9");
    const QList<MaterialSaleEntity> sales = await(repository->getMaterialSales()).value();
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales.first().id, "ms9");
    EXPECT_EQ(await(repository->getStudentsList()).value(), (StudentNames { { "st9", "طالب آخر" } }));

    MaterialEntity unplaced = material("m2", 3);
    // With no centre of its own, the material takes the one in force, "c2". "m3" below comes with
    // "c1" and keeps it, so the choice fills a gap but does not overwrite.
    unplaced.centerId.clear();
    ASSERT_TRUE(await(repository->addMaterial(unplaced)).isSuccess());
    EXPECT_EQ(database->materials().selectOne(Materials::id.equals("m2")).centerId, "c2");
    ASSERT_TRUE(await(repository->addMaterial(material("m3", 3))).isSuccess());
    EXPECT_EQ(database->materials().selectOne(Materials::id.equals("m3")).centerId, "c1")
        << "a material keeps its own centre";

    // Signed in as someone whose metadata names no centre, with nothing chosen here.
    KeyValueStore::instance().remove(SavedIdentityKeys::selectedCenterId);
    // Both sources of a centre have to be gone. With the choice still saved, "c2" would answer,
    // and with the owner still signed in, "c1" would.
    fake.createUser("visitor@center.test", "secret1", QJsonObject {});
    await(SupabaseClientManager::auth().signInWithPassword("visitor@center.test", "secret1"));
    unplaced.id = "m4";
    // Generic because the answers have different value types. A success becomes a visible text, so
    // it fails the comparison below instead of asking a success for its failure.
    const auto failureOf = [](const auto &answer) {
        return answer.isFailure() ? answer.failure().message() : QStringLiteral("(succeeded)");
    };
    // The calls run while this array is being filled, in the order written; the loop afterwards
    // only compares texts. Each operation has its own prefix before the same reason.
    const struct
    {
        const char *name;
        QString failure;
        const char *expected;
    } cases[] = {
        { "materials", failureOf(await(repository->getMaterials())),
            "Failed to get materials: Center ID not found" },
        { "sales", failureOf(await(repository->getMaterialSales())),
            "Failed to get sales: Center ID not found" },
        { "students", failureOf(await(repository->getStudentsList())),
            "Failed to get students list: Center ID not found" },
        { "a new material", failureOf(await(repository->addMaterial(unplaced))),
            "Failed to add material: Center ID not found" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure, c.expected);
    }
    // The refused material must not be stored without a centre, where no scoped read would find
    // it.
    EXPECT_EQ(database->materials().count(Materials::id.equals("m4")), 0);
}

TEST_F(InventoryRepositoryTest, RefusesAmountsThatMakeNoSense)
{
    // Zero is the accepted edge for both price and stock. The case that is not a number needs a
    // check of its own, because every ordering comparison with such a value is false: a plain
    // "price < 0" would let it through.
    const struct
    {
        const char *name;
        double price;
        qint64 stock;
        bool refused;
    } cases[] = {
        { "a negative price", -1, 5, true },
        { "a negative stock", 40, -3, true },
        { "a price that is not a number", std::nan(""), 5, true },
        { "free copies, none in stock", 0, 0, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<MaterialEntity> answer
            = await(repository->addMaterial(material("m1", c.stock, c.price)));
        EXPECT_EQ(answer.isFailure(), c.refused);
        if (c.refused) {
            EXPECT_EQ(answer.failure().message(), "Failed to add material: Invalid quantity or price");
            EXPECT_EQ(database->materials().count(), 0);
        }
        // Leaves the table empty for the next case, whose count of 0 would otherwise also see rows
        // of earlier ones.
        database->materials().deleteAll();
    }
}

TEST_F(InventoryRepositoryTest, NothingIsQueuedForSynchronisation)
{
    // Online on purpose: offline, the absence of requests would prove nothing about what the
    // repository sends.
    TestEnvironment::setOnline(true);
    // Taken as a baseline, so the test depends on what these calls add and not on the count being
    // zero at the start.
    const int pendingBefore = sync->pendingChangesCount();
    fake.clearRequests();

    await(repository->addMaterial(material("m1", 5)));
    await(repository->sellMaterial(sale("ms1", "m1", 2)));
    // Asks for 9 when 5 - 2 = 3 copies are left, so the refused path is covered along with the
    // successful ones.
    await(repository->sellMaterial(sale("ms2", "m1", 9)));
    await(repository->deleteMaterial("m1"));

    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(sync->pendingChangesCount(), pendingBefore);
    EXPECT_EQ(dataRequests(), 0);
}

TEST_F(InventoryRepositoryTest, AFailedReadCarriesItsPrefix)
{
    // Makes the query itself fail, to show that a database error comes back as a failed answer and
    // does not escape as an exception. Only the prefix is compared, since the rest depends on the
    // error.
    database->execute("DROP TABLE material_sales");
    const Result<QList<MaterialSaleEntity>> answer = await(repository->getMaterialSales());
    ASSERT_TRUE(answer.isFailure());
    EXPECT_TRUE(answer.failure().message().startsWith("Failed to get sales: "))
        << answer.failure().message().toStdString();
}

TEST_F(InventoryRepositoryTest, TheRegistrationIsLazyAndMadeOnce)
{
    ServiceLocator &locator = ServiceLocator::instance();
    setupInventoryDI();
    const std::shared_ptr<InventoryRepository> first = locator.get<InventoryRepository>();
    // A second setup must not replace the first registration: holders of the earlier repository
    // and later callers have to share one object.
    setupInventoryDI();
    EXPECT_EQ(locator.get<InventoryRepository>(), first);
    ASSERT_TRUE(await(first->addMaterial(material("m1", 3))).isSuccess());
    // Reads through the fixture's own database, which is the one registered in the locator.
    // Finding the 3 copies there shows that the repository was built over it and not over a second
    // database.
    EXPECT_EQ(stockOf("m1"), 3) << "over the locator's database";
}
