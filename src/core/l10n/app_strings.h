/*
 * Gives every interface text as a pair of literals, Arabic and English, of which pick() returns
 * one. The choice is made once per table, when the constructor compares the locale's language with
 * Arabic, and holds for the table's whole life. Code normally takes a fresh table from of(), which
 * copies the program-wide locale set by setCurrentLocale(); a table kept across a language change
 * goes on speaking the old language. AppStringsDelegate builds tables for a given locale without
 * touching the program-wide one.
 */
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

// The interface texts that exist in Arabic and in English. A table holds one locale and gives the
// Arabic text when the locale's language is Arabic and the English text for every other language.
// Texts take no parameters: callers append what follows them (a student's name, for example).
class AppStrings final
{
public:
    // Only the language of the locale counts, not its region: ar_EG and ar_SA both give Arabic
    // texts, while fr_FR gives the English ones, although locale() still answers fr_FR.
    explicit AppStrings(QLocale locale);

    // The table of the program's current language: Arabic until the settings choose another.
    static AppStrings of();
    // Answers a copy; changing it does not change the program's language.
    static QLocale currentLocale();
    // Works for tables made by of() after the call. Texts already fetched and tables already held
    // stay as they are, so a screen on display has to fetch its texts again to show the new
    // language. The locale is stored unchecked: one that is neither Arabic nor English is kept and
    // shows English texts.
    static void setCurrentLocale(const QLocale &locale);

    // The reference points into this table. Copy the locale when the table is a temporary, as in
    // AppStrings::of().locale(), because the temporary is gone at the end of the statement.
    const QLocale &locale() const { return m_locale; }
    // True for any Arabic region. False means that the English texts are used, not that the locale
    // is English.
    bool isArabic() const { return m_isArabic; }
    // The Arabic text in Arabic, else the English one: for a screen's own pairs of texts.
    QString pick(QStringView arabic, QStringView english) const
    {
        // Only the chosen side is copied into a QString. The result owns its characters, so it
        // outlives both the table and the views passed in.
        return (m_isArabic ? arabic : english).toString();
    }

    // The week-day names in day-of-week order, Saturday (0) to Friday (6).
    QStringList daysList() const;

    // The keys are the table's own names; the C++ keywords `delete` and `export` carry a trailing
    // underscore.
    // Sign-in and sign-up screens
    QString login() const { return pick(u"تسجيل الدخول", u"Login"); }
    QString email() const { return pick(u"البريد الإلكتروني", u"Email"); }
    QString password() const { return pick(u"كلمة المرور", u"Password"); }
    // Why a sign-in or a session failed when the server, not the user, is the cause.
    QString serverError() const
    {
        // UserFacingError::text() shows this for a sign-in or backend failure with a status of 500
        // or above.
        return pick(
            u"حدث خطأ في الخادم، حاول مرة أخرى بعد قليل", u"The server ran into an error, try again shortly");
    }
    QString serverSlow() const
    {
        // Speaks of the server alone; the timeout text of UserFacingError is a separate one that
        // also mentions the data kept on the machine.
        return pick(u"الخادم يستغرق وقتاً أطول من المعتاد، حاول مرة أخرى",
            u"The server is taking longer than usual, try again");
    }
    QString sessionEnded() const
    {
        // UserFacingError::text() shows this for a backend exception with HTTP 401. The session
        // here is the user's sign-in; the timetable's session texts further down mean a lesson,
        // which the Arabic calls by another word.
        return pick(u"انتهت جلستك، سجّل الدخول مرة أخرى", u"Your session has ended, please sign in again");
    }

    // Sidebar
    QString dashboard() const { return pick(u"الرئيسية", u"Dashboard"); }
    QString schedule() const { return pick(u"الجداول", u"Schedule"); }
    QString rooms() const { return pick(u"القاعات", u"Rooms"); }
    QString reports() const { return pick(u"التقارير", u"Reports"); }
    QString settings() const { return pick(u"الإعدادات", u"Settings"); }

