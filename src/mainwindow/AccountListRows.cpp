/*
 * Keeps the rows of the account list with their tags, selection, scrolling, geometry and input.
 * AddAssociation and AddAccount fill MyRows from the account tree, while accounttypes,
 * additionalrowinfo and CachedBalances run parallel to it, so one index reads them all.
 * UpdateBalances fills in the balances it can get at once and hands the rest to a background job,
 * which reports to deliverBalances. For drawing, layoutRows and layoutScrollBar record positions,
 * and the mouse handlers rely on those from the last layout.
 */
#include "mainwindow/AccountListRows.h"

#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "data/AccountBalances.h"
#include "data/NameLookups.h"
#include "format/NumberMask.h"
#include "controls/AccountTree.h"

#include <cmath>

// ---- CanvRow --------------------------------------------------------------------------

void CanvRow::SetupColumns(int count) {
    // A negative count is taken as 0. Columns that remain keep their text, new ones start empty,
    // and the tags end up with the same length as the texts.
    count = std::max(0, count);
    while (Columns.size() < count)
        Columns.append(QString());
    while (Columns.size() > count)
        Columns.removeLast();
    ColTags.resize(count);
}

void CanvRow::SetColumn(int index, const QString& text) {
    // An index outside the columns changes nothing. The matching getters answer such an index with
    // an empty value, so callers need no range check.
    if (index >= 0 && index < Columns.size())
        Columns[index] = text;
}

QVariant CanvRow::GetCellTag(int index) const { return index >= 0 && index < ColTags.size() ? ColTags.at(index) : QVariant(); }

void CanvRow::SetColumnTag(int index, const QVariant& value) {
    if (index >= 0 && index < ColTags.size())
        ColTags[index] = value;
}

QString CanvRow::GetCell(int index) const { return Columns.value(index); }

// ---- rows -----------------------------------------------------------------------------

AccountListRows::AccountListRows() = default;

// Gives null for a row outside the list, including -1 for no selection. The pointer leads into
// MyRows, so it must not be kept across adding or removing rows.
CanvRow* AccountListRows::rowAt(qint64 row) {
    return row >= 0 && row < ListCount() ? &MyRows[size_t(row)] : nullptr;
}

const CanvRow* AccountListRows::rowAt(qint64 row) const {
    return row >= 0 && row < ListCount() ? &MyRows[size_t(row)] : nullptr;
}

// Adds to MyRows alone. Whoever calls it appends the depth and type entries itself, as
// AddAssociation and AddAccount do, and UpdateBalances later brings CachedBalances to the same
// length.
void AccountListRows::AddRow(const QString& text, bool header) {
    CanvRow row;
    row.SetupColumns(int(ColumnCount));
    row.SetColumn(0, text);
    row.Height = header ? 30 : 24;
    MyRows.push_back(std::move(row));
    LastIndex = ListCount() - 1;
    // -1 marks the cached total height as out of date, and MaxHeight then sums it again when
    // asked.
    mMaxHeight = -1;
}

// Leaves the selection and the parallel lists as they are, so the caller has to clear those. With
// drawnRows_ at 0, hitRow finds no row until the next layout.
void AccountListRows::DeleteAllRows() {
    MyRows.clear();
    mMaxHeight = -1;
    drawnRows_ = 0;
}

QString AccountListRows::Cell(qint64 row, qint64 column) const {
    const CanvRow* r = rowAt(row);
    return r ? r->GetCell(int(column)) : QString();
}

void AccountListRows::setCell(qint64 row, qint64 column, const QString& text) {
    if (CanvRow* r = rowAt(row))
        r->SetColumn(int(column), text);
}

QVariant AccountListRows::RowTag(qint64 row) const {
    const CanvRow* r = rowAt(row);
    return r ? r->RowTag : QVariant();
}

void AccountListRows::setRowTag(qint64 row, const QVariant& value) {
    if (CanvRow* r = rowAt(row))
        r->RowTag = value;
}

