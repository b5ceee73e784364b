/*
 * Queues a message box onto the application object's thread; the lambda holds its own copy of the
 * text.
 */
#include "ThreadMessageBox.h"

#include "UiServices.h"

#include <QCoreApplication>
#include <QMetaObject>

void ShowMessageBoxLater(const std::string& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        app, [text] { Ui().MessageBox(text); }, Qt::QueuedConnection);
}