    // Global search screen
    QString search() const { return pick(u"بحث...", u"Search..."); }
    QString students() const { return pick(u"الطلاب", u"Students"); }
    QString groups() const { return pick(u"المجموعات", u"Groups"); }

    // Students screen
    QString studentManagement() const { return pick(u"إدارة الطلاب", u"Student Management"); }
    QString export_() const { return pick(u"تصدير", u"Export"); }
    QString loading() const { return pick(u"جاري التحميل...", u"Loading..."); }
    QString addStudent() const { return pick(u"إضافة طالب", u"Add Student"); }
    QString searchByNameOrPhone() const
    {
        return pick(u"بحث بالاسم أو رقم الهاتف...", u"Search by name or phone...");
    }
    QString all() const { return pick(u"الكل", u"All"); }
    QString active() const { return pick(u"نشط", u"Active"); }
    // The Arabic is the same word as in pending(), though the English differs. A shown text can
    // therefore not be turned back into a status; keep the status itself for comparisons and
    // filters.
    QString suspended() const { return pick(u"معلق", u"Suspended"); }
    // Shares its Arabic with late(), which is about attendance. Changing one of them does not
    // change the other.
    QString overdue() const { return pick(u"متأخر", u"Overdue"); }
    QString inactive() const { return pick(u"غير نشط", u"Inactive"); }
    QString registrationDate() const { return pick(u"تاريخ التسجيل", u"Registration Date"); }
    QString studentName() const { return pick(u"اسم الطالب", u"Student Name"); }
    QString stage() const { return pick(u"المرحلة", u"Stage"); }
    QString lastAttendance() const { return pick(u"آخر حضور", u"Last Attendance"); }
    QString status() const { return pick(u"الحالة", u"Status"); }
    QString actions() const { return pick(u"إجراءات", u"Actions"); }
    QString editStudent() const { return pick(u"تعديل بيانات الطالب", u"Edit Student"); }
    QString studentUpdated() const { return pick(u"تم تحديث بيانات الطالب", u"Student updated"); }
    QString deleteStudent() const { return pick(u"حذف الطالب", u"Delete Student"); }
    QString confirmDeleteStudent() const
    {
        // Left open at the end, with no question mark, because the student's name follows. The
        // caller supplies the space, the name and the mark: "Are you sure you want to delete
        // student" + " " + name + "?".
        return pick(u"هل أنت متأكد من حذف الطالب", u"Are you sure you want to delete student");
    }
    QString studentDeleted() const { return pick(u"تم حذف الطالب", u"Student deleted"); }

    // Groups list
    QString noGroups() const { return pick(u"لا توجد مجموعات", u"No groups"); }

