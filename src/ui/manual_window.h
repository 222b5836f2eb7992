#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QTextBrowser;

namespace pomelux {

/// Where the manual may be, from the program's own folder: under share/pomelux/manual of the
/// installed prefix, and in the build tree, which mirrors that folder beside the program.
QStringList manualPlaces(const QString& programDir);
/// The first of the places that holds the manual's page.
std::optional<QString> findManual(const QStringList& places);

/// "使い方": the manual's HTML page, with its screenshots beside it, in a window of its own. Links
/// within the manual stay in it; a link to the web opens the desktop's browser.
class ManualWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPageName = "index.html";

    ManualWindow(const QString& page, QWidget* parent);

    QTextBrowser& browser() { return *m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};

}  // namespace pomelux
