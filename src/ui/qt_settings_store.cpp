/*
 * Keeps texts, text lists, byte arrays and rectangles in one QSettings file, converting between
 * standard C++ and Qt types. Reads of a single value pass through value(), where a wrong type
 * counts as nothing kept; texts() checks types itself, since it accepts two. The setters all end
 * in write(). The two folder functions build a store of their own on each call and keep their
 * entries under a "folders/" prefix.
 */
#include "ui/qt_settings_store.h"

#include <QFileInfo>
#include <QStringList>

namespace pomelux {

namespace {

QString keyOf(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

QString folderKey(const QString& dialog) { return QStringLiteral("folders/") + dialog; }

}  // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pomelux"), QStringLiteral("Pomelux"))
{
}

// Only a value of the kind asked for counts: a file edited by hand or damaged may hold anything.
QVariant QtSettingsStore::value(const QString& key, QMetaType::Type type) const
{
    const QVariant kept = m_settings.value(key);
    // The invalid QVariant stands for both a missing key and a wrong type, so callers need one
    // check only.
    return kept.typeId() == type ? kept : QVariant();
}

void QtSettingsStore::write(const QString& key, const QVariant& value)
{
    m_settings.setValue(key, value);
    // setValue() alone may leave the change in memory until later.
    m_settings.sync();
}

std::optional<std::string> QtSettingsStore::text(std::string_view key) const
{
    const QVariant kept = value(keyOf(key), QMetaType::QString);
    if (!kept.isValid())
        return std::nullopt;
    return kept.toString().toStdString();
}

void QtSettingsStore::setText(std::string_view key, const std::string& value)
{
    write(keyOf(key), QString::fromStdString(value));
}

std::vector<std::string> QtSettingsStore::texts(std::string_view key) const
{
    // QSettings keeps a list of one as a plain text.
    const QVariant kept = m_settings.value(keyOf(key));
    QStringList list;
    if (kept.typeId() == QMetaType::QStringList)
        list = kept.toStringList();
    else if (kept.typeId() == QMetaType::QString)
        list << kept.toString();
    // A missing key, an empty list or a value of another type gives an empty vector.
    std::vector<std::string> result;
    for (const QString& entry : list)
        result.push_back(entry.toStdString());
    return result;
}

void QtSettingsStore::setTexts(std::string_view key, const std::vector<std::string>& values)
{
    QStringList list;
    for (const std::string& entry : values)
        list << QString::fromStdString(entry);
    write(keyOf(key), list);
}

QByteArray QtSettingsStore::bytes(const QString& key) const { return value(key, QMetaType::QByteArray).toByteArray(); }

void QtSettingsStore::setBytes(const QString& key, const QByteArray& value) { write(key, value); }

std::optional<QRect> QtSettingsStore::rect(const QString& key) const
{
    const QVariant kept = value(key, QMetaType::QRect);
    // A rectangle without area, such as one 0 wide and 300 high, counts as not kept.
    if (!kept.isValid() || kept.toRect().isEmpty())
        return std::nullopt;
    return kept.toRect();
}

void QtSettingsStore::setRect(const QString& key, const QRect& value) { write(key, value); }

QString lastFolder(const QString& dialog)
{
    const std::optional<std::string> folder = QtSettingsStore().text(folderKey(dialog).toStdString());
    return folder ? QString::fromStdString(*folder) : QString();
}

void rememberFolder(const QString& dialog, const QString& chosenFile)
{
    // Only the folder is kept: "/music/songs/a.mid" is stored as "/music/songs", and a relative
    // path is first made absolute.
    QtSettingsStore().setText(folderKey(dialog).toStdString(), QFileInfo(chosenFile).absolutePath().toStdString());
}

}  // namespace pomelux
