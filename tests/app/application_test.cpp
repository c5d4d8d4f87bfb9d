// SPDX-License-Identifier: MIT
// An error that escapes an event handler is shown in the standard error
// dialog, and the message loop goes on with the next event.
#include "app/application.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

class Throwing : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            throw std::runtime_error("Options.ini could not be written");
        }
        return QObject::event(e);
    }
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void errorIsShownAndTheLoopGoesOn() {
        Throwing target;
        QString shown;
        // Answers the dialog as the player would.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        closer.start(50);
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QTRY_COMPARE_WITH_TIMEOUT(target.handled, 2, 10000);
        QCOMPARE(shown, QStringLiteral("Options.ini could not be written"));
    }
};

int main(int argc, char** argv) {
    zunt::GuardedApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "application_test.moc"
