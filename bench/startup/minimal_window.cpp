#include <QApplication>
#include <QMainWindow>
#include <QTimer>

// The smallest Qt window program, the baseline of the start-up benchmark: it
// starts, shows one main window and, with --quit-when-shown, ends as
// zettelkram does once its windows are up.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1000, 600);
    window.show();
    if (app.arguments().contains(QStringLiteral("--quit-when-shown")))
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
