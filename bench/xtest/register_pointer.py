#!/usr/bin/python3
"""Register pointer input under a real X server, checked against the company file.

Starts the Release program on Xvfb, with a window manager (openbox) and
without, on a company whose busiest Bank account has a register of about
26,000 rows (All Time, scrolled to its end, its top row cut), and drives it
with XTest input (xdotool) at 0, 20, 50, 100, 200 and 300 ms after each
answer:
  delete-above  a row near the bottom deleted (Ctrl+Delete answered Delete by
                Return), then a click on a row above it, Ctrl+Delete, Delete;
  delete-below  the same with a click on a row below the one deleted;
  duplicate     a row duplicated (Ctrl+D answered Duplicate), then a click on
                another row, Ctrl+Delete, Delete;
  new-row       a payment typed on the blank entry row and saved (Return
                answered Save), then a click on its Payment cell where it is
                drawn, 999.99 typed there and saved;
  account       a click on the account shown in the account list, then a
                click on a row of the register, Ctrl+Delete, Delete.
After each trial the company file is read (it runs in WAL mode, so a reader
never waits for the program) and what changed is compared with what was
aimed at: the transaction drawn at the click's pixel when the click was made.
A trial that acted on any other row counts as wrong.

What the screen showed at the click is known exactly: the answer and the
click are sent through XTest by this script's own connection (python3-xlib),
which holds the server while it reads the register's pixels and sends the
click, so no paint of the program's can come between the picture read and
the click the server stamps. The row seen at the click's place is matched,
by its pixels left of the Balance column, against the rows of the register
as it was before the command: that tells which transaction was drawn there,
whichever way the change moved the rows. Whether the click was made on the
old picture or the new one (the one it is nearer to) is printed.

Not run by CI. Needs Xvfb, xdotool, openbox, ImageMagick and python3-xlib for
Debian's python3 (apt-get install -y xvfb xdotool openbox imagemagick
python3-xlib) and a Release build:
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \\
        -DTALLYMOOR_TESTS=OFF -DTALLYMOOR_BENCH=ON
  cmake --build build/release --target tallymoor RegisterBench
Run from the source folder:
  bench/xtest/register_pointer.py [--build build/release] [--work /tmp/xtest]
                                  [--transactions 220000] [--wm none,openbox]
                                  [--delays 0,20,50,100,200,300] [--kinds new-row,...]
The company is made once by the benchmarks' generator (RegisterBench makes
it on first use) and copied afresh for each window-manager run; screenshots
of each run's start are left in the work folder.

The places clicked are measured on the program's default main window
(1060 x 600, at 200,100): rows of 25 pixels, the blank entry row the last
one in view. They are taken relative to the window wherever the window
manager puts it.
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

ROW_H = 25
BLANK_Y = 563          # middle of the blank entry row, in the window
X_BALANCE = 995        # Balance column: a click there opens no editor
X_PAYMENT = 757
X_ACCOUNT = 642
ACCOUNT_ROW = (73, 202)    # "Account 00", the busiest Bank account, in the account list
YEAR_POPUP = (357, 40)
ALL_TIME = (408, 239)      # "All Time" in the year pop-up's menu, as it opens
SETTLE = 2.5           # seconds for a reload of the register to settle
REGISTER = (290, 80, 760, 495)   # the register's rows in the window: x, y, width, height


def row_y(k):
    """Middle of the k-th row from the bottom (0: the blank entry row)."""
    return BLANK_Y - ROW_H * k


class Session:
    def __init__(self, binary, company, display, wm, work):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.home = tempfile.mkdtemp(prefix="home-", dir=work)
        prefs = os.path.join(self.home, ".config", "Corvane Software", "Tallymoor")
        os.makedirs(prefs)
        run = os.path.join(self.home, "run")
        os.makedirs(run, mode=0o700)
        with open(os.path.join(prefs, "Tallymoor Prefs"), "w") as f:
            f.write("<ModPrefs.LastLoadedFilePath>%s<ModPrefs.LastLoadedFilePath>\n" % os.path.realpath(company))
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=run)
        self.procs = []
        self.procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1440x900x24"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1.0)
        if wm == "openbox":
            self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
            time.sleep(1.0)
        self.app = subprocess.Popen([binary], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(self.app)
        self.window = None
        for _ in range(600):
            out = self.xdo("search", "--onlyvisible", "--name", "^Tallymoor$", check=False)
            if out.strip():
                self.window = out.split()[0]
                break
            time.sleep(0.1)
        if not self.window:
            raise RuntimeError("the main window never came up")
        time.sleep(2.0)
        self.x = xdisplay.Display(display)
        self.root = self.x.screen().root
        # Where the window's inside is on the screen, whatever frame a window
        # manager put around it.
        origin = self.root.translate_coords(self.x.create_resource_object("window", int(self.window)), 0, 0)
        self.ox, self.oy = origin.x, origin.y

    def picture(self):
        """The register's pixels as the screen shows them now."""
        x, y, w, h = REGISTER
        return self.root.get_image(self.ox + x, self.oy + y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def key_now(self, name):
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def click_seen(self, x, y):
        """A click at x, y of the window and the register's pixels the
        screen showed when the server took it: the server is held from
        before the pixels are read until the click is in."""
        self.x.grab_server()
        xtest.fake_input(self.x, X.MotionNotify, x=self.ox + x, y=self.oy + y)
        seen = self.picture()
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.ungrab_server()
        self.x.sync()
        return seen

    def xdo(self, *args, check=True):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and done.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(args), done.stderr))
        return done.stdout

    def at(self, x, y):
        return [str(self.ox + x), str(self.oy + y)]

    def click(self, x, y):
        self.xdo("mousemove", *self.at(x, y), "click", "1")

    def windows(self):
        return len(self.xdo("search", "--onlyvisible", "--class", ".", check=False).split())

    def wait_question(self, before):
        for _ in range(300):
            if self.windows() > before:
                time.sleep(0.2)
                return
            time.sleep(0.01)
        raise RuntimeError("no question came up")

    def answer_then_click(self, before, x, y, delay_ms):
        """Answers the question over the window with Return and clicks at
        x, y `delay_ms` later: the pixels the click was made on."""
        self.wait_question(before)
        self.key_now("Return")
        if delay_ms > 0:
            time.sleep(delay_ms / 1000.0)
        return self.click_seen(x, y)

    def answer(self, before):
        self.wait_question(before)
        self.key_now("Return")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True)

    def close(self):
        self.x.close() if hasattr(self, "x") else None
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.home, ignore_errors=True)


