#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

#include <functional>

// Names a listed file's type and icon from its name alone. Qt's own provider
// (and a desktop theme's) opens and reads each file to find its type, and on
// Linux closing any handle of a file drops every lock the process holds on
// it: a list of the open company's folder would leave its file unlocked, and
// another opener would fold and delete its write-ahead log under the running
// program. Every list of files the program shows (its file dialogs, the
// print dialog's completion of the output file) names them with this one.
class NameOnlyFileIcons : public QFileIconProvider {
public:
    // `ownType` names the program's own kinds of file, which the desktop
    // does not know by their extension; empty for none.
    explicit NameOnlyFileIcons(std::function<QString(const QString& fileName)> ownType = {})
        : ownType_(std::move(ownType)) {}

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    std::function<QString(const QString&)> ownType_;
    QMimeDatabase names_;
};
