#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class ListBoxModel;

// The list-box form of the account tree (LBmainwin) without its painting:
// the rows it adds to a list box's model, the two per-row arrays, and where a
// row's icon and name go. Hosts fill it with FillTree, or call AddAssociation
// and AddAccount in its order themselves.
//
// Modes: in the setup mode (isforsetup) column 0 holds the name and column 1
// the account's type name; in the selection mode (isforselection) column 0 is
// a check box (text " ") and column 1 the name, the row tag is the account's
// ID, or "association" on a header, which shows no check box.
class AccountTreeRows {
public:
    explicit AccountTreeRows(ListBoxModel& rows) : model_(rows) {}
    virtual ~AccountTreeRows() = default;

    QVector<QVariant> additionalrowinfo;  // depth per row
    bool IsLoading = false;               // the host's flag; not read here
    bool isforsetup = false;
    QVector<qint64> accounttypes;  // icon code per row: type, or -1
    bool isforselection = false;

    // The host's refill: associations of the company in order, each under its
    // header, then the ungrouped accounts at depth 0 without a header.
    void FillTree(const QString& filter);
    void AddAssociation(const QString& association, bool flag, const QString& filter);
    void AddAccount(qint64 id, const QString& name, qint64 depth, bool withSubs);
    // "a20Cash", "bicontaxes32" for code -1; empty for none or a row past
    // the array.
    QString GetAccountIconName(qint64 row) const;

    int nameColumn() const { return isforselection ? 1 : 0; }
    struct TextPlacement {
        bool draws = false;  // false: a row past the arrays, drawn blank
        int iconX = -1;      // -1: no icon
        int iconY = 1;
        int textX = 0;
        int baseline = 15;
    };
    // icons: ModPrefs.ShowAccountIcons.
    TextPlacement placeText(int row, bool icons) const;

private:
    void addListRow(const QString& name, const QVariant& rowTag);
    ListBoxModel& model_;
};