class Company:
    def __init__(self, path):
        self.path = path
        db = self.db()
        self.bank = db.execute("SELECT ID FROM Dorivori WHERE Name = ?", ("Account 00",)).fetchone()[0]
        db.close()

    def db(self):
        return sqlite3.connect("file:%s?mode=ro" % self.path, uri=True, timeout=30)

    def rows(self):
        """The register's rows in its order (oldest first): a split's parts
        show in their head's row."""
        db = self.db()
        rows = [r[0] for r in db.execute(
            "SELECT ID FROM Transactions WHERE (AccountTo = ? OR (AccountFrom = ? AND AccountTo IS NOT ?)) "
            "AND IFNULL(TransactionAttachedTo, 0) <= 0 ORDER BY DateCreated, ID", (self.bank, self.bank, self.bank))]
        db.close()
        return rows

    def amount(self, transaction):
        db = self.db()
        row = db.execute("SELECT Amount FROM Transactions WHERE ID = ?", (transaction,)).fetchone()
        db.close()
        return row[0] if row else None


def delete_chosen(s):
    before = s.windows()
    s.xdo("key", "ctrl+Delete")
    s.answer(before)
    time.sleep(SETTLE)


def nearer(seen, old, new):
    """Whether the pixels seen are the old picture's rather than the new one's."""
    def differing(a, b):
        return sum(1 for i in range(0, min(len(a), len(b)), 4 * 7) if abs(a[i] - b[i]) > 40 or
                   abs(a[i + 1] - b[i + 1]) > 40)
    return differing(seen, old) <= differing(seen, new)


TEXT_W = 640           # the register's columns left of Balance, in the pixels read


def band(pic, k):
    """The pixels of the k-th row from the bottom (0: the blank entry row)
    left of the Balance column, which a change above it moves."""
    x, y, w, h = REGISTER
    top = row_y(k) - y - ROW_H // 2 + 3
    return [pic[((top + r) * w) * 4:((top + r) * w + TEXT_W) * 4] for r in range(ROW_H - 6)]


