/*
 * Checks the interface texts in Arabic and English: which locale selects which language, the exact
 * wording of chosen keys, the order of the weekdays, and the delegate that loads a table for a
 * locale. Texts are reached in two ways, through a shared current locale that can be switched
 * while running, or through an object built for one given locale. The first test uses the shared
 * locale and ends by setting Arabic again; the others name their locale.
 */
#include "core/l10n/app_strings.h"

#include <gtest/gtest.h>

TEST(AppStrings, SpeaksArabicUntilAnotherLanguageIsChosen)
{
    // Read before any locale is set in this test, so it expects Arabic to be the starting
    // language.
    EXPECT_TRUE(AppStrings::of().isArabic());
    EXPECT_EQ(AppStrings::of().save(), "حفظ");

    AppStrings::setCurrentLocale(QLocale(QStringLiteral("en")));
    EXPECT_FALSE(AppStrings::of().isArabic());
    EXPECT_EQ(AppStrings::of().save(), "Save");

    AppStrings::setCurrentLocale(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(AppStrings::of().save(), "حفظ");
}

TEST(AppStrings, ReadsArabicOnlyForTheArabicLanguageWhateverTheRegion)
{
    // The language part alone decides: "ar_EG" and "ar_SA" read Arabic, while "fr_FR" and "de",
    // which have no texts of their own, read English.
    const struct
    {
        const char *locale;
        bool arabic;
    } cases[] = {
        { "ar", true },
        { "ar_EG", true },
        { "ar_SA", true },
        { "en", false },
        { "en_US", false },
        { "en_GB", false },
        { "fr_FR", false },
        { "de", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        const AppStrings strings { QLocale(QString::fromLatin1(c.locale)) };
        EXPECT_EQ(strings.isArabic(), c.arabic);
        EXPECT_EQ(strings.login(), c.arabic ? "تسجيل الدخول" : "Login");
    }
}

TEST(AppStrings, GivesEachKeyItsExactTextInBothLanguages)
{
    // Two objects live side by side and keep their own language, so no switch of the current
    // locale is needed between the comparisons.
    const AppStrings ar { QLocale(QStringLiteral("ar")) };
    const AppStrings en { QLocale(QStringLiteral("en")) };
    const struct
    {
        const char *key;
        // A pointer to the accessor, so one loop can call a different method for each row. Two
        // accessors, export_ and delete_, end in an underscore because the bare words are C++
        // keywords.
        QString (AppStrings::*text)() const;
        const char *arabic;
        // Equal texts do not mean equal keys: pending and suspended are both "معلق" in Arabic but
        // differ in English, and the name of the English language is "English" in both.
        const char *english;
    } cases[] = {
        { "search", &AppStrings::search, "بحث...", "Search..." },
        { "loading", &AppStrings::loading, "جاري التحميل...", "Loading..." },
        { "searchByNameOrPhone", &AppStrings::searchByNameOrPhone, "بحث بالاسم أو رقم الهاتف...",
            "Search by name or phone..." },
        { "cancelSessionWarning", &AppStrings::cancelSessionWarning,
            "هل أنت متأكد أنك تريد إلغاء هذه الحصة؟ سيتم تغيير حالتها إلى \"ملغاة\" ولكن لن يتم حذفها من الجدول.",
            "Are you sure you want to cancel this session? Its status will be changed to \"Cancelled\" but it will "
            "not be removed from the schedule." },
        { "restoreSessionWarning", &AppStrings::restoreSessionWarning, "هل تريد إعادة تفعيل هذا الحصة؟",
            "Do you want to restore this session?" },
        { "export", &AppStrings::export_, "تصدير", "Export" },
        { "delete", &AppStrings::delete_, "حذف", "Delete" },
        { "english", &AppStrings::english, "English", "English" },
        { "arabic", &AppStrings::arabic, "العربية", "Arabic" },
        { "currency", &AppStrings::currency, "ج.م", "EGP" },
        { "pending", &AppStrings::pending, "معلق", "Pending" },
        { "suspended", &AppStrings::suspended, "معلق", "Suspended" },
        { "paidAmount", &AppStrings::paidAmount, "المدفوع", "Paid" },
        { "utilities", &AppStrings::utilities, "مرافق (كهرباء/مياه)", "Utilities" },
        { "centerInfo", &AppStrings::centerInfo, "بيانات الحساب والمعلم", "Teacher & Profile Info" },
        { "needsFollowUp", &AppStrings::needsFollowUp, "تحتاج متابعة", "Needs Follow-up" },
        { "smsNotifications", &AppStrings::smsNotifications, "إشعارات SMS", "SMS Notifications" },
        { "confirmDeleteStudent", &AppStrings::confirmDeleteStudent, "هل أنت متأكد من حذف الطالب",
            "Are you sure you want to delete student" },
        { "recordPaymentFor", &AppStrings::recordPaymentFor, "تسجيل دفعة لـ", "Record payment for" },
        { "inboxEmpty", &AppStrings::inboxEmpty, "صندوق الوارد الخاص بك فارغ حالياً",
            "Your inbox is currently empty" },
        { "welcome", &AppStrings::welcome, "مرحباً", "Welcome" },
        { "retry", &AppStrings::retry, "إعادة المحاولة", "Retry" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // The inner parentheses are required, since a call binds tighter than the .* operator.
        EXPECT_EQ((ar.*c.text)(), QString::fromUtf8(c.arabic));
        EXPECT_EQ((en.*c.text)(), QString::fromUtf8(c.english));
    }
}

TEST(AppStrings, NamesTheSevenDaysFromSaturdayInBothLanguages)
{
    // Order is part of the check: index 0 is Saturday and index 6 is Friday, so code that turns an
    // index into a day must count from Saturday.
    const QStringList arabic = AppStrings(QLocale(QStringLiteral("ar"))).daysList();
    const QStringList english = AppStrings(QLocale(QStringLiteral("en_US"))).daysList();
    EXPECT_EQ(
        arabic, (QStringList { "السبت", "الأحد", "الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة" }));
    EXPECT_EQ(english,
        (QStringList { "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday" }));
}

TEST(AppStringsDelegate, LoadsArabicAndEnglishTablesOnly)
{
    EXPECT_TRUE(AppStringsDelegate::isSupported(QLocale(QStringLiteral("ar"))));
    EXPECT_TRUE(AppStringsDelegate::isSupported(QLocale(QStringLiteral("ar_EG"))));
    EXPECT_TRUE(AppStringsDelegate::isSupported(QLocale(QStringLiteral("en_AU"))));
    // Stricter than AppStrings itself, which accepts a French locale and answers in English; here
    // the region is ignored but the language must be Arabic or English.
    EXPECT_FALSE(AppStringsDelegate::isSupported(QLocale(QStringLiteral("fr_FR"))));
    EXPECT_EQ(AppStringsDelegate::load(QLocale(QStringLiteral("en_GB"))).settings(), "Settings");
    EXPECT_EQ(AppStringsDelegate::load(QLocale(QStringLiteral("ar"))).settings(), "الإعدادات");
    // A fresh delegate gives no reason to load the texts again.
    EXPECT_FALSE(AppStringsDelegate::shouldReload(AppStringsDelegate()));
}