    // Timetable screen
    QString sessionSchedule() const { return pick(u"جدول الحصص", u"Session Schedule"); }
    QString time() const { return pick(u"الوقت", u"Time"); }
    // In Arabic this reads the same as today(); only the English tells the two apart, so choose by
    // meaning and not by how the Arabic looks.
    QString day() const { return pick(u"اليوم", u"Day"); }
    QString subject() const { return pick(u"المادة", u"Subject"); }
    QString teacher() const { return pick(u"المعلم", u"Teacher"); }
    QString room() const { return pick(u"القاعة", u"Room"); }
    QString add() const { return pick(u"إضافة", u"Add"); }
    QString addSession() const { return pick(u"إضافة حصة", u"Add Session"); }
    QString sessionAdded() const { return pick(u"تم إضافة الحصة بنجاح", u"Session added successfully"); }
    // Names the act of calling off a lesson. The button that leaves a form or dialog without
    // acting is cancel(), whose Arabic and English are both shorter.
    QString cancelSession() const { return pick(u"إلغاء الحصة", u"Cancel Session"); }
    QString restoreSession() const { return pick(u"استعادة الحصة", u"Restore Session"); }
    // A short phrase without a question; the question itself is in cancelSessionWarning(). The
    // restore pair below is built the same way.
    QString confirmCancelSession() const { return pick(u"تأكيد إلغاء الحصة", u"Confirm Cancel Session"); }
    QString confirmRestoreSession() const { return pick(u"تأكيد استعادة الحصة", u"Confirm Restore Session"); }
    QString cancelSessionWarning() const
    {
        // Adjacent literals are joined with nothing between them, so the space before a closing
        // quote is what separates the words on either side of the break. The text promises that a
        // cancelled lesson stays in the timetable with a changed status; it has to be reworded if
        // cancelling ever removes the lesson.
        return pick(u"هل أنت متأكد أنك تريد إلغاء هذه الحصة؟ سيتم تغيير حالتها إلى \"ملغاة\" ولكن لن يتم "
                    u"حذفها من الجدول.",
            u"Are you sure you want to cancel this session? Its status will be changed to \"Cancelled\" but "
            u"it will not be removed from the schedule.");
    }
    QString restoreSessionWarning() const
    {
        return pick(u"هل تريد إعادة تفعيل هذا الحصة؟", u"Do you want to restore this session?");
    }
    QString sessionCancelled() const { return pick(u"تم إلغاء الحصة", u"Session Cancelled"); }
    QString sessionRestored() const { return pick(u"تم استعادة الحصة", u"Session Restored"); }
    // Not interchangeable with sessionCancelled(): cancelSessionWarning() tells the user that a
    // cancelled lesson stays in the schedule, while this one says it was deleted.
    QString sessionDeleted() const { return pick(u"تم حذف الحصة", u"Session deleted"); }

    // Subjects screen
    QString subjectManagement() const { return pick(u"إدارة المواد", u"Subject Management"); }
    QString subjectsManagementSubtitle() const
    {
        return pick(u"إدارة المواد الدراسية في السنتر", u"Manage your center courses and subjects");
    }
    QString addSubject() const { return pick(u"إضافة مادة", u"Add Subject"); }
    QString noSubjects() const { return pick(u"لا توجد مواد", u"No subjects"); }
    QString subjectName() const { return pick(u"اسم المادة", u"Subject Name"); }
    QString edit() const { return pick(u"تعديل", u"Edit"); }
    QString success() const { return pick(u"نجاح", u"Success"); }
    QString delete_() const { return pick(u"حذف", u"Delete"); }
    // The general answer of UserFacingError when there is no failure to read or when its text is
    // blank or raw. It must itself hold nothing that UserFacingError::isRaw() matches, or it would
    // count as raw wherever a shown text is tested.
    QString errorOccurred() const { return pick(u"حدث خطأ غير متوقع", u"An unexpected error occurred"); }
    QString fillRequiredFields() const
    {
        // Speaks of the required fields; fillAllFields() asks for every field, so it suits a form
        // that has no optional ones.
        return pick(u"يرجى ملء جميع الحقول المطلوبة", u"Please fill all required fields");
    }

    // Attendance screens
    QString attendance() const { return pick(u"الحضور", u"Attendance"); }
    QString selectDate() const { return pick(u"اختر التاريخ", u"Select Date"); }
    QString present() const { return pick(u"حاضر", u"Present"); }
    QString absent() const { return pick(u"غائب", u"Absent"); }
    // The Arabic is the same as in overdue(), which is about students and not about arriving after
    // the start.
    QString late() const { return pick(u"متأخر", u"Late"); }
    QString excused() const { return pick(u"بعذر", u"Excused"); }
    QString attendanceRate() const { return pick(u"نسبة الحضور", u"Attendance Rate"); }
    QString noAttendanceRecords() const { return pick(u"لا توجد سجلات حضور", u"No attendance records"); }
    QString takeAttendance() const { return pick(u"تسجيل الحضور", u"Take Attendance"); }
    // Reads like day() in Arabic: one names the present day, the other heads a day of the week or
    // a date.
    QString today() const { return pick(u"اليوم", u"Today"); }
    QString selectSession() const { return pick(u"اختر الحصة", u"Select Session"); }
    QString noSessionsToday() const { return pick(u"لا توجد حصص اليوم", u"No sessions today"); }
    QString noStudents() const { return pick(u"لا يوجد طلاب", u"No students"); }
    QString markAllPresent() const { return pick(u"حضور الكل", u"Mark All Present"); }
    QString markAllAbsent() const { return pick(u"غياب الكل", u"Mark All Absent"); }
    QString saveAttendance() const { return pick(u"حفظ الحضور", u"Save Attendance"); }
    QString attendanceSaved() const { return pick(u"تم حفظ الحضور", u"Attendance saved"); }