def drawn_as(seen, old, k):
    """Which row of the old picture (by its place from the bottom) the row
    seen at place k shows: the one drawn alike, the nearest to k where rows
    look alike. A chosen row's shading is below the threshold."""
    target = band(seen, k)

    def differing(a, b):
        return sum(1 for ra, rb in zip(a, b) for i in range(0, len(ra), 4 * 2)
                   if abs(ra[i] - rb[i]) > 40 or abs(ra[i + 1] - rb[i + 1]) > 40)
    return min((differing(target, band(old, j)), abs(j - k), j) for j in range(1, 16))[2]


def trial_delete(s, company, delay, gone_k, click_k):
    rows = company.rows()
    s.click(X_BALANCE, row_y(gone_k))
    time.sleep(0.5)
    old = s.picture()
    before = s.windows()
    s.xdo("key", "ctrl+Delete")
    seen = s.answer_then_click(before, X_BALANCE, row_y(click_k), delay)
    time.sleep(SETTLE)
    new = s.picture()
    on_old = nearer(seen, old, new)
    # The row drawn at the click's place, found among the old picture's
    # rows: the one aimed at, wherever the change has put it since.
    aimed = rows[-drawn_as(seen, old, click_k)]
    delete_chosen(s)
    gone = set(rows) - set(company.rows())
    expected = {rows[-gone_k], aimed}
    return gone == expected, "clicked on the %s picture; gone %s, aimed at %s" % (
        "old" if on_old else "new", sorted(gone), sorted(expected))


def trial_duplicate(s, company, delay):
    rows = company.rows()
    s.click(X_BALANCE, row_y(2))
    time.sleep(0.5)
    old = s.picture()
    before = s.windows()
    s.xdo("key", "ctrl+d")
    seen = s.answer_then_click(before, X_BALANCE, row_y(4), delay)
    time.sleep(SETTLE)
    new = s.picture()
    between = company.rows()
    on_old = nearer(seen, old, new)
    # The copy lands below the pointer; whether the view then keeps its top
    # or its blank entry row, the row drawn at the click is one of the old.
    aimed = rows[-drawn_as(seen, old, 4)]
    delete_chosen(s)
    after = company.rows()
    gone = set(between) - set(after)
    added = set(between) - set(rows)
    return gone == {aimed} and len(added) == 1, "clicked on the %s picture; gone %s, aimed at %s, added %d" % (
        "old" if on_old else "new", sorted(gone), aimed, len(added))


def trial_new_row(s, company, delay):
    rows = company.rows()
    s.click(X_ACCOUNT, row_y(0))
    time.sleep(0.5)
    s.xdo("type", "--delay", "30", "Account 40")
    time.sleep(0.5)
    s.click(X_PAYMENT, row_y(0))
    time.sleep(0.5)
    s.xdo("type", "--delay", "30", "7.50")
    time.sleep(0.3)
    old = s.picture()
    before = s.windows()
    s.xdo("key", "Return")
    seen = s.answer_then_click(before, X_PAYMENT, row_y(0), delay)
    time.sleep(SETTLE)
    new = s.picture()
    added = [r for r in company.rows() if r not in set(rows)]
    on_old = nearer(seen, old, new)
    s.xdo("key", "ctrl+a")
    s.xdo("type", "--delay", "30", "999.99")
    s.xdo("key", "Return")
    # The save question for the row clicked, or the refusal of a blank row
    # with no account: Return answers either.
    for _ in range(2):
        time.sleep(0.8)
        if s.windows() > before:
            s.xdo("key", "Return")
    time.sleep(SETTLE)
    for _ in range(3):
        s.xdo("key", "Escape")
        time.sleep(0.3)
    time.sleep(SETTLE)
    amounts = [company.amount(r) for r in added]
    # On the old picture the saved row was drawn at the click, on the new
    # one the blank entry row, which refuses a payment with no account.
    right = len(added) == 1 and amounts == ([999.99] if on_old else [7.5])
    return right, "clicked on the %s picture; added %s with %s" % ("old" if on_old else "new", added, amounts)


