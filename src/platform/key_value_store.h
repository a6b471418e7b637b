#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QSettings;

// The preferences store: texts, whole numbers and booleans under text keys. One instance per
// process, so every reader sees the latest write at once.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    void setString(const QString &key, const QString &value) { write(key, value); }
    void setInt(const QString &key, qint64 value) { write(key, value); }
    void setBool(const QString &key, bool value) { write(key, value); }

    virtual bool contains(const QString &key) const = 0;
    virtual void remove(const QString &key) = 0;
    virtual void clear() = 0;
    virtual QStringList keys() const = 0;
    // Why the latest write did not reach the disk; none when it did (and always for a store in
    // memory). A write that did not reach the disk is still read back for the rest of the run.
    virtual std::optional<QString> writeFailure() const { return std::nullopt; }

    static KeyValueStore &instance();
    // Installs the process-wide store (tests install a MemoryKeyValueStore); nullptr returns to
    // the preferences file.
    static void setInstance(std::shared_ptr<KeyValueStore> store);

    // Keeps the writes made while it lives (to any store, readable at once as always) from the
    // disk until the outermost batch ends, then stores them in one go: a save that changes several
    // keys rewrites the preferences file once. Never held across a suspension.
    class Batch final
    {
    public:
        explicit Batch(KeyValueStore &store = KeyValueStore::instance());
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        KeyValueStore &m_store;
    };

protected:
    virtual std::optional<QVariant> read(const QString &key) const = 0;
    virtual void write(const QString &key, const QVariant &value) = 0;
    virtual void beginBatch() { }
    virtual void endBatch() { }
};

class MemoryKeyValueStore final : public KeyValueStore
{
public:
    bool contains(const QString &key) const override { return m_values.contains(key); }
    void remove(const QString &key) override { m_values.remove(key); }
    void clear() override { m_values.clear(); }
    QStringList keys() const override { return m_values.keys(); }

protected:
    std::optional<QVariant> read(const QString &key) const override;
    void write(const QString &key, const QVariant &value) override { m_values.insert(key, value); }

private:
    QVariantMap m_values;
};

// The preferences file: an INI file in the app-data folder. A write the file refused is told to
// LocalStorageStatus.
class SettingsKeyValueStore final : public KeyValueStore
{
public:
    explicit SettingsKeyValueStore(const QString &filePath);
    ~SettingsKeyValueStore() override;

    bool contains(const QString &key) const override;
    void remove(const QString &key) override;
    void clear() override;
    QStringList keys() const override;
    std::optional<QString> writeFailure() const override { return m_writeFailure; }

protected:
    std::optional<QVariant> read(const QString &key) const override;
    void write(const QString &key, const QVariant &value) override;
    void beginBatch() override { ++m_batchDepth; }
    void endBatch() override;

private:
    // Writes the file unless a batch is open.
    void store();
    void checkWritten();

    std::unique_ptr<QSettings> m_settings;
    int m_batchDepth = 0;
    std::optional<QString> m_writeFailure;
};