    // Payments and expenses screen
    QString paymentsAndExpenses() const { return pick(u"المدفوعات والمصروفات", u"Payments & Expenses"); }
    QString recordExpense() const { return pick(u"تسجيل مصروف", u"Record Expense"); }
    QString monthlyRevenue() const { return pick(u"الإيرادات الشهرية", u"Monthly Revenue"); }
    QString monthlyExpenses() const { return pick(u"المصروفات الشهرية", u"Monthly Expenses"); }
    QString netProfit() const { return pick(u"صافي الربح", u"Net Profit"); }
    QString overduePayments() const { return pick(u"مدفوعات متأخرة", u"Overdue Payments"); }
    QString needsFollowUp() const { return pick(u"تحتاج متابعة", u"Needs Follow-up"); }
    QString payments() const { return pick(u"المدفوعات", u"Payments"); }
    QString expenses() const { return pick(u"المصروفات", u"Expenses"); }
    QString student() const { return pick(u"الطالب", u"Student"); }
    QString month() const { return pick(u"الشهر", u"Month"); }
    // A payment's state, beside partial() and pending(). paidAmount() has the same English,
    // "Paid", but its Arabic carries the definite article and names the sum paid, so swapping the
    // two goes unnoticed in English and reads wrongly in Arabic.
    QString paid() const { return pick(u"مدفوع", u"Paid"); }
    QString partial() const { return pick(u"جزئي", u"Partial"); }
    // The Arabic equals that of suspended(); the English keeps an unpaid item apart from a
    // suspended student.
    QString pending() const { return pick(u"معلق", u"Pending"); }
    QString recordPayment() const { return pick(u"تسجيل دفعة", u"Record Payment"); }
    QString remaining() const { return pick(u"متبقي", u"Remaining"); }
    // Both texts wait for a name. The Arabic ends in a prefix drawn with a joining stroke, which
    // the name follows directly; the English ends in a whole word and needs a space before the
    // name.
    QString recordPaymentFor() const { return pick(u"تسجيل دفعة لـ", u"Record payment for"); }
    // The counterpart of remaining(): with 300 due and 200 received, this labels the 200 and
    // remaining() the 100.
    QString paidAmount() const { return pick(u"المدفوع", u"Paid"); }
    QString paymentRecorded() const { return pick(u"تم تسجيل الدفعة", u"Payment recorded"); }
    QString enterValidAmount() const { return pick(u"يرجى إدخال مبلغ صالح", u"Please enter a valid amount"); }
    QString expenseTitle() const { return pick(u"بيان المصروف", u"Expense Title"); }
    QString amount() const { return pick(u"المبلغ", u"Amount"); }
    QString expenseCategory() const { return pick(u"فئة المصروف", u"Expense Category"); }
    QString paymentMethod() const { return pick(u"طريقة الدفع", u"Payment Method"); }
    QString cash() const { return pick(u"نقدي", u"Cash"); }
    QString vodafoneCash() const { return pick(u"فودافون كاش", u"Vodafone Cash"); }
    QString bankTransfer() const { return pick(u"تحويل بنكي", u"Bank Transfer"); }
    QString instaPay() const { return pick(u"انستاباي", u"InstaPay"); }
    QString rent() const { return pick(u"إيجار", u"Rent"); }
    // The Arabic adds electricity and water in brackets as examples; the English has the bare
    // word, so the two differ in width on screen.
    QString utilities() const { return pick(u"مرافق (كهرباء/مياه)", u"Utilities"); }
    QString salary() const { return pick(u"الراتب", u"Salary"); }
    QString maintenance() const { return pick(u"صيانة", u"Maintenance"); }
    QString supplies() const { return pick(u"أدوات ومستلزمات", u"Supplies"); }
    QString other() const { return pick(u"أخرى", u"Other"); }
    QString description() const { return pick(u"الوصف", u"Description"); }
    QString fillAllFields() const { return pick(u"يرجى ملء جميع الحقول", u"Please fill all fields"); }

