/*
 * Checks that DesktopShareService saves a PDF in the documents folder under a cleaned name and
 * then has it opened, or throws ShareException. The fixture gives the service a callback in place
 * of a real desktop handler, so the tests see which paths were to be opened and can make the
 * opening fail. What was saved is read back from the disk.
 */
#include "platform/share_service.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/app_paths.h"
#include "support/test_environment.h"

namespace {

// A file that cannot be opened gives empty bytes, which differ from the non-empty documents the
// tests save.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DesktopShare : public ::testing::Test
{
protected:
    QStringList m_opened;
    bool m_opens = true;
    // The callback holds this and reads m_opens at the time of the call, so a test can change the
    // answer after the service is built.
    DesktopShareService m_service { [this](const QString &path) {
        m_opened.append(path);
        return m_opens;
    } };
};

} // namespace

TEST_F(DesktopShare, SavesTheDocumentInTheDocumentsFolderUnderASafeNameAndOpensIt)
{
    // Dots, slashes, backslashes and the signs : * ? are dropped, while letters, digits, hyphens
    // and underscores stay, Arabic ones included. So "../x" leaves "x" and the file becomes
    // profile_x.pdf inside the documents folder.
    const struct
    {
        const char *prefix;
        const char *variablePart;
        const char *fileName;
    } cases[] = {
        { "profile_", "../x", "profile_x.pdf" },
        { "profile_", "..\\..\\a/b:c*d?e", "profile_abcde.pdf" },
        { "statement_", "3f2a9c1e-77b0-4d2e-9a41-0c5e6f7a8b9d",
            "statement_3f2a9c1e-77b0-4d2e-9a41-0c5e6f7a8b9d.pdf" },
        { "students_list_", "1741105800000", "students_list_1741105800000.pdf" },
        { "profile_", "طالب_٧", "profile_طالب_٧.pdf" },
    };
    const QDir documents(AppPaths::documents());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        m_opened.clear();
        // The file name is part of the content, so a document saved under another case's name
        // would not match.
        const QByteArray bytes = QByteArray("%PDF-1.4 ") + c.fileName;
        m_service.sharePdf(bytes, QString::fromUtf8(c.prefix), QString::fromUtf8(c.variablePart));

        const QString path = documents.filePath(QString::fromUtf8(c.fileName));
        EXPECT_EQ(readAll(path), bytes);
        EXPECT_EQ(m_opened, QStringList { path });
    }
    // Nothing was written anywhere else.
    EXPECT_EQ(documents.entryList(QDir::Files | QDir::NoDotAndDotDot).size(), int(std::size(cases)));
    EXPECT_EQ(QDir(TestEnvironment::tempPath()).entryList(QDir::Files).size(), 0);
}

TEST_F(DesktopShare, ASecondShareReplacesTheFirst)
{
    // The same prefix and variable part give the same path, so the second document must overwrite
    // the first instead of failing or getting a numbered name.
    m_service.sharePdf("first", QStringLiteral("profile_"), QStringLiteral("s1"));
    m_service.sharePdf("second", QStringLiteral("profile_"), QStringLiteral("s1"));

    EXPECT_EQ(readAll(QDir(AppPaths::documents()).filePath(QStringLiteral("profile_s1.pdf"))), "second");
}

TEST_F(DesktopShare, RefusesANameWithNothingSafeLeft)
{
    // The prefix alone does not make a name: " . " loses its dot and spaces, and "profile_" by
    // itself is refused.
    for (const char *variablePart : { "/", "", "../..", " . " }) {
        SCOPED_TRACE(variablePart);
        EXPECT_THROW(m_service.sharePdf("%PDF", QStringLiteral("profile_"), QString::fromUtf8(variablePart)),
            ShareException);
    }
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(QDir(AppPaths::documents()).isEmpty());
}

TEST_F(DesktopShare, ReportsADocumentThatCannotBeSavedOrOpened)
{
    // A folder in the file's place cannot be replaced by the document.
    ASSERT_TRUE(QDir(AppPaths::documents()).mkdir(QStringLiteral("profile_blocked.pdf")));
    try {
        m_service.sharePdf("%PDF", QStringLiteral("profile_"), QStringLiteral("blocked"));
        ADD_FAILURE() << "no failure";
    } catch (const ShareException &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Could not save ")));
    }
    // A document that was not saved must not be passed on for opening.
    EXPECT_TRUE(m_opened.isEmpty());

    // Here the saving works and the opener refuses, so the message names the step that failed and
    // the full path of the document.
    m_opens = false;
    try {
        m_service.sharePdf("%PDF", QStringLiteral("profile_"), QStringLiteral("s2"));
        ADD_FAILURE() << "no failure";
    } catch (const ShareException &error) {
        const QString path = QDir(AppPaths::documents()).filePath(QStringLiteral("profile_s2.pdf"));
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Could not open ") + path);
    }
}

TEST_F(DesktopShare, AFileSharedWhereItIsOpensWithTheDesktopsHandlerAndARefusalIsAnError)
{
    // The test makes no file here; the service hands the path to the opener as it stands.
    const QString path
        = QDir(AppPaths::documents()).filePath(QStringLiteral("kestrova_backup_20240305_1407.json"));

    m_service.shareFile(path);
    EXPECT_EQ(m_opened, QStringList { path });

    m_opens = false;
    EXPECT_THROW(m_service.shareFile(path), ShareException);
}
