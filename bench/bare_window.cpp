// What a start-up is compared with: a bare Qt 6 window of 300 push buttons, nothing else.
#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* grid = new QGridLayout(&window);
    constexpr int kColumns = 20;
    for (int k = 0; k < 300; ++k)
        grid->addWidget(new QPushButton(QString::number(k)), k / kColumns, k % kColumns);
    window.show();
    return app.exec();
}
