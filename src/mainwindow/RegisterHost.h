#pragma once

#include <QString>
#include <QVariant>

// The main window's side of the register it hosts.
namespace RegisterHost {

// The page of the main window's page panel that holds the register.
inline constexpr int kRegisterPage = 0;

// "Print Selected Transaction as Check...": a register row is selected, its
// check number (column 2) is not empty and its column-0 tag, read as an
// integer, is not the blank entry row's -1.
bool printAsCheckEnabled(int selectedRow, const QString& checkNumber, const QVariant& transactionTag);

}  // namespace RegisterHost