    // Dashboard
    QString welcome() const { return pick(u"مرحباً", u"Welcome"); }
    QString addNewStudent() const { return pick(u"إضافة طالب جديد", u"Add New Student"); }
    QString todayRevenue() const { return pick(u"إيرادات اليوم", u"Today Revenue"); }
    QString totalStudents() const { return pick(u"إجمالي الطلاب", u"Total Students"); }
    QString todaySessions() const { return pick(u"حصص اليوم", u"Today Sessions"); }
    // The Arabic is in the feminine form, which agrees with the word for lessons in
    // todaySessions(). Beside a masculine noun it would need another form, even though the English
    // "Completed" would still fit.
    QString completed() const { return pick(u"مكتملة", u"Completed"); }
    QString subjects() const { return pick(u"المواد", u"Subjects"); }
    QString todaySchedule() const { return pick(u"جدول اليوم", u"Today Schedule"); }
    QString viewAll() const { return pick(u"عرض الكل", u"View All"); }

    // Reports screen
    QString reportsAndStatistics() const { return pick(u"التقارير والإحصائيات", u"Reports & Statistics"); }
    QString generateReport() const { return pick(u"إنشاء تقرير", u"Generate Report"); }
    QString reportGenerated() const { return pick(u"تم إنشاء التقرير", u"Report generated"); }
    QString noData() const { return pick(u"لا توجد بيانات", u"No data"); }
    QString teachers() const { return pick(u"المعلمين", u"Teachers"); }
    // Each report has a title and, under the same name ending in Desc, a line telling what it
    // covers. A new report needs both, in both languages.
    QString generalReport() const { return pick(u"تقرير عام", u"General Report"); }
    QString generalReportDesc() const { return pick(u"ملخص شامل للسنتر", u"Comprehensive center summary"); }
    QString studentsReport() const { return pick(u"تقرير الطلاب", u"Students Report"); }
    QString studentsReportDesc() const
    {
        return pick(u"بيانات وإحصائيات الطلاب", u"Students data and statistics");
    }
    QString financialReport() const { return pick(u"تقرير المالية", u"Financial Report"); }
    QString financialReportDesc() const { return pick(u"الإيرادات والمصروفات", u"Revenue and expenses"); }
    QString attendanceReport() const { return pick(u"تقرير الحضور", u"Attendance Report"); }
    QString attendanceReportDesc() const { return pick(u"سجل حضور الطلاب", u"Students attendance record"); }
    QString teachersReport() const { return pick(u"تقرير المعلمين", u"Teachers Report"); }
    QString teachersReportDesc() const
    {
        return pick(u"بيانات المعلمين والرواتب", u"Teachers data and salaries");
    }
    QString subjectsReport() const { return pick(u"تقرير المواد", u"Subjects Report"); }
    QString subjectsReportDesc() const { return pick(u"إحصائيات المواد الدراسية", u"Subjects statistics"); }