def trial_account(s, company, delay):
    rows = company.rows()
    old = s.picture()
    s.click(*ACCOUNT_ROW)
    if delay > 0:
        time.sleep(delay / 1000.0)
    seen = s.click_seen(X_BALANCE, row_y(3))
    time.sleep(SETTLE + 1.0)
    new = s.picture()
    on_old = nearer(seen, old, new)
    delete_chosen(s)
    gone = set(rows) - set(company.rows())
    # The account opens at its end: the old picture and the new show the
    # same rows.
    return gone == {rows[-3]}, "clicked on the %s picture; gone %s, aimed at %s" % (
        "old" if on_old else "new", sorted(gone), rows[-3])


def ensure_company(build, work, transactions):
    path = os.path.join(work, "company-%d.rudo" % transactions)
    if os.path.exists(path):
        return path
    env = dict(os.environ, TALLYMOOR_BENCH_TRANSACTIONS=str(transactions), TALLYMOOR_BENCH_FILE=path,
               QT_QPA_PLATFORM="offscreen")
    # The benchmark makes the file before it measures anything; it is
    # stopped once the file is made (its log keeps what was committed).
    bench = subprocess.Popen([os.path.join(build, "bench", "RegisterBench"),
                              "--benchmark_filter=BM_RegisterFirstScreen/0"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in bench.stderr:
        if line.startswith("generated"):
            break
    bench.terminate()
    bench.wait()
    if not os.path.exists(path):
        sys.exit("the company file was not made")
    return path


def run(binary, source, work, wm, delays, display, only):
    company_path = os.path.join(work, "run-%s.rudo" % wm)
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(company_path + suffix):
            os.remove(company_path + suffix)
    # SQLite's own copy: the file and its log are one thing.
    src, dst = sqlite3.connect(source), sqlite3.connect(company_path)
    src.backup(dst)
    src.close()
    dst.close()
    company = Company(company_path)
    s = Session(binary, company_path, display, wm, work)
    results = []
    try:
        s.click(*YEAR_POPUP)
        time.sleep(1.0)
        s.click(*ALL_TIME)
        time.sleep(SETTLE)
        s.click(*ACCOUNT_ROW)
        time.sleep(SETTLE + 2.0)
        s.screenshot(os.path.join(work, "start-%s.png" % wm))
        print("%s: %d rows in the register" % (wm, len(company.rows())), flush=True)
        kinds = [
            ("delete-above", lambda d: trial_delete(s, company, d, 1, 4)),
            ("delete-below", lambda d: trial_delete(s, company, d, 3, 1)),
            ("duplicate", lambda d: trial_duplicate(s, company, d)),
            ("new-row", lambda d: trial_new_row(s, company, d)),
            ("account", lambda d: trial_account(s, company, d)),
        ]
        for name, trial in kinds:
            if only and name not in only:
                continue
            for delay in delays:
                right, said = trial(delay)
                results.append((wm, name, delay, right))
                print("%-8s %-13s %4d ms  %-5s %s" % (wm, name, delay, "right" if right else "WRONG", said),
                      flush=True)
    finally:
        s.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tallymoor-xtest"))
    parser.add_argument("--transactions", type=int, default=220000)
    parser.add_argument("--wm", default="none,openbox")
    parser.add_argument("--delays", default="0,20,50,100,200,300")
    parser.add_argument("--kinds", default="", help="trials to run, by name (all when empty)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            sys.exit("missing %s: apt-get install -y xvfb xdotool openbox imagemagick" % tool)
    os.makedirs(args.work, exist_ok=True)
    binary = os.path.join(args.build, "src", "tallymoor")
    source = ensure_company(args.build, args.work, args.transactions)
    delays = [int(d) for d in args.delays.split(",")]
    results = []
    for number, wm in enumerate(args.wm.split(",")):
        results += run(binary, source, args.work, wm, delays, ":%d" % (170 + number),
                       [k for k in args.kinds.split(",") if k])
    for wm in args.wm.split(","):
        mine = [r for r in results if r[0] == wm]
        print("%s: %d trials, %d acted on a row other than the one drawn at the click's time"
              % (wm, len(mine), sum(1 for r in mine if not r[3])))
    sys.exit(0 if all(r[3] for r in results) else 1)


if __name__ == "__main__":
    main()
