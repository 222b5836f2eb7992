#pragma once

#include <QApplication>

namespace pomelux {

/// The application object. Its notify() is the last line of defence: an exception escaping any
/// event handler is reported instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pomelux