    // Settings screen
    QString settingsSaved() const { return pick(u"تم حفظ الإعدادات بنجاح", u"Settings saved successfully"); }
    // The texts speak of the teacher and the profile or account, although the key speaks of a
    // center; go by the texts when choosing where to show it.
    QString centerInfo() const { return pick(u"بيانات الحساب والمعلم", u"Teacher & Profile Info"); }
    QString centerName() const { return pick(u"اسم المعلم / المركز", u"Teacher / Center Name"); }
    QString phone() const { return pick(u"رقم الهاتف", u"Phone"); }
    QString address() const { return pick(u"العنوان", u"Address"); }
    QString licenseNumber() const { return pick(u"رقم الترخيص", u"License Number"); }
    QString appearance() const { return pick(u"المظهر", u"Appearance"); }
    QString darkMode() const { return pick(u"الوضع الداكن", u"Dark Mode"); }
    QString enableDarkMode() const
    {
        return pick(u"تفعيل المظهر الداكن للتطبيق", u"Enable dark mode for the app");
    }
    // A message for after the switch, as is lightModeEnabled(); darkMode() is the label of the
    // setting and enableDarkMode() explains it.
    QString darkModeEnabled() const { return pick(u"تم تفعيل الوضع الداكن", u"Dark mode enabled"); }
    QString lightModeEnabled() const { return pick(u"تم تفعيل الوضع الفاتح", u"Light mode enabled"); }
    QString language() const { return pick(u"اللغة", u"Language"); }
    QString appLanguage() const { return pick(u"لغة واجهة التطبيق", u"App interface language"); }
    // Follows the table's language, so an English interface lists this language as "Arabic".
    QString arabic() const { return pick(u"العربية", u"Arabic"); }
    // Both sides are the same on purpose of reading: a user facing an Arabic interface still finds
    // this language under the name it gives itself.
    QString english() const { return pick(u"English", u"English"); }
    // The wording names the new language, but the language it is written in is that of the table
    // asked. A table taken before setCurrentLocale() announces the change in the old language; one
    // taken after it from of() announces it in the new.
    QString languageChangedToArabic() const
    {
        return pick(u"تم تغيير اللغة إلى العربية", u"Language changed to Arabic");
    }
    QString languageChangedToEnglish() const
    {
        return pick(u"تم تغيير اللغة إلى الإنجليزية", u"Language changed to English");
    }
    // Depends on the interface language alone: "ج.م" in Arabic, "EGP" otherwise. It takes no
    // account of which currency was chosen in the settings.
    QString currency() const { return pick(u"ج.م", u"EGP"); }
    QString defaultCurrency() const { return pick(u"العملة الافتراضية", u"Default currency"); }
    // The three currency names keep their international code in brackets in both languages, so the
    // entries can be matched across them.
    QString egp() const { return pick(u"جنيه مصري (EGP)", u"Egyptian Pound (EGP)"); }
    QString sar() const { return pick(u"ريال سعودي (SAR)", u"Saudi Riyal (SAR)"); }
    QString usd() const { return pick(u"دولار أمريكي (USD)", u"US Dollar (USD)"); }
    QString currencyChanged() const { return pick(u"تم تغيير العملة", u"Currency changed"); }
    QString notifications() const { return pick(u"الإشعارات", u"Notifications"); }
    QString emailNotifications() const { return pick(u"إشعارات البريد", u"Email Notifications"); }
    QString smsNotifications() const { return pick(u"إشعارات SMS", u"SMS Notifications"); }
    QString backup() const { return pick(u"النسخ الاحتياطي", u"Backup"); }
    QString autoBackup() const { return pick(u"نسخ احتياطي تلقائي", u"Auto Backup"); }
    QString createBackup() const { return pick(u"إنشاء نسخة احتياطية الآن", u"Create Backup Now"); }
    QString restoreBackup() const { return pick(u"استعادة نسخة احتياطية", u"Restore Backup"); }
    QString security() const { return pick(u"الأمان", u"Security"); }
    QString save() const { return pick(u"حفظ", u"Save"); }
    QString cancel() const { return pick(u"إلغاء", u"Cancel"); }

    // Profile screen
    QString fullName() const { return pick(u"الاسم بالكامل", u"Full Name"); }
    // Longer than save(), which is the bare verb for a button; saveSuccess() is the message once
    // saving has worked.
    QString saveChanges() const { return pick(u"حفظ التغييرات", u"Save Changes"); }
    // Stands before a failure's own text, as in "Error: " followed by the reason. The colon and
    // the space are the caller's.
    QString error() const { return pick(u"خطأ", u"Error"); }
    QString saveSuccess() const { return pick(u"تم الحفظ بنجاح", u"Saved successfully"); }

