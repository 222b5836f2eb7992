#include "app/command_line.h"

#include "session/session.h"
#include "ui/application.h"
#include "ui/main_window.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace pomelux {
namespace {

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Makes the NSX-39 sing Japanese phrases. FILE: a project file (.kns) to open."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song to open."), QStringLiteral("[FILE]"));
}

}  // namespace

std::optional<int> answerWithoutWindow(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describe(parser);
    // A mistake here may be one of Qt's own options, which only the application takes out: it
    // is judged by readStartRequest once the application exists.
    parser.parse(arguments);
    const bool version = parser.isSet(QStringLiteral("version"));
    if (!version && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all")))
        return std::nullopt;

    // The help text names the program from the application's arguments; a core application
    // needs no display.
    int coreArgc = argc;
    QCoreApplication core(coreArgc, argv);
    nameApplication();
    if (version) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
    } else {
        std::fputs(qPrintable(parser.helpText()), stdout);
    }
    return 0;
}

StartRequest readStartRequest(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    StartRequest request;
    if (!parser.parse(arguments)) {
        request.error = parser.errorText();
        return request;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        request.error = QStringLiteral("Only one FILE can be opened at a time.");
    else if (files.size() == 1)
        request.song = files.first();
    return request;
}

void showWindow(MainWindow& window, const StartRequest& request)
{
    window.show();
    window.placeOnScreen();
    if (request.song)
        window.session().files().openProjectFile(request.song->toStdString());
}

}  // namespace pomelux
