#!/usr/bin/python3
"""Roads out of a field and long work's windows under a real X server, checked against the company file.

Starts the Release program on Xvfb, with a window manager (openbox) and
without, on a small company made by the benchmarks' generator (Account 00's
register, All Time), and drives it with XTest input (xdotool, and this
script's own python3-xlib connection where the moment matters) at 0, 20, 50
and 100 ms:
  refusal-mark   Company Settings > Currencies moved aside, "x5" typed in a
                 currency's rate, then, the delay after the last key, a click
                 on a reconciled mark of the main window's register; the
                 refusal answered by Return. Nothing may change in the file
                 (a click on a mark while a register row of the same window
                 is typed stores the mark by itself, as the register does, so
                 the refused field is in another window);
  refusal-list   the same with a click on another account in the account
                 list: nothing changes in the file and the account list still
                 shows Account 00 chosen;
  editor-date    a row opened in the transaction editor (a double click), an
                 unreadable date typed, the Notes tab shown, OK; the refusal
                 answered by Return and, the delay later, the correction typed
                 and Return: the date is stored, the notes unchanged;
  rate           Company Settings > Currencies, a currency's rate of 1.50,
                 "3x" typed, then, the delay after the last key, a click on
                 New Currency (or Set as Default); the refusal answered: the
                 rate is still 1.50, 3 is never stored and no currency added;
  close-print    a report printed to a PDF file (the General Ledger of all
                 dates with its items, some hundreds of pages, on a larger
                 company), its progress window asked to close by the window
                 system the delay after it appeared: a WM_DELETE_WINDOW
                 message as a window manager sends it, and under openbox
                 Alt+F4 and wmctrl -c (where installed). The window stays up
                 over the print, or the print is cancelled with it; never a
                 print going on with no window. Then Ctrl+P opens the print
                 dialog again;
  quit-print     the same print over a PDF already there, Ctrl+Q the delay
                 after its progress window appeared: the process ends within
                 20 s and the PDF is left as it was; or, the progress window
                 being modal, the quit is not taken and every window stays up
                 over the print (never windows gone and a print going on).
  recurring      a recurring item due in the small company, its reminder
                 interval (RecurRemindTime) 5 seconds; as the main
                 window's 10-minute look comes, a register payment is being
                 typed (a key every 0.2 s from 25 s before it to 30 s after):
                 the due items' sheet does not open meanwhile; Return asks
                 whether to save the row and Return answers it; the sheet
                 opens after, never over the question, and the payment is
                 stored. One trial per window manager, about 11 minutes each
                 (not in the default roads).
After each trial the company file is read (it runs in WAL mode, so a reader
never waits for the program) and compared with what was aimed at.

Not run by CI. Needs Xvfb, xdotool, openbox, ImageMagick and python3-xlib for
Debian's python3 (apt-get install -y xvfb xdotool openbox imagemagick
python3-xlib; wmctrl is used where installed) and a Release build:
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \\
        -DTALLYMOOR_TESTS=OFF -DTALLYMOOR_BENCH=ON
  cmake --build build/release --target tallymoor RegisterBench
Run from the source folder:
  bench/xtest/unasked_windows.py [--build build/release] [--work /tmp/xtest-unasked]
                                 [--wm none,openbox] [--delays 0,20,50,100]
                                 [--roads refusal-mark,...] [--trials 1] [--display 190]
The companies are made by the generator of register_pointer.py, beside this
script, whose Session this script drives; places are measured on the
program's default windows and taken relative to each window wherever the
window manager puts it.
"""

import argparse
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib.protocol import event as Xevent
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from register_pointer import (ACCOUNT_ROW, ALL_TIME, SETTLE, X_BALANCE, X_PAYMENT, YEAR_POPUP,  # noqa: E402
                              Company, Session, ensure_company, row_y)