    // Messages screen
    QString messages() const { return pick(u"الرسائل", u"Messages"); }
    QString noMessages() const { return pick(u"لا توجد رسائل", u"No messages"); }
    QString inboxEmpty() const
    {
        // Says more than noMessages() and can stand beneath it as the explanation.
        return pick(u"صندوق الوارد الخاص بك فارغ حالياً", u"Your inbox is currently empty");
    }
    QString retry() const { return pick(u"إعادة المحاولة", u"Retry"); }

    // Updater: a failure reads as the step that failed, ": " and its reason.
    QString updateCheckFailed() const
    {
        // The first of the step texts. They end without a full stop so that a reason can follow:
        // updateDownloadFailed() with updateReasonNoDiskSpace() reads "The update file could not
        // be downloaded: Not enough disk space".
        return pick(u"خطأ أثناء التحقق من التحديثات", u"An error occurred while checking for updates");
    }
    QString updateDownloadNotPrepared() const
    {
        // Concerns the setup of the download; updateDownloadFailed() is for the transfer of the
        // file itself.
        return pick(u"خطأ أثناء تهيئة تحميل التحديث", u"The update download could not be prepared");
    }
    QString updateDownloadFailed() const
    {
        return pick(u"فشل تحميل الملف", u"The update file could not be downloaded");
    }
    QString updateNotVerified() const
    {
        // Says that the verification step failed and leaves the cause to the reason after it.
        // updateChecksumMismatch() names its cause in brackets and so can stand alone.
        return pick(u"فشل التحقق من صحة الملف", u"The update file could not be verified");
    }
    QString updateChecksumMismatch() const
    {
        return pick(u"ملف التحديث غير صالح أو تالف (Checksum mismatch)",
            u"The update file is invalid or damaged (checksum mismatch)");
    }
    QString updateInstallFailed() const
    {
        return pick(u"خطأ أثناء تثبيت التحديث", u"An error occurred while installing the update");
    }
    // An installed release whose program did not start here: the previous one was put back at the
    // next start, and the updater's steps are in the system logs.
    QString updateRolledBack() const
    {
        // Whole sentences with full stops, unlike the step texts: it is shown by itself, with no
        // reason after it.
        return pick(
            u"فشل تشغيل الإصدار الجديد على هذا الجهاز، فأُعيد الإصدار السابق. التفاصيل في سجلات النظام.",
            u"The new version failed to start on this computer, so the previous version was put back. The "
            u"details are in the system logs.");
    }
    QString updateReasonInvalidRelease() const
    {
        // Here the reasons begin. They have no full stop either, since each closes a line that a
        // step text opened.
        return pick(u"بيانات الإصدار المنشور غير صالحة", u"The published release's details are not valid");
    }
    QString updateReasonNotConnected() const
    {
        // About the program's setup, not about a line that dropped: the Arabic says it is not
        // linked to a server. For a broken line there are updateReasonConnectionLost() and
        // updateReasonNetworkUnreachable().
        return pick(u"البرنامج غير مرتبط بخادم", u"The program is not connected to a server");
    }
    QString updateReasonConnectionRefused() const
    {
        // UserFacingError::isRaw() matches the English wording, so a failure carrying it through
        // UserFacingError::text() would come out as errorOccurred(). The Arabic is not matched.
        return pick(u"رفض الخادم الاتصال", u"Connection refused");
    }
    QString updateReasonHostNotFound() const
    {
        // The server's name led nowhere, so no server was asked; a server that was found but gave
        // no answer in time is updateReasonTimedOut().
        return pick(u"تعذّر العثور على الخادم", u"The server could not be found");
    }
    QString updateReasonTimedOut() const
    {
        return pick(u"انتهت مهلة الاتصال بالخادم", u"The connection to the server timed out");
    }
    QString updateReasonCertificateRefused() const
    {
        return pick(
            u"لم تُقبل شهادة الأمان التي قدّمها الخادم", u"The server's security certificate was not accepted");
    }
    QString updateReasonConnectionLost() const
    {
        return pick(u"انقطع الاتصال بالخادم", u"The connection to the server was lost");
    }
    QString updateReasonDownloadCut() const
    {
        // Tells of a file that arrived incomplete, while updateReasonConnectionLost() speaks of
        // the connection and says nothing about the file.
        return pick(u"انقطع التنزيل قبل اكتمال الملف", u"The download stopped before the whole file arrived");
    }
    QString updateReasonNetworkUnreachable() const
    {
        return pick(u"تعذّر الوصول إلى الشبكة", u"The network could not be reached");
    }
    QString updateReasonServerError() const
    {
        // Carries no status code. When the code should be shown, updateReasonServerRefusedFile()
        // is the text made to be followed by one.
        return pick(u"ردّ الخادم بخطأ", u"The server answered with an error");
    }
    // Followed by " " and the server's status code.
    QString updateReasonServerRefusedFile() const
    {
        // The sentence breaks off where the number belongs: with " " and 404 added it reads "The
        // server did not send the file, status 404".
        return pick(u"رفض الخادم إرسال الملف، رمز الرد", u"The server did not send the file, status");
    }
    QString updateReasonNoDiskSpace() const
    {
        // Kept apart from updateReasonCannotWrite() because the user can act on it by freeing
        // space; the other covers writing that failed without naming why.
        return pick(u"لا توجد مساحة كافية على القرص", u"Not enough disk space");
    }
    QString updateReasonCannotWrite() const
    {
        return pick(u"تعذّرت الكتابة على القرص", u"The files could not be written to the disk");
    }
    QString updateReasonUnsupportedFile() const
    {
        // The file may be intact but is of a kind this system cannot install. A file that should
        // be a zip archive and is not one gets updateReasonNotAZip().
        return pick(u"لا يمكن تثبيت هذا النوع من الملفات على هذا النظام",
            u"This kind of update file cannot be installed on this system");
    }
    QString updateReasonNotAZip() const
    {
        return pick(u"ملف التحديث ليس أرشيف zip سليماً", u"The update file is not a valid zip archive");
    }
    QString updateReasonUnsafeArchive() const
    {
        // An entry named "../other/file", for example, would be unpacked beside the program's
        // folder instead of inside it; a link can lead outside in the same way.
        return pick(u"يحتوي أرشيف التحديث على مسارات أو روابط تخرج عن مجلد البرنامج",
            u"The update archive holds paths or links that lead outside the program's folder");
    }
    QString updateReasonUnpackFailed() const
    {
        // For an archive that was accepted as a zip but whose contents could not be extracted.
        return pick(u"تعذّر فك ضغط أرشيف التحديث", u"The update archive could not be unpacked");
    }
    QString updateReasonProgramFolderLocked() const
    {
        return pick(u"تعذّر تعديل مجلد البرنامج", u"The program's folder could not be changed");
    }
    QString updateReasonStartFailed() const
    {
        // The installation never began, whereas updateInstallFailed() speaks of an error while it
        // was under way.
        return pick(u"تعذّر بدء التثبيت", u"The installation could not be started");
    }

private:
    // Must stay declared before m_isArabic. Members are initialised in the order of declaration,
    // and the constructor works out m_isArabic from m_locale; the other way round it would read a
    // locale that does not exist yet.
    QLocale m_locale;
    // Worked out once so that pick() need not ask the locale for each text; nothing updates it
    // later.
    bool m_isArabic;
};

// Hands out the tables of the languages the program speaks (Arabic and English, any region).
class AppStringsDelegate final
{
public:
    // Compares languages only: ar_EG and en_GB are supported, fr_FR is not.
    static bool isSupported(const QLocale &locale);
    // Builds a table for the locale given, leaving the one behind AppStrings::of() unchanged. Ask
    // isSupported() first if falling back to English is not wanted.
    static AppStrings load(const QLocale &locale);
    // A table is loaded again only when the locale changes.
    static bool shouldReload(const AppStringsDelegate &) { return false; }
};
