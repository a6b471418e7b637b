#include "features/groups/presentation/group_details/group_details_fixture.h"
#include "support/test_output.h"

namespace {

// Written into the test-output folder "group_details": each tab of a group with three marked
// students and two slots, in Arabic and English, light and dark.
using GroupDetailsRender = GroupDetailsTest;

TEST_F(GroupDetailsRender, EveryTabReadsInBothLanguagesAndThemes)
{
    addGroup(mathGroup());
    addSlot("a", "g1", "saturday", "16:00:00", "18:00:00", "r1");
    addSlot("b", "g1", "tuesday", "10:30:00", "12:00:00");
    addMember("s1", "أحمد علي");
    addMember("s2", "بسمة حسن");
    addMember("s3", "كريم محمود");
    setPayment("s1", "paid", 300, 0);
    setPayment("s2", "partial", 300, 120);

    const struct
    {
        const char *name;
        int tab;
    } tabs[] = { { "students", 0 }, { "schedule", 1 }, { "statistics", 2 } };
    for (const auto &tab : tabs) {
        SCOPED_TRACE(tab.name);
        const QStringList files
            = renderAll("group_details", QString::fromLatin1(tab.name), [&]() -> QWidget * {
                  if (page) {
                      router->pop();
                      settle();
                  }
                  openPage(mathGroup());
                  showTab(tab.tab);
                  return nullptr;
              });
        EXPECT_EQ(files.size(), 4);
    }
}

} // namespace