X_RECONCILED = 806          # the reconciled mark's column, in the main window
TOP_ROW = 18                # a row near the register's top, clear of Company Settings moved aside
OTHER_ACCOUNT = (73, 273)   # "Account 01" in the account list
LIST_X = 150                # a blank of the account list's rows, for its colour
# Places in the transaction editor, relative to its window.
EDITOR_DATE = (479, 82)
EDITOR_NOTES_TAB = (116, 37)
EDITOR_OK = (761, 443)
# Places in Company Settings, relative to its window.
SETTINGS_CURRENCIES = (66, 86)
SETTINGS_DATES = (66, 53)
NEW_CURRENCY = (751, 257)
SET_AS_DEFAULT = (294, 257)
RATE_FIELD = (406, 327)
REPORTS_MENU = (174, 9)     # in the main window's menu bar
SHOW_ITEMS = (679, 46)      # "Show Individual Items", in the report window
REPORT_BLANK = (400, 300)   # the report's page, which takes no focus: gives its window the keys
SECOND_CURRENCY = (521, 196)  # the second row of the currency list
RECUR_PERIOD_S = 600        # the main window looks for recurring items due this often
ONLINE_TAG = (506, 358)     # its pop-up: "None" frees the rate of a currency priced as the default


class Unasked(Session):
    """A session with the places of the other windows found by their names."""

    def find(self, name, wait=5.0):
        end = time.time() + wait
        while time.time() < end:
            out = self.xdo("search", "--onlyvisible", "--name", name, check=False).split()
            if out:
                return out[0]
            time.sleep(0.05)
        return None

    def origin(self, window):
        at = self.root.translate_coords(self.x.create_resource_object("window", int(window)), 0, 0)
        return at.x, at.y

    def click_in(self, window, x, y):
        ox, oy = self.origin(window)
        self.xdo("mousemove", str(ox + x), str(oy + y), "click", "1")

    def click_now(self, x, y, origin=None):
        """A click at x, y of the main window (or of the window at `origin`)
        sent at once through XTest."""
        ox, oy = origin or (self.ox, self.oy)
        xtest.fake_input(self.x, X.MotionNotify, x=ox + x, y=oy + y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def pixel(self, x, y):
        return bytes(self.root.get_image(self.ox + x, self.oy + y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data)[:3]

    def wait_more_windows(self, before, wait=5.0):
        end = time.time() + wait
        while time.time() < end:
            if self.windows() > before:
                time.sleep(0.2)
                return True
            time.sleep(0.01)
        return False

    def wait_windows(self, count, wait=5.0):
        end = time.time() + wait
        while time.time() < end:
            if self.windows() <= count:
                return True
            time.sleep(0.05)
        return False


def snapshot(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=30)
    rows = db.execute("SELECT ID, Amount, Reconciled, DateCreated, AccountFrom, AccountTo, IFNULL(ExtraNotes, '') "
                      "FROM Transactions ORDER BY ID").fetchall()
    currencies = db.execute("SELECT IFNULL(SettingStringValue, '') FROM CompanySettings "
                            "WHERE SettingName = 'CURRENCIESSTRING'").fetchone()
    db.close()
    return rows, (currencies[0] if currencies else "")


def trial_refusal(s, company, settings, delay, target):
    """"x5" typed in the rate, then a click on the main window."""
    before = snapshot(company.path)
    chosen = s.pixel(LIST_X, ACCOUNT_ROW[1]), s.pixel(LIST_X, OTHER_ACCOUNT[1])
    s.click_in(settings, *RATE_FIELD)
    time.sleep(0.3)
    s.xdo("key", "ctrl+a")
    s.xdo("type", "--delay", "30", "x")
    windows = s.windows()
    s.key_now("5")
    if delay > 0:
        time.sleep(delay / 1000.0)
    s.click_now(*target)
    refused = s.wait_more_windows(windows)
    if refused:
        s.key_now("Return")
    time.sleep(1.0)
    s.wait_windows(windows)
    after = snapshot(company.path)
    still = (s.pixel(LIST_X, ACCOUNT_ROW[1]), s.pixel(LIST_X, OTHER_ACCOUNT[1])) == chosen
    changed = [a for a, b in zip(after[0], before[0]) if a != b] + after[0][len(before[0]):]
    right = refused and not changed and after[1] == before[1] and still
    return right, "%s; %d rows changed%s%s" % ("refused" if refused else "NO REFUSAL", len(changed),
                                               "" if still else "; the account list changed",
                                               "" if after[1] == before[1] else "; currencies changed")


def trial_editor_date(s, company, delay, day):
    rows = company.rows()
    aimed = rows[-2]
    notes_before = [r for r in snapshot(company.path)[0] if r[0] == aimed][0][6]
    s.xdo("mousemove", *s.at(X_BALANCE, row_y(2)), "click", "--repeat", "2", "--delay", "80", "1")
    editor = s.find("^Edit Transaction$")
    if not editor:
        return False, "the editor did not open"
    time.sleep(0.5)
    s.click_in(editor, *EDITOR_DATE)
    time.sleep(0.3)
    s.xdo("key", "ctrl+a")
    s.xdo("type", "--delay", "30", "zz9")
    s.click_in(editor, *EDITOR_NOTES_TAB)
    time.sleep(0.4)
    windows = s.windows()
    s.click_in(editor, *EDITOR_OK)
    refused = s.wait_more_windows(windows)
    s.key_now("Return")
    if delay > 0:
        time.sleep(delay / 1000.0)
    typed = "%d Jul 2025" % day
    s.xdo("type", "--delay", "20", typed)
    s.xdo("key", "Return")
    time.sleep(1.5)
    # An editor left open (the date refused again) is cancelled.
    left_open = s.find("^Edit Transaction$", wait=0.3)
    if left_open:
        s.xdo("key", "Escape")
        time.sleep(0.5)
        s.xdo("key", "Return")
        time.sleep(1.0)
    time.sleep(SETTLE)
    row = [r for r in snapshot(company.path)[0] if r[0] == aimed][0]
    right = refused and not left_open and row[3].startswith("2025-07-%02d" % day) and row[6] == notes_before
    return right, "%s; transaction %d dated %s, notes %s%s" % (
        "refused" if refused else "NO REFUSAL", aimed, row[3], "kept" if row[6] == notes_before else "CHANGED",
        "; the editor stayed open" if left_open else "")


def currency_rows(text):
    """The currencies stored, one <CURRENCYINFO> pair each."""
    return text.split("<CURRENCYINFO>")[1::2]


def open_currencies(s):
    s.xdo("key", "ctrl+y")
    settings = s.find("^Company Settings")
    if not settings:
        raise RuntimeError("Company Settings did not open")
    time.sleep(1.0)
    s.click_in(settings, *SETTINGS_CURRENCIES)
    time.sleep(1.0)
    return settings


def prepare_rate(s, company, settings):
    """A second currency, chosen, its rate 1.50."""
    s.click_in(settings, *NEW_CURRENCY)
    time.sleep(1.0)
    s.click_in(settings, *SECOND_CURRENCY)
    time.sleep(0.5)
    s.click_in(settings, *ONLINE_TAG)
    time.sleep(0.8)
    s.xdo("key", "Home")
    s.xdo("key", "Return")
    time.sleep(0.8)
    s.click_in(settings, *RATE_FIELD)
    time.sleep(0.3)
    s.xdo("key", "ctrl+a")
    s.xdo("type", "--delay", "30", "1.50")
    s.xdo("key", "Tab")
    time.sleep(1.0)
    return snapshot(company.path)[1]


def trial_rate(s, company, settings, delay, button):
    kept = snapshot(company.path)[1]
    s.click_in(settings, *RATE_FIELD)
    time.sleep(0.3)
    s.xdo("key", "ctrl+a")
    s.xdo("type", "--delay", "30", "3")
    windows = s.windows()
    s.key_now("x")
    if delay > 0:
        time.sleep(delay / 1000.0)
    s.click_now(*button, origin=s.origin(settings))
    refused = s.wait_more_windows(windows)
    if refused:
        s.key_now("Return")
    time.sleep(1.0)
    s.wait_windows(windows)
    now = snapshot(company.path)[1]
    three = "stdbl/\\3/" in now
    right = refused and not three and "stdbl/\\1/\\50" in now and len(currency_rows(now)) == len(currency_rows(kept))
    return right, "%s; %d currencies (were %d)%s" % ("refused" if refused else "NO REFUSAL", len(currency_rows(now)),
                                                     len(currency_rows(kept)), "; 3 STORED" if three else "")


def open_ledger(s):
    """The General Ledger of all dates with its items: a print of some
    hundreds of pages."""
    s.click(*REPORTS_MENU)
    time.sleep(1.0)
    s.xdo("key", "Down")
    s.xdo("key", "Down")
    s.xdo("key", "Return")
    report = s.find("^Tallymoor Report$")
    if not report:
        raise RuntimeError("the report did not open")
    time.sleep(2.0)
    s.click_in(report, *SHOW_ITEMS)
    time.sleep(3.0)
    return report


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def working(s, span=1.0):
    """Whether the program is busy (a print going on) over `span` seconds."""
    before = cpu_seconds(s.app.pid)
    time.sleep(span)
    return cpu_seconds(s.app.pid) - before > 0.3 * span


def ask_to_close(s, window, how):
    """A window system's close request, as a window manager makes it."""
    if how == "delete":
        # What a window manager sends: WM_DELETE_WINDOW in a WM_PROTOCOLS
        # message (xdotool's windowclose destroys the window instead).
        target = s.x.create_resource_object("window", int(window))
        protocols = s.x.intern_atom("WM_PROTOCOLS")
        delete = s.x.intern_atom("WM_DELETE_WINDOW")
        event = Xevent.ClientMessage(window=target, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        target.send_event(event)
        s.x.sync()
    elif how == "alt+F4":
        s.xdo("windowactivate", "--sync", window, check=False)
        s.xdo("key", "alt+F4")
    elif how == "wmctrl":
        subprocess.run(["wmctrl", "-i", "-c", window], env=s.env, capture_output=True)


def start_print(s, report, replace):
    s.click_in(report, *REPORT_BLANK)
    time.sleep(0.3)
    s.xdo("key", "ctrl+p")
    if not s.find("^Print$"):
        return None
    time.sleep(0.8)
    s.xdo("key", "Return")
    if replace:
        # Qt's question whether to replace the file: Yes.
        time.sleep(1.0)
        s.xdo("key", "alt+y")
    return s.find("^Printing", 10)


def trial_close_print(s, report, delay, how):
    pdf = os.path.join(s.home, "print.pdf")
    if os.path.exists(pdf):
        os.remove(pdf)
    printing = start_print(s, report, False)
    if not printing:
        return False, "no print started"
    if delay > 0:
        time.sleep(delay / 1000.0)
    ask_to_close(s, printing, how)
    time.sleep(1.0)
    shown = bool(s.find("^Printing", 0.2))
    busy = working(s)
    # Cancel where it is offered: the window goes and the work stops. Ignored:
    # the window stays up over the work going on.
    right = shown or not busy
    said = "%s, %s" % ("the window stayed" if shown else "the window went",
                       "the print going on" if busy else "no print going on")
    if shown:
        s.xdo("key", "Escape")
        for _ in range(120):
            if not s.find("^Printing", 0.2):
                break
            time.sleep(0.5)
    # The program answers afterwards: Ctrl+P opens the print dialog again.
    s.click_in(report, *REPORT_BLANK)
    time.sleep(0.3)
    s.xdo("key", "ctrl+p")
    again = s.find("^Print$")
    if again:
        s.xdo("key", "Escape")
        time.sleep(0.5)
    return right and bool(again), said + ("" if again else "; Ctrl+P then opened NOTHING")


def trial_quit_print(binary, source, work, wm, display, delay):
    path = os.path.join(work, "print-%s.rudo" % wm)
    copy_company(source, path)
    s = Unasked(binary, path, display, wm, work)
    try:
        report = open_ledger(s)
        pdf = os.path.join(s.home, "print.pdf")
        with open(pdf, "wb") as f:
            f.write(b"the PDF printed before")
        printing = start_print(s, report, True)
        if not printing:
            return False, "no print started"
        if delay > 0:
            time.sleep(delay / 1000.0)
        s.xdo("key", "ctrl+q")
        for _ in range(200):
            if s.app.poll() is not None:
                break
            time.sleep(0.1)
        ended = s.app.poll() is not None
        with open(pdf, "rb") as f:
            kept = f.read() == b"the PDF printed before"
        if ended:
            return kept, "the process ended; the PDF %s" % ("as it was" if kept else "REPLACED")
        # The progress window is modal: Qt gives the keys' shortcuts of the
        # windows it holds (the menu bar's Quit) nothing. Not taken is no
        # quit at all, as long as every window is still up over the print.
        shown = bool(s.find("^Printing", 0.2)) and bool(s.find("^Tallymoor$", 0.2))
        return shown, ("Ctrl+Q not taken under the modal progress window, the print going on in view" if shown else
                       "the process STILL RUNS after 20 s with its windows gone")
    finally:
        s.close()


def copy_company(source, path):
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    # SQLite's own copy: the file and its log are one thing.
    src, dst = sqlite3.connect(source), sqlite3.connect(path)
    src.backup(dst)
    src.close()
    dst.close()


def show_register(s):
    s.click(*YEAR_POPUP)
    time.sleep(1.0)
    s.click(*ALL_TIME)
    time.sleep(SETTLE)
    s.click(*ACCOUNT_ROW)
    time.sleep(SETTLE)


def run_small(binary, source, work, wm, delays, display, roads, trials):
    if not {"rate", "refusal-mark", "refusal-list", "editor-date"} & set(roads):
        return []
    path = os.path.join(work, "small-%s.rudo" % wm)
    copy_company(source, path)
    company = Company(path)
    s = Unasked(binary, path, display, wm, work)
    results = []

    def note(road, delay, right, said):
        results.append((wm, road, delay, right))
        print("%-8s %-13s %4d ms  %-5s %s" % (wm, road, delay, "right" if right else "WRONG", said), flush=True)

    try:
        show_register(s)
        s.screenshot(os.path.join(work, "start-%s.png" % wm))
        if {"rate", "refusal-mark", "refusal-list"} & set(roads):
            settings = open_currencies(s)
            # Off the main window's account list and top rows.
            s.xdo("windowmove", settings, "582", "394")
            time.sleep(1.0)
            prepare_rate(s, company, settings)
            s.screenshot(os.path.join(work, "currencies-%s.png" % wm))
            for delay in delays:
                for _ in range(trials):
                    if "rate" in roads:
                        note("rate-new", delay, *trial_rate(s, company, settings, delay, NEW_CURRENCY))
                        note("rate-default", delay, *trial_rate(s, company, settings, delay, SET_AS_DEFAULT))
                    if "refusal-mark" in roads:
                        note("refusal-mark", delay,
                             *trial_refusal(s, company, settings, delay, (X_RECONCILED, row_y(TOP_ROW))))
                    if "refusal-list" in roads:
                        note("refusal-list", delay, *trial_refusal(s, company, settings, delay, OTHER_ACCOUNT))
            s.click_in(settings, *SETTINGS_CURRENCIES)
            time.sleep(0.3)
            s.xdo("key", "ctrl+w")
            time.sleep(1.0)
        day = 1
        for delay in delays:
            for _ in range(trials):
                if "editor-date" in roads:
                    note("editor-date", delay, *trial_editor_date(s, company, delay, day))
                    day = day % 28 + 1
    finally:
        s.close()
    return results


def trial_recurring(binary, source, work, wm, display):
    """A recurring item comes due (the main window looks every 10 minutes)
    while a register payment is being typed: the sheet waits; Return asks
    whether to save the row, Return answers it, and the sheet opens after."""
    path = os.path.join(work, "recurring-%s.rudo" % wm)
    copy_company(source, path)
    db = sqlite3.connect(path)
    # Every day (interval 2), last on three days ago: three occurrences due.
    db.execute("INSERT INTO RecurringTransactions (AccountFrom, AccountTo, LastRecur, RecurInterval, RecurValue, "
               "Amount, Memo) VALUES (1, 6, ?, 2, 1, 25, 'Lease')",
               ((datetime.date.today() - datetime.timedelta(days=3)).strftime("%Y-%m-%d 00:00:00"),))
    # Reminded again after 5 seconds (the setting's own default is a day,
    # counted from the look made as the company opens).
    db.execute("DELETE FROM CompanySettings WHERE SettingName = 'RecurRemindTime'")
    db.execute("INSERT INTO CompanySettings (SettingName, SettingNumberValue) VALUES ('RecurRemindTime', 5)")
    db.commit()
    db.close()
    company = Company(path)
    s = Unasked(binary, path, display, wm, work)
    try:
        # The main window's timer started as it was made, before it showed.
        started = time.time() - 2.0
        show_register(s)
        aimed = company.rows()[-3]
        windows = s.windows()
        time.sleep(max(0.0, started + RECUR_PERIOD_S - 25 - time.time()))
        s.click(X_PAYMENT, row_y(3))
        time.sleep(0.5)
        s.xdo("key", "ctrl+a")
        early = False
        while time.time() < started + RECUR_PERIOD_S + 30:
            s.key_now("5")
            time.sleep(0.2)
            s.key_now("BackSpace")
            time.sleep(0.2)
            early = early or bool(s.find("^Recurred Items$", 0.01))
        s.key_now("5")
        time.sleep(0.3)
        early = early or bool(s.find("^Recurred Items$", 0.01))
        s.key_now("Return")
        asked = s.wait_more_windows(windows, 3.0)
        over_question = bool(s.find("^Recurred Items$", 0.01))
        if asked:
            s.key_now("Return")
        sheet = bool(s.find("^Recurred Items$", 10.0))
        time.sleep(1.0)
        amount = company.amount(aimed)
        s.screenshot(os.path.join(work, "recurring-%s.png" % wm))
        right = not early and asked and not over_question and sheet and amount == 5
        return right, "%s; %s; %s; row %d amount %s" % (
            "the sheet OPENED WHILE TYPING" if early else "the sheet waited while typing",
            ("the save question asked" + (", the sheet OVER IT" if over_question else "")) if asked else "NO QUESTION",
            "the sheet opened after" if sheet else "the sheet NEVER OPENED", aimed, amount)
    finally:
        s.close()


def run_long(binary, source, small, work, wm, delays, display, roads, trials):
    results = []

    def note(road, delay, right, said):
        results.append((wm, road, delay, right))
        print("%-8s %-13s %4d ms  %-5s %s" % (wm, road, delay, "right" if right else "WRONG", said), flush=True)

    if "close-print" in roads:
        path = os.path.join(work, "long-%s.rudo" % wm)
        copy_company(source, path)
        s = Unasked(binary, path, display, wm, work)
        try:
            report = open_ledger(s)
            hows = ["delete"] + (["alt+F4"] + (["wmctrl"] if shutil.which("wmctrl") else []) if wm != "none" else [])
            for delay in delays:
                for _ in range(trials):
                    for how in hows:
                        note("close-print/" + how, delay, *trial_close_print(s, report, delay, how))
        finally:
            s.close()
    if "recurring" in roads:
        note("recurring", 0, *trial_recurring(binary, small, work, wm, display))
    if "quit-print" in roads:
        for delay in delays:
            for _ in range(trials):
                note("quit-print", delay, *trial_quit_print(binary, source, work, wm, display, delay))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tallymoor-xtest-unasked"))
    parser.add_argument("--wm", default="none,openbox")
    parser.add_argument("--delays", default="0,20,50,100")
    parser.add_argument("--roads", default="refusal-mark,refusal-list,editor-date,rate,close-print,quit-print")
    parser.add_argument("--trials", type=int, default=1, help="trials of each road at each delay")
    parser.add_argument("--transactions", type=int, default=3000, help="the small company's transactions")
    parser.add_argument("--display", type=int, default=190, help="the first X display number to use")
    parser.add_argument("--large", type=int, default=100000, help="the printing company's transactions")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            sys.exit("missing %s: apt-get install -y xvfb xdotool openbox imagemagick" % tool)
    os.makedirs(args.work, exist_ok=True)
    binary = os.path.join(args.build, "src", "tallymoor")
    roads = [r for r in args.roads.split(",") if r]
    delays = [int(d) for d in args.delays.split(",")]
    small = ensure_company(args.build, args.work, args.transactions)
    large = ensure_company(args.build, args.work, args.large) if {"close-print", "quit-print"} & set(roads) else None
    # The recurring road waits for the main window's 10-minute look.
    results = []
    for number, wm in enumerate(args.wm.split(",")):
        display = ":%d" % (args.display + number)
        results += run_small(binary, small, args.work, wm, delays, display, roads, args.trials)
        if large or "recurring" in roads:
            results += run_long(binary, large, small, args.work, wm, delays, display, roads, args.trials)
    print()
    print("%-14s %-8s %-16s %6s %6s" % ("road", "wm", "delays (ms)", "trials", "wrong"))
    for road in sorted({r[1] for r in results}):
        for wm in args.wm.split(","):
            mine = [r for r in results if r[0] == wm and r[1] == road]
            if mine:
                print("%-14s %-8s %-16s %6d %6d" % (road, wm, ",".join(str(d) for d in sorted({r[2] for r in mine})),
                                                    len(mine), sum(1 for r in mine if not r[3])))
    sys.exit(0 if all(r[3] for r in results) else 1)


if __name__ == "__main__":
    main()
