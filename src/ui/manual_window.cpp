#include "ui/manual_window.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace pomelux {

QStringList manualPlaces(const QString& programDir)
{
    QStringList places;
    for (const char* relative : {POMELUX_MANUAL_FROM_INSTALLED_PROGRAM, POMELUX_MANUAL_FROM_BUILT_PROGRAM})
        places << QDir::cleanPath(programDir + QLatin1Char('/') + QString::fromUtf8(relative) + QLatin1Char('/') +
                                  QString::fromLatin1(ManualWindow::kPageName));
    places.removeDuplicates();
    return places;
}

std::optional<QString> findManual(const QStringList& places)
{
    const auto found = std::find_if(places.begin(), places.end(), [](const QString& page) {
        return QFileInfo(page).isFile();
    });
    if (found == places.end())
        return std::nullopt;
    return *found;
}

ManualWindow::ManualWindow(const QString& page, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(QStringLiteral("Pomelux 使い方"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("ManualBrowser"));
    m_browser->setOpenExternalLinks(true);
    // The page's own folder resolves its screenshots and its links to other pages.
    m_browser->setSource(QUrl::fromLocalFile(page));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(780, 700);
    // Beside the main window on a narrow screen, where the text flows to the width.
    setMinimumWidth(360);
}

}  // namespace pomelux
