// The preferences window's sections: what the colour list, General,
// Program Behavior and Display controls store as the user changes them.

#include "settings/ui/WinPrefs.h"

#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/RefusalHold.h"
#include "controls/ui/TypingFocus.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "data/ModPrefs.h"
#include "settings/WinPrefsRules.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {
// Only the section headers of the colour list use this grey; the names below them are drawn by the
// list itself.
const QColor kHeaderGrey(150, 150, 150);
}  // namespace

// ---- the colour list --------------------------------------------------------------------

bool WinPrefs::ListColors_CellTextPaint(ListCellGraphics& g, int row, int column, int, int) {
    QPainter& p = *g.painter;
    const QVariant tag = listColors_->CellTag(row, 0);
    const bool header = WinPrefsRules::IsHeaderTag(tag);
    if (column == 0 && header) {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(kHeaderGrey);
        const QString text = WinPrefsRules::HeaderText(tag);
        // Centres the header by its measured width, cut to a whole pixel: a text 61 wide in a cell
        // 200 wide starts at 100 - 30.5 = 69.5, so at 69. The 14 is the text's baseline, not its
        // top.
        const int width = static_cast<int>(p.fontMetrics().horizontalAdvance(text));
        p.drawText(QPointF(std::trunc(g.Width / 2.0 - width / 2.0), 14), text);
        return true;
    }
    if (column == 0)
        return false;  // the list draws the name
    // Claimed with nothing drawn: a header has no colour of its own to show as a swatch.
    if (column == 1 && header)
        return true;
    if (column == 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ModPrefs::GetColor(tag));
        // The swatch keeps 4 pixels free at each side and 3 above and below, so a cell of 60 by 20
        // holds one of 52 by 14.
        p.drawRoundedRect(QRectF(4, 3, g.Width - 8, g.Height - 6), 2.5, 2.5);
        return true;
    }
    return false;
}

// Only the swatch column of a colour row opens the colour choice; a header or a click on the name
// does nothing here. Each path returns false, also after a colour was stored.
bool WinPrefs::ListColors_CellClick(int row, int column, int, int) {
    if (column != 1)
        return false;
    const QVariant tag = listColors_->CellTag(row, 0);
    if (WinPrefsRules::IsHeaderTag(tag))
        return false;
    // Selected before the dialog opens, so the row whose colour is being chosen is already the
    // current one while the dialog is up.
    listColors_->setListIndex(row);
    listColors_->Refresh();
    const QColor chosen = Ui::service().chooseColor(ModPrefs::GetColor(tag),
                                                    localizations::getlocalstring(QStringLiteral("Select a Color")));
    // Without a valid colour the stored one stays, and nothing is saved or redrawn.
    if (!chosen.isValid())
        return false;
    ModPrefs::SaveColor(tag, chosen);
    ModPrefs::SavePreferences();
    listColors_->InvalidateCell(row, 1);
    return false;
}

// Restores two sets of colours: the others get their defaults from ModPrefs, the account colours
// all become black. The swatches read ModPrefs as they paint, so marking column 1 of each row for
// redrawing is enough to show them.
void WinPrefs::PushButton1_Action() {
    ModPrefs::LoadDefaultOtherColors();
    for (QColor& color : ModPrefs::AccountColors)
        color = QColor(0, 0, 0);
    for (int row = 0; row < listColors_->ListCount(); ++row)
        listColors_->InvalidateCell(row, 1);
    // Every other change here is stored at once; restored colours left in
    // memory only would be lost at quit.
    ModPrefs::SavePreferences();
}

// ---- General ---------------------------------------------------------------------------------

void WinPrefs::RDDisplayOrder_Action(RDDisplayOrderButton*) {
    // The button passed in is not looked at: the state of the first one decides, and whatever else
    // is chosen counts as 1.
    const qint64 order = rdDisplayOrder0_->isChecked() ? 0 : 1;
    // Set ahead of the IsLoading check, so the note also matches the button when the window fills
    // in its controls.
    staticText4_->setText(WinPrefsRules::DisplayOrderNote(order));
    // While IsLoading is set, a change comes from filling the controls and not from the user, so
    // it must not be written back.
    if (IsLoading)
        return;
    ModPrefs::DisplayOrder = order;
    ModPrefs::SavePreferences();
}

void WinPrefs::PopBackupInterval_Change() {
    if (IsLoading)
        return;
    // The popup's index itself is what is stored, so moving or inserting items would change the
    // meaning of preferences already saved.
    ModPrefs::BackupInterval = popBackupInterval_->currentIndex();
    ModPrefs::SavePreferences();
}

void WinPrefs::PushButton3_Action() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000198"));
    const QString folder = Ui::service().chooseFolder(QString(), ModPrefs::BackupFolderLocation);
    // An empty answer keeps the folder as it was, in the preferences and on the page.
    if (folder.isEmpty())
        return;
    ModPrefs::BackupFolderLocation = QFileInfo(folder).absoluteFilePath();
    staticText6_->setText(ModPrefs::BackupFolderLocation);
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox15_Action() {
    const bool on = checkBox15_->isChecked();
    // Both limit controls follow the check box even during loading; behind the IsLoading check
    // they would not match a stored setting when the window opens.
    editField4_->setEnabled(on);
    popupMenu10_->setEnabled(on);
    if (IsLoading)
        return;
    ModPrefs::BackupDoLimit = on;
    ModPrefs::SavePreferences();
}

