#pragma once

// What a second process sees of the open company's file, and a file dialog
// let list a folder the way a user looking at it would.

#include "support/Waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Whether another process finds a lock on the file. A child process sees its
// parent's POSIX locks as another process's, so F_GETLK asked there answers
// what a second opener of the file would meet.
inline bool lockedForOthers(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock ask {};
        ask.l_type = F_WRLCK;
        ask.l_whence = SEEK_SET;
        ask.l_start = 0;
        ask.l_len = 0;  // the whole file
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &ask) == 0 && ask.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lets the running file dialog list `folder` whole, as a user looking at it
// would see it (every row's icon and type), then cancels it. Fails the test
// when no dialog or no listing came.
struct Listing {
    bool listed = false;
    QString shownType;   // the Type column of the file looked for
    QStringList cut;     // the columns narrower than their texts
};

inline void listThenCancel(const QString& folder, const QString& shownFile, Listing& seen) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QElapsedTimer t;
    t.start();
    auto loaded = [&] {
        const QModelIndex file = model->index(shownFile);
        return model->rowCount(model->index(folder)) > 0 &&
               (shownFile.isEmpty() || (file.isValid() && !model->type(file).isEmpty()));
    };
    while (!loaded() && t.elapsed() < kWorkDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QModelIndex root = model->index(folder);
    for (int row = 0; row < model->rowCount(root); ++row)
        for (int column = 0; column < model->columnCount(root); ++column) {
            const QModelIndex cell = model->index(row, column, root);
            model->data(cell, Qt::DisplayRole);
            model->data(cell, Qt::DecorationRole);
        }
    // The listing thread's last answers reach the model as events.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    seen.listed = loaded();
    if (!shownFile.isEmpty())
        seen.shownType = model->type(model->index(shownFile));
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column = 1; column < model->columnCount(root); ++column) {
            // What the column needs is what Qt gives it when fitted to its texts.
            const int shown = details->header()->sectionSize(column);
            details->resizeColumnToContents(column);
            if (details->header()->sectionSize(column) > shown)
                seen.cut << model->headerData(column, Qt::Horizontal).toString();
        }
    dialog->reject();
}
