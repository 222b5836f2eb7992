#pragma once

#include "settings/settings_store.h"

#include <QByteArray>
#include <QRect>
#include <QSettings>

#include <optional>

namespace pomelux {

/// The settings of the user's desktop (~/.config/Pomelux/Pomelux.conf, under XDG_CONFIG_HOME when
/// it is set). A missing, unreadable or corrupt file reads as empty; every change is written at
/// once, so that a program ended by a signal keeps what the user chose.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();

    std::optional<std::string> text(std::string_view key) const override;
    void setText(std::string_view key, const std::string& value) override;
    std::vector<std::string> texts(std::string_view key) const override;
    void setTexts(std::string_view key, const std::vector<std::string>& values) override;

    /// What QWidget::saveGeometry gave; empty when none is kept.
    QByteArray bytes(const QString& key) const;
    void setBytes(const QString& key, const QByteArray& value);
    /// A window's frame on the desktop; nothing when none is kept.
    std::optional<QRect> rect(const QString& key) const;
    void setRect(const QString& key, const QRect& value);

private:
    QVariant value(const QString& key, QMetaType::Type type) const;
    void write(const QString& key, const QVariant& value);

    mutable QSettings m_settings;
};

/// The folder where the file dialog `dialog` (its objectName) chose its last file; empty when it
/// has chosen none yet.
QString lastFolder(const QString& dialog);
/// Keeps the folder of `chosenFile` as the one `dialog` opens in next time.
void rememberFolder(const QString& dialog, const QString& chosenFile);

}  // namespace pomelux
