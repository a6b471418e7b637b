/*
 * Gives typed access to preferences on top of the virtual read() and write(), with a missing or
 * unfitting value read as none. In the file-backed store each change goes to QSettings first and
 * then through store(), which waits while a batch is open and otherwise syncs and checks the
 * outcome. The process-wide store is made on first use unless one was installed.
 */
#include "platform/key_value_store.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/app_paths.h"
#include "platform/local_storage_status.h"
#include "platform/private_files.h"

namespace {

// The settings file is made for its owner only before QSettings first writes it; QSettings keeps
// a file's rights when it saves.
std::unique_ptr<QSettings> openPrivately(const QString &filePath)
{
    // The folder comes first: restrictFile cannot create the file in a folder that is missing.
    PrivateFiles::makeFolder(QFileInfo(filePath).path());
    PrivateFiles::restrictFile(filePath);
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

std::shared_ptr<KeyValueStore> &installedStore()
{
    static std::shared_ptr<KeyValueStore> store;
    return store;
}

} // namespace

std::optional<QString> KeyValueStore::getString(const QString &key) const
{
    const auto value = read(key);
    // QVariant would turn a boolean into "true" or "false"; a value still typed as boolean counts
    // as no text.
    if (!value || value->typeId() == QMetaType::Bool)
        return std::nullopt;
    return value->toString();
}

std::optional<qint64> KeyValueStore::getInt(const QString &key) const
{
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 number = value->toLongLong(&ok);
    // A boolean converts to 1 or 0 with ok set, so it needs its own check. The text "42" gives 42,
    // while "abc" leaves ok false and gives none.
    if (!ok || value->typeId() == QMetaType::Bool)
        return std::nullopt;
    return number;
}

std::optional<bool> KeyValueStore::getBool(const QString &key) const
{
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    // The INI file gives every value back as text.
    const QString text = value->toString();
    // Only these exact lower-case words count; "1" or "TRUE" gives none.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

KeyValueStore &KeyValueStore::instance()
{
    auto &store = installedStore();
    if (!store) {
        const QString dir = AppPaths::appLocalData();
        // Narrows the program's own folder even if it exists already; the store's constructor
        // makes the folder too, but leaves existing rights alone.
        PrivateFiles::makeFolder(dir, true);
        store = std::make_shared<SettingsKeyValueStore>(dir + QStringLiteral("/kestrova_preferences.ini"));
    }
    return *store;
}

void KeyValueStore::setInstance(std::shared_ptr<KeyValueStore> store)
{
    // May destroy the previous store, so a reference from instance() must not be kept across this
    // call unless something else owns that store.
    installedStore() = std::move(store);
}

KeyValueStore::Batch::Batch(KeyValueStore &store)
    : m_store(store)
{
    m_store.beginBatch();
}

KeyValueStore::Batch::~Batch()
{
    m_store.endBatch();
}

std::optional<QVariant> MemoryKeyValueStore::read(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

SettingsKeyValueStore::SettingsKeyValueStore(const QString &filePath)
    : m_settings(openPrivately(filePath))
{
}

SettingsKeyValueStore::~SettingsKeyValueStore() = default;

bool SettingsKeyValueStore::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void SettingsKeyValueStore::remove(const QString &key)
{
    // QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
    m_settings->remove(key);
    store();
}

void SettingsKeyValueStore::clear()
{
    m_settings->clear();
    store();
}

QStringList SettingsKeyValueStore::keys() const
{
    return m_settings->allKeys();
}

std::optional<QVariant> SettingsKeyValueStore::read(const QString &key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void SettingsKeyValueStore::write(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    store();
}

void SettingsKeyValueStore::endBatch()
{
    // Counts down before storing, because store() skips the disk while the depth is above zero.
    // With two nested batches the inner end goes from 2 to 1 and writes nothing; the outer one
    // reaches 0 and writes.
    if (--m_batchDepth == 0)
        store();
}

void SettingsKeyValueStore::store()
{
    if (m_batchDepth > 0)
        return;
    // Must come before checkWritten(): setValue only changes memory, and a refused write shows in
    // status() after the sync.
    m_settings->sync();
    checkWritten();
}

void SettingsKeyValueStore::checkWritten()
{
    // QSettings keeps the first error it met: once the file refused a write, later writes are not
    // trusted to have reached it either.
    if (m_settings->status() == QSettings::NoError) {
        m_writeFailure.reset();
        return;
    }
    const QFileInfo file(m_settings->fileName());
    // A file that does not exist yet depends on the rights of its folder.
    const bool mayWrite = file.exists() ? file.isWritable() : QFileInfo(file.absolutePath()).isWritable();
    m_writeFailure = mayWrite ? QStringLiteral("the preferences file could not be written")
                              : QStringLiteral("the preferences file or its folder may not be written");
    LocalStorageStatus::instance().report({ LocalStorageStatus::Store::preferences,
        mayWrite ? LocalStorageStatus::Cause::diskError : LocalStorageStatus::Cause::noPermission,
        m_settings->fileName(), *m_writeFailure });
}