QVariant AccountListRows::CellTag(qint64 row, qint64 column) const {
    const CanvRow* r = rowAt(row);
    return r ? r->GetCellTag(int(column)) : QVariant();
}

void AccountListRows::setCellTag(qint64 row, qint64 column, const QVariant& value) {
    if (CanvRow* r = rowAt(row))
        r->SetColumnTag(int(column), value);
}

// ---- selection ------------------------------------------------------------------------

void AccountListRows::setListIndex(qint64 value) {
    // A value past the last row is ignored, while -1 passes and so clears the selection.
    // SetSelectedRow itself stores whatever it is given.
    if (value < ListCount())
        SetSelectedRow(value);
}

// Runs Change even when the index stays the same. ChangeRefused is reset before the call, so a
// handler can set it and Event_MouseUp can read the answer afterwards.
void AccountListRows::SetSelectedRow(qint64 index) {
    mListIndex = index;
    repaintNow();
    ChangeRefused = false;
    if (Change)
        Change();
}

// ---- special rows ---------------------------------------------------------------------

QString AccountListRows::searchLabel(const QString& text) {
    return QStringLiteral("Search \"%1\"").arg(text);
}

void AccountListRows::InsertSpecialRow(const QString& text, const QString& tag, bool select) {
    // A tag appears once in the list. If a row already has it, that row just gets the new label,
    // so typing on in a search renames the search row and adds no second one.
    const bool search = tag.compare(QLatin1String("SEARCHROW"), Qt::CaseInsensitive) == 0;
    const QString label = search ? searchLabel(text) : text;
    for (int i = 0; i < ListCount(); ++i) {
        if (RowTags::asText(MyRows[size_t(i)].RowTag).compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        MyRows[size_t(i)].SetColumn(0, label);
        if (select)
            SetSelectedRow(i);
        return;
    }
    CanvRow row;
    row.RowTag = tag;
    row.SetupColumns(int(ColumnCount));
    row.SetColumn(0, label);
    row.Height = 36;
    qint64 at = 0;
    // The search row goes to the top and other special rows to the end. The three parallel lists
    // get their entry at the same place, or the rows after it would show another row's icon, depth
    // and balance.
    if (search) {
        MyRows.insert(MyRows.begin(), std::move(row));
        CachedBalances.insert(0, QString());
        accounttypes.insert(0, -1);
        additionalrowinfo.insert(0, QVariant(qint64(-1)));
    } else {
        MyRows.push_back(std::move(row));
        CachedBalances.append(QString());
        accounttypes.append(-1);
        additionalrowinfo.append(QVariant(qint64(-1)));
        at = ListCount() - 1;
    }
    CalculateMaxHeight();
    if (select)
        SetSelectedRow(at);
}

void AccountListRows::RemoveSearchRow() {
    // Removing the top row moves the others up by one, so the selection is remembered by cell tag
    // and not by index. An account selected at row 6 is found again at row 5.
    const QVariant remembered = mListIndex != -1 ? CellTag(mListIndex, 0) : QVariant();
    for (int i = 0; i < ListCount(); ++i) {
        if (RowTags::asText(MyRows[size_t(i)].RowTag).compare(QLatin1String("SEARCHROW"), Qt::CaseInsensitive) != 0)
            continue;
        MyRows.erase(MyRows.begin() + i);
        // Each list is checked for its own length, since CachedBalances can be shorter than MyRows
        // between adding rows and UpdateBalances.
        if (i < accounttypes.size())
            accounttypes.remove(i);
        if (i < additionalrowinfo.size())
            additionalrowinfo.remove(i);
        if (i < CachedBalances.size())
            CachedBalances.remove(i);
        break;
    }
    CalculateMaxHeight();
    for (int i = 0; i < ListCount(); ++i) {
        if (RowTags::same(MyRows[size_t(i)].GetCellTag(0), remembered)) {
            SetSelectedRow(i);
            return;
        }
    }
    // Nothing carries the remembered tag any more, so the first row is selected, with Change as
    // usual.
    if (ListCount() > 0)
        SetSelectedRow(0);
}

// ---- heights --------------------------------------------------------------------------

qint64 AccountListRows::CalculateMaxHeight() {
    // Starts from the same 10 pixels that layoutRows leaves above the first row. One heading of 30
    // and two accounts of 24 give 10 + 30 + 48 = 88.
    qint64 sum = 10;
    for (const CanvRow& row : MyRows)
        sum += row.Height;
    mMaxHeight = sum;
    return sum;
}

qint64 AccountListRows::MaxHeight() { return mMaxHeight != -1 ? mMaxHeight : CalculateMaxHeight(); }

bool AccountListRows::ScrollBarVisible() { return canvasHeight() < MaxHeight(); }

// ---- the tree -------------------------------------------------------------------------

void AccountListRows::AddAssociation(const QString& association, bool, const QString& filter) {
    db::Database& db = OpenCompany::instance().db();
    bool headed = false;
    const bool ungrouped =
        association.compare(localizations::getlocalstring(QStringLiteral("None")), Qt::CaseInsensitive) == 0;
    for (const AccountTree::TopLevel& account :
         AccountTree::topLevelAccounts(db, association, AccountTree::NameOrder::IgnoringCase)) {
        if (!Globals::checkAccountMatchTypeFilter(account.type, filter))
            continue;
        // The heading is added when the first account passes the filter, so an association without
        // a matching account leaves no empty heading behind.
        if (!headed) {
            headed = true;
            AddRow(ungrouped ? localizations::getlocalstring(QStringLiteral("Dorivori")) : association, true);
            setCellTag(LastIndex, 0, QStringLiteral("association"));
            // Keeps the name as passed in, because the shown text differs from it for the
            // ungrouped accounts. The double click reads it from here.
            MyRows.back().Association = association;
            additionalrowinfo.append(QVariant(qint64(0)));
            accounttypes.append(-1);
        }
        // Top-level accounts start at depth 1, below their heading at depth 0, and bring their
        // subaccounts with them.
        AddAccount(account.id, account.name, 1, true);
    }
}

void AccountListRows::AddAccount(qint64 id, const QString& name, qint64 level, bool withSubs) {
    // The walk calls back once per account. A row and its depth and type are added in the same
    // step to keep the lists aligned, and the ID in the cell tag is what selection and balances go
    // by.
    AccountTree::walk(OpenCompany::instance().db(), id, name, int(level), withSubs,
                      [this](const AccountTree::Node& node) {
                          AddRow(node.name, false);
                          setCellTag(LastIndex, 0, node.id);
                          additionalrowinfo.append(QVariant(qint64(node.depth)));
                          accounttypes.append(node.iconCode);
                      });
}

void AccountListRows::UpdateBalances() {
    CachedBalances.resize(ListCount());
    OpenCompany& company = OpenCompany::instance();
    const QString path = company.hasOpenCompany() ? company.db().path() : QString();
    // Remembered balances are keyed by account ID, and the same ID can mean another account in
    // another file. A changed path therefore drops them all.
    if (path != shownBalancesPath_) {
        shownBalances_.clear();
        shownBalancesPath_ = path;
    }
    // Summing an account's rows takes long on large books: the list shows at
    // once and those balances follow from the background.
    QVector<qint64> summed;
    for (int i = 0; i < ListCount(); ++i) {
        const CanvRow& row = MyRows[size_t(i)];
        const QVariant tag = row.GetCellTag(0);
        // Headings and special rows come out as 0 and get an empty balance, as does every row
        // while no file is open.
        const qint64 id = RowTags::isAssociation(tag) ? 0 : RowTags::asInteger(tag);
        if (id == 0 || path.isEmpty()) {
            CachedBalances[i].clear();
            continue;
        }
        const std::optional<QString> text = AccountBalances::GetMyBalanceWithoutRows(company.db(), id, {}, {});
        if (text) {
            CachedBalances[i] = *text;
            shownBalances_.insert(id, *text);
        } else {
            // No quick answer exists, so the row shows the last known text, or nothing the first
            // time, until the job delivers. Each ID is queued once, even if several rows carry it.
            CachedBalances[i] = shownBalances_.value(id);
            if (!summed.contains(id))
                summed.append(id);
        }
    }
    if (!balancesJob_)
        balancesJob_ = std::make_unique<BackgroundJob::Job<SummedBalances>>(
            [this](SummedBalances&& result) { deliverBalances(std::move(result)); });
    // An earlier job may still be running for rows that no longer need it. Cancelling keeps its
    // older sums from replacing the texts just set.
    if (summed.isEmpty()) {
        balancesJob_->cancel();
        return;
    }
    // The IDs and the token are captured by value, with the token taken before the job starts. The
    // work touches nothing of this list, which may be rebuilt meanwhile.
    balancesJob_->start([summed, asked = BalanceCache::TakeToken()](BackgroundJob::Context& ctx) {
        SummedBalances result;
        result.asked = asked;
        BalanceCache::CollectingSink sink;
        for (const qint64 id : summed) {
            // Checked before each account, so a cancelled job stops after the sum it is busy with
            // and returns an empty result.
            if (ctx.cancelled())
                return SummedBalances{};
            result.texts.insert(id, AccountBalances::GetMyBalance(ctx.db(), sink, id, {}, {}));
        }
        // Cache writes are only collected while summing; deliverBalances passes them on together
        // with the token.
        result.writes = sink.take();
        return result;
    });
}

void AccountListRows::deliverBalances(SummedBalances&& summed) {
    // The rows may have changed since the job began, so results are matched by account ID and not
    // by row. Rows without a result keep their text.
    for (int i = 0; i < ListCount() && i < CachedBalances.size(); ++i) {
        const QVariant tag = MyRows[size_t(i)].GetCellTag(0);
        const qint64 id = RowTags::isAssociation(tag) ? 0 : RowTags::asInteger(tag);
        const auto found = summed.texts.constFind(id);
        if (id != 0 && found != summed.texts.constEnd())
            CachedBalances[i] = *found;
    }
    // Sums are remembered even for accounts that are not listed now, so a later rebuild under
    // another filter can show them at once.
    for (auto it = summed.texts.constBegin(); it != summed.texts.constEnd(); ++it)
        shownBalances_.insert(it.key(), it.value());
    if (!balancesContext_)
        balancesContext_ = std::make_unique<QObject>();
    BalanceCache::Store({std::move(summed.writes), summed.asked, {}, {}, {}}, balancesContext_.get());
    // Called last, when both the rows and the remembered texts hold the new sums.
    balancesArrived();
}

bool AccountListRows::balancesRunning() const { return balancesJob_ && balancesJob_->isRunning(); }

void AccountListRows::waitForBalances() {
    if (balancesJob_)
        balancesJob_->waitForAll();
}

QString AccountListRows::GetAccountIconName(qint64 index, double scalingFactor) const {
    if (index < 0 || index >= accounttypes.size())
        return {};
    const qint64 code = accounttypes.at(index);
    const QString name = AccountTree::listIconName(code);
    if (name.isEmpty())
        return {};
    // Code -1, used for headings and special rows, keeps the plain name at any scale. Other icons
    // get the "2x" suffix as soon as the factor is above 1.0.
    if (code == -1 || scalingFactor <= 1.0)
        return name;
    return name + QStringLiteral("2x");
}

// ---- paint geometry -------------------------------------------------------------------

AccountListRows::RowKind AccountListRows::kindOf(const CanvRow& row) {
    if (RowTags::isAssociation(row.GetCellTag(0)))
        return RowKind::Association;
    if (RowTags::isSpecial(row.RowTag))
        return RowKind::Special;
    return RowKind::Account;
}

int AccountListRows::heightOf(RowKind kind) { return kind == RowKind::Account ? 24 : 30; }

int AccountListRows::layoutRows() {
    // Positions are canvas coordinates with the scroll offset taken off. With ScrollAt at 12 the
    // first row starts at -2, partly above the canvas.
    qint64 y = 10 - ScrollAt;
    int count = 0;
    for (CanvRow& row : MyRows) {
        row.Y = y;
        row.Height = heightOf(kindOf(row));
        y += row.Height;
        ++count;
        // Rows past the bottom edge are not visited and keep their old Y. drawnRows_ records how
        // many are current, and hitRow looks no further.
        if (canvasHeight() < y)
            break;
    }
    drawnRows_ = count;
    return count;
}

bool AccountListRows::layoutScrollBar() {
    scrollBarY = 0;
    scrollBarHeight = 0;
    const double h = canvasHeight();
    const qint64 m = MaxHeight();
    if (m < canvasHeight() || m <= 0)
        return false;
    // The thumb takes the share of the canvas that the canvas takes of the content. With a canvas
    // of 300 and content of 1200 it is 75 high, MaxScrollAt is 900, and a ScrollAt of 600 puts it
    // at 150.
    qint64 thumb = qint64(std::trunc(h * ((h / double(m) * 100.0) / 100.0)));
    MaxScrollAt = m - canvasHeight();
    // On a very long list the share would shrink to a few pixels, so 20 is kept as a height that
    // can still be grabbed.
    if (thumb < 20)
        thumb = 20;
    scrollBarHeight = thumb;
    scrollBarY = qint64(std::trunc(h * (double(ScrollAt) / double(m))));
    return true;
}

AccountListRows::Placement AccountListRows::place(qint64 index, int y, int balanceWidth, bool icons) {
    Placement p;
    const CanvRow* row = rowAt(index);
    if (!row)
        return p;
    const int w = canvasWidth();
    // A visible scroll bar takes 10 pixels on the right, and everything aligned to that side moves
    // left by as much.
    const int m = ScrollBarVisible() ? 10 : 0;
    const RowKind kind = kindOf(*row);
    if (kind == RowKind::Special) {
        p.nameX = 44;
        p.nameBaseline = y + 20;
        p.nameWidth = w - m - 44;
        p.iconX = 18;
        p.iconY = y + 5;
        p.badgeRight = w - 7 - m;
        p.badgeTop = y + 5;
        return p;
    }
    // No depth is recorded for this row, so it cannot be indented. nameX is set to -1 and the
    // other fields keep their defaults.
    if (index >= additionalrowinfo.size()) {
        p.nameX = -1;
        return p;
    }
    const int depth = int(RowTags::asInteger(additionalrowinfo.at(index)));
    int indent = 6;
    int reserve = 0;
    if (kind == RowKind::Account) {
        reserve = balanceWidth + 6;
        p.balanceX = w - 7 - m - balanceWidth;
        p.balanceBaseline = y + 16;
        if (icons) {
            indent = 23;
            p.iconX = 18 * depth;
            p.iconY = y + 2;
        }
    }
    p.nameX = 18 * depth + indent + 2;
    p.nameBaseline = kind == RowKind::Association ? y + 21 : y + 16;
    // Ends the name before the balance. At depth 1 with icons, a canvas of 250, no scroll bar and
    // a balance 60 wide, the name starts at 43 and gets 139, ending at 182, while the balance
    // starts at 183.
    p.nameWidth = w - reserve - m - 4 - (18 * depth + indent);
    return p;
}

bool AccountListRows::isNegativeBalance(const QString& text) {
    bool ok = false;
    const double value = LocaleNumber::readWritten(text.trimmed(), &ok);
    // Text that does not read as a number, such as an empty balance, counts as not negative.
    return ok && value < 0;
}

// ---- input ----------------------------------------------------------------------------

qint64 AccountListRows::hitRow(int x, int y) const {
    if (x < 0 || x >= canvasWidth() || y < 0 || y >= canvasHeight())
        return -1;
    const int drawn = std::min(drawnRows_, ListCount());
    for (int i = 0; i < drawn; ++i) {
        const CanvRow& row = MyRows[size_t(i)];
        // Both edges belong to the row, so on a shared edge the upper row wins: with a row at 10
        // that is 24 high, y 34 still hits it although the next one starts there.
        if (row.Y <= y && y <= row.Y + row.Height)
            return i;
    }
    return -1;
}

void AccountListRows::clampScroll() {
    if (ScrollAt < 0)
        ScrollAt = 0;
    if (ScrollAt > MaxScrollAt)
        ScrollAt = MaxScrollAt;
}

bool AccountListRows::Event_MouseDown(int x, int y, bool contextual) {
    // A press selects nothing yet. It only notes whether the thumb was grabbed and whether the
    // click was contextual, for Event_MouseDrag and Event_MouseUp to act on.
    DraggingScrollbar = false;
    WasContextualClick = contextual;
    const int w = canvasWidth();
    if (ScrollBarVisible() && w - 10 < x && x < w && scrollBarY <= y && y <= scrollBarY + scrollBarHeight) {
        DraggingScrollbar = true;
        // Remembers where on the thumb it was grabbed, so the thumb does not jump to the pointer
        // when the drag starts.
        ScrollbarDragStartOffset = y - scrollBarY;
    }
    return true;
}

void AccountListRows::Event_MouseDrag(int, int y) {
    if (!DraggingScrollbar || canvasHeight() <= 0)
        return;
    // Reverses the sum in layoutScrollBar. With a canvas of 300, content of 1200 and an offset of
    // 15, a pointer at y 165 puts the top at 150 and ScrollAt at 600.
    const double top = y - ScrollbarDragStartOffset;
    ScrollAt = qint64(std::trunc(top / double(canvasHeight()) * double(MaxHeight())));
    clampScroll();
    repaintNow();
}

void AccountListRows::Event_MouseUp(int x, int y) {
    // Releasing the thumb ends the drag and must not select the row that happens to lie at that
    // height.
    if (DraggingScrollbar) {
        DraggingScrollbar = false;
        return;
    }
    const qint64 r = hitRow(x, y);
    const qint64 now = Clock::ticks();
    // A second release on the same row within 30 ticks is a double click. The row is already
    // selected by the first release, so Change does not run again.
    if (now - lastClickTicks <= 30 && r == lastclickrow) {
        if (WasDoubleClick)
            WasDoubleClick();
        return;
    }
    lastClickTicks = now;
    lastclickrow = r;
    // A click below the last row gives -1 and so clears the selection.
    SetSelectedRow(r);
    // The menu comes after the selection because its rows depend on the selected row. If the
    // Change handler refused the change, no menu opens.
    if (r != -1 && WasContextualClick && MakeContextualMenu && !ChangeRefused)
        MakeContextualMenu();
}

bool AccountListRows::Event_MouseWheel(int deltaY) {
    // One unit of wheel movement scrolls 6 pixels, and a positive delta moves towards the end of
    // the list.
    ScrollAt += 6 * qint64(deltaY);
    clampScroll();
    repaintNow();
    return false;
}

bool AccountListRows::Event_KeyDown(Key key) {
    // With nothing selected, at -1, Down selects row 0. Up needs an index of at least 1, so it
    // stops at the first row and does nothing without a selection.
    if (key == Key::Down && mListIndex < ListCount() - 1)
        SetSelectedRow(mListIndex + 1);
    else if (key == Key::Up && 0 < mListIndex && mListIndex < ListCount())
        SetSelectedRow(mListIndex - 1);
    return false;
}