// Stores each readable number while it is still being typed: on the way to 50, a 5 is saved first.
// EditField4_EditingFinished relies on limitTaken_ to undo such steps if the final text is
// refused.
void WinPrefs::EditField4_TextChange() {
    if (IsLoading)
        return;
    // A text on its way to a number (emptied, "-", "12a") stores nothing; the
    // word comes when the field is left.
    const QString typed = editField4_->text();
    const LocaleNumber::WholeReading limit = WinPrefsRules::BackupLimitFromText(typed);
    if (!limit.ok())
        return;
    // A text that reads as the number already stored costs no write.
    if (limit.value == ModPrefs::BackupLimitAmount)
        return;
    ModPrefs::BackupLimitAmount = limit.value;
    ModPrefs::SavePreferences();
}

// Settles what typing left behind. With 50 held, erasing to "5" stores 5 and erasing to nothing
// stores nothing more; leaving the field then refuses the empty text and puts 50 back in the
// preferences and the field.
void WinPrefs::EditField4_EditingFinished() {
    if (IsLoading)
        return;
    const QString typed = editField4_->text();
    const LocaleNumber::WholeReading limit = WinPrefsRules::BackupLimitFromText(typed);
    if (limit.ok()) {
        // The accepted number becomes the one a later refusal returns to.
        limitTaken_.start(QString::number(limit.value));
        return;
    }
    // The limit held on entering, never one taken on the way ("5" of "50"
    // erased): backups would be trimmed to it.
    const qint64 kept = limitTaken_.held().toLongLong();
    limitTaken_.start(QString::number(kept));
    // Typing may have stored a passing number by now; if it did not, there is nothing to write
    // back.
    if (ModPrefs::BackupLimitAmount != kept) {
        ModPrefs::BackupLimitAmount = kept;
        ModPrefs::SavePreferences();
    }
    {
        // Keeps this correction from running EditField4_TextChange as if it were typed. The block
        // ends with the braces, before the focus moves.
        QSignalBlocker quiet(editField4_);
        editField4_->setText(QString::number(kept));
    }
    // The click that left the limit (another section, another window) does
    // nothing: the General section stays, its window in front.
    RefusalHold::refused(editField4_);
    // Gets the refused text from the copy taken at the start, as the field already shows the kept
    // number.
    WinPrefsRules::TellBackupLimitRefused(limit, typed);
    // However the field was left, the keys come back to it with the kept
    // value selected: the next ones replace it, never join it.
    TypingFocus::moveInto(editField4_);
}

void WinPrefs::PopupMenu10_Change() {
    if (IsLoading)
        return;
    // Stored as the item's position, so the order of the popup's items must stay fixed.
    ModPrefs::BackupLimitMode = popupMenu10_->currentIndex();
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox1_Action() {
    if (IsLoading)
        return;
    ModPrefs::AutoCheckForUpdates = checkBox1_->isChecked();
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox11_Action() {
    if (IsLoading)
        return;
    ModPrefs::ShowErrorWarnings = checkBox11_->isChecked();
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox16_Action() {
    if (IsLoading)
        return;
    ModPrefs::IncludeSubAccountTotalsinTicker = checkBox16_->isChecked();
    ModPrefs::SavePreferences();
}

void WinPrefs::STDataFileText_MouseEnter() { stDataFileText_->setCursor(Qt::PointingHandCursor); }

void WinPrefs::STDataFileText_MouseExit() { stDataFileText_->setCursor(Qt::ArrowCursor); }

bool WinPrefs::STDataFileText_MouseDown(int, int) {
    // With "-1" as the path the click does nothing, and the same goes when no reveal function has
    // been set.
    if (ModPrefs::LastLoadedFilePath != QLatin1String("-1"))
        if (const auto& reveal = AppServices::instance().ShowDataFileInFinder)
            reveal();
    return false;
}

// ---- Program Behavior ------------------------------------------------------------------------

void WinPrefs::PopArrowKeys_Change() {
    if (IsLoading)
        return;
    ModPrefs::ArrowKeyFunction = popArrowKeys_->currentIndex();
    DoSavePreferences();
}

void WinPrefs::CHConfirmSavingChanges_Action() {
    // The check covers only the storing; the note below is refreshed during loading as well, so it
    // fits the box from the start.
    if (!IsLoading) {
        ModPrefs::ConfirmSavingChanges = chConfirmSavingChanges_->isChecked();
        DoSavePreferences();
    }
    staticText7_->setText(WinPrefsRules::ConfirmSavingNote(chConfirmSavingChanges_->isChecked()));
}

void WinPrefs::PopupMenu11_Change() {
    if (!IsLoading) {
        ModPrefs::SplitTabEndofLineBehavior = popupMenu11_->currentIndex();
        DoSavePreferences();
    }
    // Outside the check for the same reason: the note has to describe the item that loading
    // selected.
    staticText101_->setText(WinPrefsRules::SplitTabNote(popupMenu11_->currentIndex()));
}

void WinPrefs::PopupMenu1_Change() {
    // This setting goes into the open company's file and not into the preferences, so without a
    // company there is nowhere to put it.
    if (IsLoading || !OpenCompany::instance().hasOpenCompany())
        return;
    // The store commits: the interval survives quitting and any later
    // rollback of another action.
    Globals::SaveCompanySetting(QStringLiteral("RecurRemindTime"), static_cast<qint64>(popupMenu1_->currentIndex()));
}

// ---- Display and Brannoscope Sync -------------------------------------------------------------

void WinPrefs::CheckTypeIcons_Action() {
    if (IsLoading)
        return;
    ModPrefs::ShowAccountIcons = checkTypeIcons_->isChecked();
    DoSavePreferences();
}

void WinPrefs::PopColorMode_Change() {
    if (IsLoading)
        return;
    ModPrefs::ColorMode = popColorMode_->currentIndex();
    ModPrefs::SavePreferences();
}

void WinPrefs::PushButton4_Action() {
    // The function is optional; while none is set the button does nothing.
    if (const auto& open = AppServices::instance().ShowCompanySettingsRow)
        open(4);
}
