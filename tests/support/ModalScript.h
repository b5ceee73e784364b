#pragma once
// Driving modal dialogs from inside their loops, for the widget test programs.
#include "ProcessUntil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

// What RunModal returns when the script left the dialog open.
inline constexpr int kStillOpen = -1;

// Runs the dialog modally; the script runs inside its loop. A dialog the script leaves open is
// ended with kStillOpen.
inline int RunModal(QDialog& dialog, std::function<void()> script) {
    QTimer::singleShot(0, &dialog, [&dialog, script = std::move(script)] {
        if (!dialog.isVisible()) {
            return;
        }
        script();
        if (dialog.isVisible()) {
            dialog.done(kStillOpen);
        }
    });
    return dialog.exec();
}

// Runs the script on the next dialog of class T that shows, once; the script must close it.
template <class T> void OnNextDialog(std::function<void(T&)> script) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, script = std::move(script)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                script(*dialog);
                return;
            }
        }
    });
    timer->start(1);
}

template <class Control> Control* Find(QWidget* dialog, int id) {
    return dialog->findChild<Control*>(QString::number(id));
}
