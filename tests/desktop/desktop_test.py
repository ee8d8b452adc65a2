#!/usr/bin/env python3
"""The application as a new user meets it, on a plain X desktop.

Starts Xvfb and a small window manager, then the real quonta with a fresh home folder and no
platform theme, and drives it with real pointer and keyboard events (xdotool) only:

  onboarding -> create a library through the folder dialog -> the main window shows it;
  the library menu -> create a second library -> this window switches to it;
  the menu again -> open the first library in a new window;
  maximise the first window, close every window -> every process exits cleanly (status 0, no
  signal) within a few seconds; the next start brings the window back maximised -> import a folder of pictures through the empty grid's Import -> clicks and keys
  over the Help Center leave the grid alone -> Ctrl+Comma and Preferences open the settings
  window, its Grid entry that page, a snapshot on its Backup page is restored through the
  confirmation, a master password set on its Security page is turned off through the unlock
  prompt and the confirmation, Escape closes it -> Apps & devices switches mobile access on, a
  phone of the test's own pairs from the copied connection code and browses, Revoke access
  through its confirmation ends that -> the Beta features page turns automations
  on, a rule an older version kept in its preferences shows as a card in Automations, its menu's
  Run Now runs it, Scheduled activity opens, New Rule makes a rule through both pickers, shows
  it as a flow and full screen, and Save shows its card; the rule also trashes, so Save and its
  card's Run Now ask for the approval, refused both times -> a click on the rule's card opens its inspector ->
  Extensions installs a signed package through the file dialog and its review; its capability's tile opens
  the details, a click on its card the inspector; its menu disables and removes it -> resting on a card's magnifier dims the window and
  opens the picture's box, moving away closes it -> Delete, the toast's Undo -> a folder import with two
  duplicates, each question answered differently -> a double click on a card opens the detail
  view, Right steps, Escape brings the grid back; a sidebar folder's "Export to Disk" copies it
  into a folder chosen in the folder dialog; a sidebar folder protected with a password
  through its menu shows locked, and its locked screen's Unlock with that password opens it; a
  second folder's protection knows the password is set and asks only for the level;
  the title bar's "+" -> the manifest review chooses a manifest through the file dialog (Ctrl+L
  and typed paths; only manifests listed), shows
  its folder tree, and Start brings its pictures and a 3D model into a new folder, in the library
  and the grid; a double click on the model opens it: drawn, or a failure view that says why
  (run by root: no browser engine without its sandbox), and the program goes on;
  a folder with a clip and a sound through "+": resting on the clip's card plays it there, on its
  magnifier in the magnified box, on the sound's note opens the sound box with its waveform;
  a second window on the same library, a process with application data of its own: a rename
  and a trash in the first window reach the second's card and Trash count with no click there;
  the current library's folder deleted, a new start -> the recovery screen -> its folder dialog.

Each step takes a screenshot (kept in the artefact folder as NN-step.png) and checks with a
pixel test that the expected screen is there: colour classes in known regions (the accent-filled
button of a form, the violet logo tile, the dimmed window behind a dialog), and changed regions
between two pictures, never exact pixels or text; what reached the library is read from its
database, opened read-only. Rows the user picks by name (a folder, a menu row, a dialog's field)
are found through the program's scene probe: started with QUONTA_TEST_SCENE_PROBE, it writes
where its named items are. Every wait is bounded.

Exit status: 0 when every step passed, 1 when one failed, 77 (skipped) when Xvfb is missing.
Standard library only.
"""

import argparse
import ctypes
import glob
import json
import os
import pathlib
import re
import select
import shutil
import random
import resource
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixels  # noqa: E402

SKIP = 77

# Per language: the environment that selects it, the library name onboarding suggests (it ends
# up in the window title, which shows the language reached the program), the second library's
# name (typed by the user, so the same in both).
LANGUAGES = {
    "en": {"locale": "en_US.UTF-8", "language": "en", "first": "My Quonta Library"},
    "fr": {"locale": "fr_FR.UTF-8", "language": "fr", "first": "Ma bibliothèque Quonta"},
}
SECOND_NAME = "Holiday Photos"
# The pictures the first library holds, which the settings window's "Merge Library" brings into
# the library the asset steps fill.
MERGED_PICTURES = 3
# More pictures than the grid loads in its first page (twice the tiles on screen, 64 at least).
MANY_PICTURES = 90
# The tag the selection's details pane puts on four assets.
TAG_NAME = "sunset"
# Files the steps hand the program (a signed plug-in package and the key it is signed with).
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
# The rule the Automations step makes in the rule editor.
NEW_RULE_NAME = "Hourly stars"
# What the Automations step types in the action picker to find the trash action.
TRASH_ACTION_SEARCH = {"en": "trash", "fr": "corbeille"}
# The rule the preferences of an older version hand to the library (the Automations step).
AUTOMATION_RULE_ID = "desktop-legacy-rule"
AUTOMATION_RULE_NAME = "Hide notes on view"
# The sidebar's Trash row, in either language.
TRASH_LABELS = ("Trash", "Corbeille")
TITLE_SUFFIX = " \u2014 Quonta"

SCREEN = (1440, 900)
STEP_TIMEOUT = 25.0         # the longest a screen may take to appear after the action
EXIT_TIMEOUT = 30.0         # "within a few seconds", with room for a machine loaded by parallel builds
WINDOW_TIMEOUT = 45.0       # a new window process: start, engine, library, first frame
BUDGET = 560.0              # the whole run, well inside CTest's timeout, so cleanup always runs
_deadline = [float("inf")]


def read_clipboard(display):
    """The text on the X clipboard of `display`, or None."""
    script = ("import tkinter\nr = tkinter.Tk()\nr.withdraw()\n"
              "try:\n    print(r.clipboard_get(), end='')\nexcept tkinter.TclError:\n    pass\n")
    try:
        out = subprocess.run([sys.executable, "-c", script], env=dict(os.environ, DISPLAY=display),
                             capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None
    return out.stdout or None


def phone_request(url, method="GET", body=None, token=None):
    """A phone's request to the phones' server: (status, decoded body); status 0 when none answered."""
    import urllib.error
    import urllib.request
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, method=method)
    if data is not None:
        request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(request, timeout=10) as reply:
            return reply.status, json.loads(reply.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, None
    except OSError:
        return 0, None


class StepFailed(Exception):
    pass


class Missing(Exception):
    pass


class Window:
    def __init__(self, wid, pid, name, x, y, w, h):
        self.id, self.pid, self.name = wid, pid, name
        self.x, self.y, self.w, self.h = x, y, w, h

    @property
    def rect(self):
        return (self.x, self.y, self.w, self.h)

    def __repr__(self):
        return "window %s pid %s %r at %d,%d %dx%d" % (self.id, self.pid, self.name, self.x, self.y, self.w, self.h)


class Desktop:
    """Xvfb, the window manager, and the X tools that look at and drive the screen."""

    def __init__(self, workdir, log):
        self.workdir = workdir
        self.log = log
        self.display = None
        self.xvfb = None
        self.wm = None

    def env(self):
        # The window manager and the X tools keep whatever they write in this run's folder, so
        # runs beside each other share nothing but the machine.
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env["DISPLAY"] = self.display
        env["HOME"] = os.path.join(self.workdir, "desktop-home")
        return env

    def start(self):
        if not shutil.which("Xvfb"):
            raise Missing("Xvfb")
        for tool in ("xdotool", "xwd", "xprop", "openbox"):
            if not shutil.which(tool):
                raise StepFailed("%s is missing: run scripts/install-deps" % tool)
        os.makedirs(os.path.join(self.workdir, "desktop-home"), exist_ok=True)
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.workdir, "xvfb.log"), "w"),
            start_new_session=True)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_fd], [], [], max(0, left))
            if not ready:
                os.close(read_fd)
                raise StepFailed("Xvfb did not report a display within 15 s")
            chunk = os.read(read_fd, 64)
            if not chunk:
                os.close(read_fd)
                raise StepFailed("Xvfb exited before reporting a display (see xvfb.log)")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        self.log("Xvfb on display %s" % self.display)

        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.workdir, "openbox.log"), "w"),
                                   start_new_session=True)
        wait_until("the window manager to start", 15,
                   lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False))

    def stop(self):
        for proc in (self.wm, self.xvfb):
            stop_process(proc)

    def completed(self, args, timeout=10):
        """The finished command, its output as text."""
        try:
            return subprocess.run(args, env=self.env(), capture_output=True, encoding="utf-8", errors="replace",
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed("%s did not finish within %d s" % (" ".join(args), timeout))

    def run(self, args, timeout=10, check=True):
        out = self.completed(args, timeout)
        if check and out.returncode != 0:
            raise StepFailed("%s failed: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout

    def screenshot(self):
        # xwd can fail while a window is being destroyed under it: a few tries.
        error = None
        for _ in range(4):
            try:
                out = subprocess.run(["xwd", "-root", "-silent"], env=self.env(), capture_output=True, timeout=15)
                return pixels.read_xwd(out.stdout)
            except subprocess.TimeoutExpired:
                error = "xwd did not finish within 15 s"
            except ValueError as e:
                error = "xwd: %s (%s)" % (e, out.stderr.decode(errors="replace").strip())
            time.sleep(0.3)
        raise StepFailed("no screenshot: %s" % error)

    def search_windows(self):
        """xdotool's search gives up on its first X error, which it meets whenever a window is
        destroyed while it walks the tree (a popup closing as a new window opens), and then
        lists nothing: such a search is asked again rather than taken as "no windows"."""
        for _ in range(10):
            out = self.completed(["xdotool", "search", "--onlyvisible", "--classname", "^quonta$"])
            if "X Error" not in out.stderr:
                return out.stdout
            time.sleep(0.05)
        raise StepFailed("xdotool search kept failing: %s" % out.stderr.strip())

    def windows(self):
        """The visible top-level windows of quonta processes, biggest first."""
        out = self.search_windows()
        found = []
        for wid in out.split():
            geometry = self.run(["xdotool", "getwindowgeometry", "--shell", wid], check=False)
            values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
            try:
                x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue
            if w < 200 or h < 150:
                continue
            name = self.run(["xdotool", "getwindowname", wid], check=False).strip()
            pid = self.run(["xdotool", "getwindowpid", wid], check=False).strip()
            found.append(Window(wid, int(pid) if pid.isdigit() else None, name, x, y, w, h))
        found.sort(key=lambda win: -win.w * win.h)
        return found

    # Input: the pointer moves first and rests, like a hand, so hover states settle.
    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))])
        time.sleep(0.2)
        self.run(["xdotool", "mousedown", "1"])
        time.sleep(0.06)
        self.run(["xdotool", "mouseup", "1"])

    def double_click(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))])
        time.sleep(0.2)
        self.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])

    def right_click(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))])
        time.sleep(0.2)
        self.run(["xdotool", "click", "3"])

    def move(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))])

    def window_at(self, x, y):
        """Of our windows, the top-most one that holds the point, by the window manager's
        stacking order (bottom to top)."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        stacking = [str(int(h, 16)) for h in re.findall(r"0x[0-9a-fA-F]+", out)]
        ours = {w.id: w for w in self.windows()}
        for wid in reversed(stacking):
            w = ours.get(wid)
            if w is not None and w.x <= x < w.x + w.w and w.y <= y < w.y + w.h:
                return wid
        return None

    def key(self, *keys):
        for k in keys:
            self.run(["xdotool", "key", "--clearmodifiers", k])
            time.sleep(0.1)

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "25", "--", text], timeout=30)


def stop_process(proc, grace=3.0):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(5)


def adopt_orphans():
    """Makes this test the parent of the processes quonta starts detached (its new windows), so
    that their exit status reaches the test as its own children's does; False where refused."""
    try:
        return ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) == 0  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        return False


def exit_text(code):
    if code < 0:
        try:
            return "killed by %s" % signal.Signals(-code).name
        except ValueError:
            return "killed by signal %d" % -code
    return "exit status %d" % code


def core_files(pid, cwd):
    """Where the system wrote the core of process pid, going by its core pattern (none when
    cores go to a program)."""
    try:
        with open("/proc/sys/kernel/core_pattern") as f:
            pattern = f.read().strip()
        with open("/proc/sys/kernel/core_uses_pid") as f:
            uses_pid = f.read().strip() == "1"
    except OSError:
        return []
    if not pattern or pattern.startswith("|"):
        return []
    if uses_pid and "%p" not in pattern:
        pattern += ".%p"
    path = re.sub(r"%(.)", lambda m: {"p": str(pid), "%": "%"}.get(m.group(1), "*"), glob.escape(pattern))
    return glob.glob(os.path.join(cwd, path))


def wait_until(what, timeout, probe, interval=0.25):
    """Polls probe until it returns something true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise StepFailed("%s: not seen within %.0f s" % (what, timeout))
        if time.monotonic() >= _deadline[0]:
            raise StepFailed("%s: the test's time budget (%.0f s) is spent" % (what, BUDGET))
        time.sleep(interval)


def png_bytes(seed, size=None):
    """A small PNG of noise, its size and content set by seed: no two seeds give files alike
    in bytes, size, dimensions or colours, so only exact copies are duplicates. `size` (w, h)
    keeps many of them small."""
    rng = random.Random(seed)
    w, h = size or (12 + 5 * seed, 10 + 3 * seed)
    rows = b"".join(b"\0" + bytes(rng.randrange(256) for _ in range(3 * w)) for _ in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def triangle_glb():
    """A binary glTF model of one triangle."""
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    doc = json.dumps({
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "buffers": [{"byteLength": len(positions)}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(positions)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 0]}]}, separators=(",", ":")).encode()
    doc += b" " * (-len(doc) % 4)
    body = struct.pack("<I", len(doc)) + b"JSON" + doc + struct.pack("<I", len(positions)) + b"BIN\0" + positions
    return b"glTF" + struct.pack("<II", 2, 12 + len(body)) + body


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class Flow:
    def __init__(self, args):
        self.args = args
        self.lang = LANGUAGES[args.lang]
        self.artifacts = os.path.abspath(args.artifacts)
        self.tmp = tempfile.mkdtemp(prefix="qdt-")
        self.home = os.path.join(self.tmp, "home")
        # The folder the user keeps libraries in, beside nothing else: the folder dialog then
        # selects it when its parent is shown.
        self.parent_folder = os.path.join(self.home, "Documents")
        self.library_folder = os.path.join(self.parent_folder, "Quonta")
        self.results = []
        self.warnings = []
        self.step_no = 0
        self.main = None            # the quonta process this test started
        self.app_log = None
        self.logfile = None
        self.desktop = None
        self.last = None            # the last screenshot
        self.seen = set()           # every quonta process of this test seen running
        self.ended = {}             # of those, the ended ones: pid -> exit code (negative: signal)
        self.checked = set()        # ended processes whose exit a step has judged

    # Bookkeeping.

    def log(self, text):
        line = "[%6.1f] %s" % (time.monotonic() - self.t0, text)
        print(line, flush=True)
        if self.logfile:
            self.logfile.write(line + "\n")
            self.logfile.flush()

    def capture(self):
        self.last = self.desktop.screenshot()
        return self.last

    def step(self, name, body):
        """Runs one step; saves its screenshot as NN-name.png (NN-name-FAILED.png on failure)."""
        self.step_no += 1
        label = "%02d-%s" % (self.step_no, name)
        self.log("step %s" % label)
        try:
            try:
                detail = body() or ""
            except StepFailed:
                raise
            except Exception as e:  # a fault of the test itself still ends in a clean report
                raise StepFailed("the test broke: %s: %s" % (type(e).__name__, e))
        except StepFailed as e:
            self.save_picture(label + "-FAILED")
            self.results.append((label, "FAIL", str(e)))
            self.log("FAIL %s: %s" % (label, e))
            self.report_crashes()
            raise
        self.save_picture(label)
        self.results.append((label, "PASS", detail))
        self.log("pass %s %s" % (label, detail))
        return detail

    def save_picture(self, label):
        try:
            picture = self.capture()
            picture.save_png(os.path.join(self.artifacts, label + ".png"))
        except Exception as e:  # the picture is evidence, not the test
            self.log("could not save %s: %s" % (label, e))

    # The program.

    def app_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "LC_", "GNOME_", "KDE_", "DBUS_", "WAYLAND_", "QUONTA_",
                                    "ENGINE_"))
               and k not in ("DESKTOP_SESSION", "LANGUAGE", "LANG", "HOME", "DISPLAY",
                             # As a user starts it: run by root, the browser engine's sandbox stays on.
                             "QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS")}
        env.update({
            "DISPLAY": self.desktop.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "runtime"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": self.lang["locale"],
            "LC_ALL": self.lang["locale"],
            "LANGUAGE": self.lang["language"],
            "QUONTA_TEST_SCENE_PROBE": self.probe_dir(),
            # The address the pairing shows phones: the test's phone is this machine.
            "QUONTA_TEST_LAN_ADDRESS": "127.0.0.1",
        })
        return env

    def probe_dir(self):
        return os.path.join(self.tmp, "scene")

    def scene(self, win):
        """The named items the window's process last wrote: (objectName, x, y, w, h, text), in
        screen coordinates."""
        path = os.path.join(self.probe_dir(), "%s.txt" % win.pid)
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except OSError:
            return []
        items = []
        for line in lines:
            parts = line.split("\t")
            if len(parts) < 6:
                continue
            try:
                x, y, w, h = (int(v) for v in parts[1:5])
            except ValueError:
                continue
            items.append((parts[0], win.x + x, win.y + y, w, h, "\t".join(parts[5:])))
        return items

    def find_item(self, win, name, text=None, timeout=STEP_TIMEOUT):
        """The first named item (with that text, when given) the window shows; fails after timeout."""
        def found():
            return next((i for i in self.scene(win) if i[0] == name and (text is None or i[5] == text)), None)
        try:
            return wait_until("%s%s in the window" % (name, " %r" % text if text else ""), timeout, found)
        except StepFailed:
            raise StepFailed("no %s%s in the window (the probe lists %d named items)"
                             % (name, " %r" % text if text else "", len(self.scene(win))))

    def settled_item(self, win, name, timeout=10):
        """The named item once it stands in the same place in two of the probe's writes."""
        last = [None]

        def still():
            item = next((i for i in self.scene(win) if i[0] == name), None)
            same = item is not None and item == last[0]
            last[0] = item
            return item if same else None
        return wait_until("%s to stand still" % name, timeout, still, interval=0.6)

    def fill_field(self, win, name, text, tries=2):
        """Clicks the named field once it stands still and types text, as a user does, until the
        field shows what was typed: a click made while its dialog still moves in misses the field
        and the keys go elsewhere. A password never reaches the probe, so its dots are looked for
        on screen."""
        for attempt in range(tries):
            field = self.settled_item(win, name)
            self.desktop.click(*self.middle(field))
            time.sleep(0.3)
            if attempt:
                self.desktop.key("ctrl+a")
            before = self.capture()
            self.desktop.type(text)
            try:
                return self.wait_screen("%s to show the typed text" % name,
                                        lambda img: pixels.difference(before, img, field[1:5])[0] > 0.03 or None,
                                        timeout=5)
            except StepFailed:
                if attempt + 1 == tries:
                    raise
                self.log("%s did not take the typed text; clicking it and typing again" % name)

    def wait_text(self, win, name, expected, what, timeout):
        """Waits until the named item reads `expected`; answers every text it read meanwhile, in
        turn (the last is `expected` unless the wait ran out)."""
        seen = []

        def shown():
            text = next((i[5] for i in self.scene(win) if i[0] == name), None)
            if text and (not seen or seen[-1] != text):
                seen.append(text)
            return text == expected
        try:
            wait_until(what, timeout, shown, interval=0.2)
        except StepFailed:
            pass
        return seen

    def sidebar_count(self, win, labels, expected, what):
        """Waits until the sidebar row labelled one of `labels` shows the count `expected`;
        fails naming the count it showed instead."""
        seen = [None]

        def shown():
            items = self.scene(win)
            row = next((i for i in items if i[0] == "rowLabel" and i[5] in labels), None)
            if not row:
                return None
            middle = row[2] + row[4] / 2
            count = next((i for i in items if i[0] == "rowCount" and i[1] > row[1]
                          and abs(i[2] + i[4] / 2 - middle) < 4), None)
            seen[0] = count[5] if count else None
            return seen[0] if seen[0] == expected else None
        try:
            return wait_until(what, STEP_TIMEOUT, shown, interval=0.3)
        except StepFailed:
            raise StepFailed("%s: the row shows %r, expected %r" % (what, seen[0], expected))

    @staticmethod
    def shows_whole(item, area):
        """Whether the item (None: not shown) stands whole inside the area, top to bottom."""
        return bool(item) and area[2] <= item[2] and item[2] + item[4] <= area[2] + area[4]

    def scroll_to_item(self, win, list_name, name, text, turns=30):
        """Turns the mouse wheel over the named list until the item shows whole, as a user
        scrolls the sidebar down to a folder; at most `turns` notches."""
        area = self.find_item(win, list_name, timeout=10)
        for _ in range(turns):
            item = next((i for i in self.scene(win) if i[0] == name and (text is None or i[5] == text)), None)
            if self.shows_whole(item, area):
                return item
            self.desktop.move(*self.middle(area))
            self.desktop.run(["xdotool", "click", "5"])
            time.sleep(0.4)
        raise StepFailed("%s %r did not come into view after %d turns of the wheel" % (name, text, turns))

    @staticmethod
    def middle(item):
        return (item[1] + item[3] // 2, item[2] + item[4] // 2)

    def lock_mark(self, win, row):
        """The glyph name of the lock mark inside a folder row ("lock", "lock_open"), or None."""
        for i in self.scene(win):
            if i[0] == "folderLock" and row[2] <= i[2] + i[4] // 2 < row[2] + row[4]:
                return i[5]
        return None

    def start_app(self):
        self.app_log = open(os.path.join(self.artifacts, "quonta.log"), "a")
        self.app_log.write("---- start %s\n" % time.strftime("%H:%M:%S"))
        self.app_log.flush()
        self.main = subprocess.Popen([self.args.quonta], env=self.app_env(), cwd=self.home,
                                     stdin=subprocess.DEVNULL, stdout=self.app_log, stderr=subprocess.STDOUT)
        self.seen.add(self.main.pid)
        self.log("started quonta, pid %d" % self.main.pid)

    def our_processes(self):
        """Every live quonta process of this test: started here or by the program itself (new
        windows are processes of their own), told apart by the test's home folder."""
        found = []
        marker = ("HOME=" + self.home).encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environ = f.read().split(b"\0")
                with open("/proc/%s/stat" % entry) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if marker in environ and state != "Z":
                try:
                    exe = os.path.basename(os.readlink("/proc/%s/exe" % entry))
                except OSError:
                    continue
                if exe == os.path.basename(self.args.quonta):
                    found.append(int(entry))
        for pid in found:
            if self.ended.pop(pid, None) is not None:  # a new process under a used number
                self.checked.discard(pid)
        self.seen.update(found)
        return found

    def reap(self):
        """Collects the exit codes of the quonta processes that have ended: the one the test
        started, and those the program started itself, when they are the test's (adopt_orphans)."""
        for pid in sorted(self.seen - set(self.ended)):
            if self.main is not None and pid == self.main.pid:
                code = self.main.poll()
            else:
                try:
                    got, status = os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    continue
                code = os.waitstatus_to_exitcode(status) if got else None
            if code is not None:
                self.ended[pid] = code

    def check_exits(self):
        """Fails when a quonta process that ended since the last check did not end cleanly: a
        crash after the window closed loses nothing, yet the user's system records it."""
        self.reap()
        bad = sorted((pid, code) for pid, code in self.ended.items() if code != 0 and pid not in self.checked)
        self.checked.update(self.ended)
        if bad:
            raise StepFailed("quonta ended badly: %s; log tail:\n%s"
                             % (", ".join("process %d %s" % (pid, exit_text(code)) for pid, code in bad),
                                self.log_tail()))
        return len(self.ended)

    def report_crashes(self):
        """Writes the stacks of every crashed process whose core the system left into the
        artifacts, so a crash seen once on a loaded machine can be read afterwards."""
        self.reap()
        gdb = shutil.which("gdb")
        for pid, code in sorted(self.ended.items()):
            if code >= 0:
                continue
            for core in core_files(pid, self.home):
                out = os.path.join(self.artifacts, "crash-%d.log" % pid)
                if gdb is None or os.path.exists(out):
                    continue
                try:
                    with open(out, "w") as f:
                        subprocess.run([gdb, "-batch", "-nx", "-ex", "thread apply all bt", self.args.quonta, core],
                                       stdout=f, stderr=subprocess.STDOUT, timeout=60)
                    self.log("process %d %s; its stacks are in %s" % (pid, exit_text(code), out))
                except (OSError, subprocess.TimeoutExpired) as e:
                    self.log("no stacks of crashed process %d: %s" % (pid, e))

    def stop_app(self):
        """Ends whatever the test left running, by process id."""
        if self.main is not None:
            self.main.poll()
        for pid in self.our_processes():
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        deadline = time.monotonic() + 5
        while self.our_processes() and time.monotonic() < deadline:
            time.sleep(0.2)
        for pid in self.our_processes():
            self.log("killing leftover quonta process %d" % pid)
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        if self.main is not None:
            try:
                self.main.wait(5)
            except subprocess.TimeoutExpired:
                pass
        # What the test ended itself is no step's fault.
        self.reap()
        self.checked.update(self.ended)
        self.main = None

    def dump_stacks(self, pids):
        """Writes every thread's stack of processes that should have exited into the artifacts,
        so a hang seen once on a loaded machine can be read afterwards."""
        gdb = shutil.which("gdb")
        for pid in pids:
            if gdb is None:
                self.log("gdb is missing: no stacks of process %d" % pid)
                continue
            out = os.path.join(self.artifacts, "stuck-%d.log" % pid)
            try:
                with open(out, "w") as f:
                    subprocess.run([gdb, "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                                   stdout=f, stderr=subprocess.STDOUT, timeout=60)
                self.log("stacks of process %d (%s):" % (pid, out))
                with open(out, errors="replace") as f:
                    print(f.read(), flush=True)
            except (OSError, subprocess.TimeoutExpired) as e:
                self.log("no stacks of process %d: %s" % (pid, e))

    def app_alive(self):
        return self.main is not None and self.main.poll() is None

    def log_tail(self, lines=15):
        try:
            with open(os.path.join(self.artifacts, "quonta.log"), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    # Waiting for screens.

    def wait_screen(self, what, probe, timeout=STEP_TIMEOUT):
        """Polls screenshots until probe(picture) answers; fails if the program died meanwhile."""
        def attempt():
            if self.main is not None and not self.app_alive():
                raise StepFailed("%s: quonta exited (status %s) while waiting; log tail:\n%s"
                                 % (what, self.main.returncode, self.log_tail()))
            return probe(self.capture())
        return wait_until(what, timeout, attempt, interval=0.4)

    def main_window(self, pid=None, timeout=STEP_TIMEOUT):
        def find():
            if self.main is not None and not self.app_alive():
                raise StepFailed("quonta exited (status %s) before showing a window; log tail:\n%s"
                                 % (self.main.returncode, self.log_tail()))
            wins = [w for w in self.desktop.windows() if pid is None or w.pid == pid]
            return wins[0] if wins else None
        return wait_until("a quonta window", timeout, find)

    def window_titled(self, title, timeout=STEP_TIMEOUT, exclude=()):
        def find():
            for w in self.desktop.windows():
                if w.name == title and w.id not in exclude:
                    return w
            return None
        try:
            return wait_until("a window titled %r" % title, timeout, find)
        except StepFailed:
            names = [w.name for w in self.desktop.windows()]
            raise StepFailed("no window titled %r within %.0f s; windows: %r" % (title, timeout, names))

    def click_until(self, what, point, probe, timeout=STEP_TIMEOUT):
        """Clicks once, then waits for the screen the click should bring. A click that shows
        nothing fails the step: a user would have to click again. The failure says whether the
        window had handled it without drawing (its screen shows once the pointer moves) or
        swallowed it."""
        self.desktop.click(*point)
        try:
            return self.wait_screen(what, probe, timeout=timeout)
        except StepFailed:
            if self.main is not None and not self.app_alive():
                raise
        self.desktop.move(point[0] + 3, point[1] + 2)
        try:
            self.wait_screen(what, probe, timeout=2.0)
        except StepFailed:
            if self.main is not None and not self.app_alive():
                raise
            raise StepFailed("%s: the click at %d,%d was swallowed: nothing showed within %.0f s"
                             % (what, point[0], point[1], timeout))
        raise StepFailed("%s: the click at %d,%d showed nothing until the pointer moved"
                         % (what, point[0], point[1]))

    def wait_still(self, what, timeout=5.0):
        """Waits until two screenshots in a row are the same: what was moving on screen (an
        entrance, a fade) has come to rest. A screen still moving after `timeout` is noted and
        taken as it is: only pictures and the next pointer action wait on this."""
        last = [self.capture()]

        def still():
            img = self.capture()
            same = img.rgb == last[0].rgb
            last[0] = img
            return img if same else None
        try:
            return wait_until("%s to come to rest" % what, timeout, still, interval=0.15)
        except StepFailed as e:
            if self.main is not None and not self.app_alive():
                raise
            self.log(str(e))
            return last[0]

    def warn(self, text):
        self.warnings.append(text)
        self.log("WARNING " + text)

    # Recognising screens. Each returns what it found (a truthy value) or None.

    @staticmethod
    def welcome_button(img, win):
        """Onboarding's welcome card: its accent-filled "Create New Library" button, a wide
        saturated band 58 px high."""
        for box in pixels.bands(img, win.rect, pixels.SATURATED, 280, gap=30):
            if 280 <= box[2] <= 470 and 44 <= box[3] <= 80:
                return box
        return None

    @staticmethod
    def create_button(img, win):
        """The create form: a card 480 wide in the middle of the window whose "Create Library"
        button (two thirds of the card's inner width, accent-filled, 60 high) lies right of the
        middle."""
        centre = win.x + win.w / 2
        # Only the card's inner column: beside the card the blurred welcome card's own button
        # shows through.
        column = (int(centre - 208), win.y, 416, win.h)
        for box in pixels.bands(img, column, pixels.SATURATED, 200, gap=30):
            bx = box[0] + box[2] / 2
            # A displaced copy of the welcome card's button may show through the glass just
            # below it and join its band: the button is the band's top 60 px.
            if 220 <= box[2] <= 320 and 44 <= box[3] <= 120 and abs(bx - (centre + 75)) <= 40:
                return (box[0], box[1], box[2], min(box[3], 62))
        return None

    @staticmethod
    def pane_edge(img, win, x, height):
        """A vertical hairline near screen column x (within 6 px) over most of the window's
        height: a column clearly lighter than the columns a few pixels to either side."""
        top, h = win.y + 60, height - 80

        def col(cx):
            return pixels.mean_luma(img, (cx, top, 1, h), step=4)
        for cx in range(int(x) - 6, int(x) + 7):
            if col(cx) - max(col(cx - 4), col(cx + 4)) >= 2.5:
                return cx
        return None

    @staticmethod
    def main_window_marks(img, win):
        """The main window: the logo tile at the top of the 48 px activity bar and the home
        page's panes beside it, whose glass edges are thin light lines: the library pane's right
        edge 210 px into the page and the details pane's left edge 240 px before its end."""
        small, small_fill = pixels.blob(img, (win.x, win.y, 48, 60), pixels.LOGO, min_row=4)
        if not small or not (14 <= small[2] <= 34 and 14 <= small[3] <= 34) or small_fill < 0.4:
            return None
        left = Flow.pane_edge(img, win, win.x + 48 + 210, win.h)
        right = Flow.pane_edge(img, win, win.x + win.w - 240, win.h)
        if left is None or right is None:
            return None
        return (left, win.y, right - left, win.h)

    @staticmethod
    def dimmed(before, after, win):
        """A modal layer over the window: the window as a whole clearly darker than before
        (a quarter or more for the program's own dialogs, on light and dark pages alike)."""
        was, now = pixels.mean_luma(before, win.rect), pixels.mean_luma(after, win.rect)
        return now < was * 0.88 and was - now > 3

    def modal_card(self, before, img, win):
        """A modal card of the program over the dimmed window: its accent-filled primary button
        (Create, Open New Window) in the middle third of the window. Returns the right-most."""
        if not self.dimmed(before, img, win):
            return None
        middle = (win.x + win.w // 6, win.y + win.h // 4, win.w * 2 // 3, win.h // 2)
        boxes = [b for b in pixels.bands(img, middle, pixels.SATURATED, 40, gap=20)
                 if 40 <= b[2] <= 320 and 24 <= b[3] <= 70]
        return max(boxes, key=lambda b: b[0] + b[2]) if boxes else None

    def folder_dialog(self, before, win):
        """The program's file chooser (every file and folder dialog is that one) over the window:
        ("inside", its list) once the probe shows it, else None."""
        listing = next((i for i in self.scene(win) if i[0] == "fileChooserList"), None)
        return ("inside", listing[1:5]) if listing else None

    # Driving the file chooser.

    def choose_folder(self, dialog, target, win, before):
        """Picks `target` in the folder chooser as a keyboard user does: Ctrl+L, the folder's
        path, Enter (the chooser shows it, empty or not), then its accept button, which chooses
        the folder shown. A name the test's keyboard cannot type (xdotool drops "è") is picked
        by a click on its row in its parent, and the accept button chooses the row picked."""
        self.settled_item(win, "fileChooserList")
        shown = target if target.isascii() else os.path.dirname(target)
        self.type_file_dialog_path(win, shown)
        seen = self.wait_text(win, "fileChooserPath", shown, "the chooser to show %s" % shown, timeout=10)
        if not seen or seen[-1] != shown:
            raise StepFailed("the folder chooser's path read %r, not %s" % (seen, shown))
        if shown != target:
            name = os.path.basename(target)
            row = wait_until("the row of %s" % name, 10, lambda: next(
                (i for i in self.scene(win) if i[0] == "fileChooserRow" and i[5] == name), None), interval=0.3)
            self.desktop.click(*self.middle(row))
            time.sleep(0.4)
        self.desktop.click(*self.middle(self.settled_item(win, "fileChooserAccept")))
        wait_until("the folder dialog to close", STEP_TIMEOUT,
                   lambda: not any(i[0] == "fileChooserList" for i in self.scene(win)), interval=0.3)

    def type_file_dialog_path(self, win, path):
        """Ctrl+L in the program's own file chooser and a typed path with Enter, as a keyboard
        user goes to a folder or picks a file. Returns the chooser's listing, so that the caller
        can wait for it to go."""
        listing = self.find_item(win, "fileChooserList")
        self.desktop.key("ctrl+l")
        time.sleep(0.4)
        self.desktop.key("ctrl+a")
        self.desktop.type(path)
        self.desktop.key("Return")
        return listing

    def file_dialog_rows(self, win):
        return sorted(i[5] for i in self.scene(win) if i[0] == "fileChooserRow")

    # The steps.

    def run_flow(self):
        d = self.desktop
        lang = self.lang
        os.makedirs(self.library_folder)
        first_path = os.path.join(self.library_folder, lang["first"] + ".quonta")
        second_path = os.path.join(self.library_folder, SECOND_NAME + ".quonta")
        state = {}

        def onboarding():
            self.start_app()
            win = self.main_window(pid=self.main.pid, timeout=WINDOW_TIMEOUT)
            state["win"] = win
            button = self.wait_screen("the welcome card", lambda img: self.welcome_button(img, win))
            state["welcome"] = button
            if win.name != "Quonta":
                raise StepFailed("the window is titled %r, expected 'Quonta' before a library exists" % win.name)
            return "%r; create button at %s" % (win, button)

        def create_form():
            win, button = state["win"], state["welcome"]
            centre = (button[0] + button[2] / 2, button[1] + button[3] / 2)
            box = self.click_until("the create form", centre, lambda img: self.create_button(img, win))
            state["create"] = box
            state["form"] = self.last
            return "create button at %s" % (box,)

        def folder_dialog_onboarding():
            win, create = state["win"], state["create"]
            # The location row: 154 px above the create button's middle (row, vibe header and gaps).
            location = (win.x + win.w / 2, create[1] + create[3] / 2 - 154)
            before = state["form"]
            found = self.click_until("a folder dialog (after clicking Location)", location,
                                     lambda img: self.folder_dialog(before, win))
            state["dialog"] = found
            return "%s %s" % found

        def folder_chosen():
            win = state["win"]
            self.choose_folder(state["dialog"], self.library_folder, win, state["form"])
            # The location row now names the folder: its text changed.
            create = state["create"]
            row = (win.x + win.w // 2 - 200, int(create[1] + create[3] / 2 - 154 - 30), 400, 60)

            def location_changed(img):
                changed, _ = pixels.difference(state["form"], img, row, step=1)
                return changed if changed >= 0.01 else None
            try:
                changed = self.wait_screen("the location row", location_changed, timeout=10)
            except StepFailed:
                raise StepFailed("the location row did not change after choosing %s" % self.library_folder)
            return "location row changed (%.1f%% of it)" % (changed * 100)

        def main_window():
            win, create = state["win"], state["create"]
            point = (create[0] + create[2] / 2, create[1] + create[3] / 2)
            self.desktop.click(*point)
            title = lang["first"] + TITLE_SUFFIX
            win = self.window_titled(title, timeout=WINDOW_TIMEOUT)
            state["win"] = win
            big = self.wait_screen("the main window (logo tile and panes)", lambda img: self.main_window_marks(img, win))
            if not os.path.isdir(first_path):
                raise StepFailed("the library folder %s was not made" % first_path)
            state["main1"] = self.last
            return "titled %r, panes at %s, %s exists" % (win.name, big, first_path)

        def command_palette():
            # Ctrl+Shift+P opens the palette over a dimmed window; Escape closes it again.
            win, before = state["win"], state["main1"]
            d.key("ctrl+shift+p")
            self.wait_screen("the command palette over the dimmed window", lambda img: self.dimmed(before, img, win))
            self.save_picture("05b-command-palette")
            d.key("Escape")
            self.wait_screen("the window without the palette", lambda img: not self.dimmed(before, img, win))
            return "opened with Ctrl+Shift+P, closed with Escape"

        def menu_origin(win):
            # The library picker's arrow: 18 px left of the picker's end, which is the end of the
            # title bar's box over the library panel (from 12 px into the page, the panel's 210 px
            # less 20 wide; the page starts after the 48 px activity bar); the menu opens at the
            # pointer.
            return (win.x + 48 + 12 + 210 - 20 - 18, win.y + 20)

        def open_menu(win, before):
            point = menu_origin(win)
            region = (point[0] - 10, win.y + 20, 380, 300)

            def menu(img):
                changed, box = pixels.difference(before, img, region, threshold=30, step=2)
                return box if changed > 0.02 and box and box[2] >= 150 and box[3] >= 120 else None
            return self.click_until("the library menu", point, menu)

        def menu_row_point(win, libraries, row):
            # The menu lies at the pointer, at least 220 px wide: 6 px padding, 36 px rows, the
            # known libraries, a 9 px separator, then the actions.
            point = menu_origin(win)
            top = point[1] - win.y + 6
            y = top + 36 * libraries + (9 if libraries else 0) + 36 * row + 18
            return (point[0] + 110, win.y + y)

        def library_menu():
            win = state["win"]
            box = open_menu(win, state["main1"])
            state["menu"] = self.last
            return "menu at %s" % (box,)

        def folder_dialog_menu():
            win = state["win"]
            before = state["menu"]
            point = menu_row_point(win, 1, 0)       # "Create New Library..."
            found = self.click_until("a folder dialog (after Create New Library...)", point,
                                     lambda img: self.folder_dialog(state["main1"], win))
            state["dialog"] = found
            return "%s %s" % found

        def library_name():
            win = state["win"]
            self.choose_folder(state["dialog"], self.library_folder, win, state["main1"])
            # The name prompt: the window dims behind a small card with a text field.
            prompt = self.wait_screen("the library name prompt",
                                      lambda img: self.modal_card(state["main1"], img, win))
            time.sleep(0.4)
            d.type(SECOND_NAME)
            time.sleep(0.2)
            self.save_picture("%02d-library-name-typed" % self.step_no)
            return "prompt seen, its confirm button at %s" % (prompt,)

        def switched():
            win = state["win"]
            d.key("Return")
            title = SECOND_NAME + TITLE_SUFFIX
            try:
                self.window_titled(title)
            except StepFailed as e:
                if os.path.isdir(second_path):
                    raise StepFailed("%s was created but the window did not switch to it: %s" % (second_path, e))
                raise
            # The picker in the title bar names the new library: its label changes. The window's
            # title and the label follow the switch separately, so the label is waited for.
            label = (win.x + 48, win.y, 210, 40)

            def renamed(img):
                if not self.main_window_marks(img, win):
                    return None
                changed, _ = pixels.difference(state["main1"], img, label, step=1)
                return changed if changed >= 0.01 else None
            try:
                changed = self.wait_screen("the title bar's library label naming the new library", renamed)
            except StepFailed:
                raise StepFailed("the title bar's library label did not change")
            if not os.path.isdir(second_path):
                raise StepFailed("the library folder %s was not made" % second_path)
            # The name prompt's dimming may still be fading out when the label changes: the
            # window every later dimming is measured against is taken once it has settled.
            self.wait_still("the switched window")
            state["main2"] = self.wait_screen("the switched window without a veil",
                                              lambda img: img if self.main_window_marks(img, win) else None)
            return "titled %r; label changed (%.1f%%)" % (title, changed * 100)

        def second_menu():
            win = state["win"]
            open_menu(win, state["main2"])
            # Two known libraries now; the open one carries a green tick and cannot be picked.
            # The menu may still be fading in when it is first seen: its tick is waited for.
            def ticked(img):
                marks = []
                for row in range(2):
                    y = win.y + 20 + 6 + 36 * row
                    rect = (menu_origin(win)[0], y, 360, 36)
                    box, _ = pixels.blob(img, rect, pixels.GREEN, step=1)
                    marks.append(box is not None)
                return marks if marks.count(True) == 1 else None
            try:
                ticks = self.wait_screen("exactly one ticked (open) library row", ticked, timeout=5)
            except StepFailed:
                raise StepFailed("expected exactly one ticked (open) library row")
            state["menu2"] = self.last
            state["other_row"] = ticks.index(False)
            return "rows ticked: %r" % ticks

        def open_location_question():
            win = state["win"]
            row = state["other_row"]
            y = win.y + 20 + 6 + 36 * row + 18
            point = (menu_origin(win)[0] + 110, y)

            # Its primary button, "Open New Window", is the right-most accent-filled one.
            button = self.click_until("the open-location question", point,
                                      lambda img: self.modal_card(state["main2"], img, win))
            state["new_window_button"] = button
            return "new-window button at %s" % (button,)

        def new_window():
            win = state["win"]
            b = state["new_window_button"]
            d.click(b[0] + b[2] / 2, b[1] + b[3] / 2)
            title = lang["first"] + TITLE_SUFFIX
            child = self.window_titled(title, timeout=WINDOW_TIMEOUT, exclude=(win.id,))
            state["child"] = child
            self.wait_screen("the new window's main screen", lambda img: self.main_window_marks(img, child))
            names = sorted(w.name for w in d.windows())
            if (SECOND_NAME + TITLE_SUFFIX) not in names:
                raise StepFailed("the first window no longer shows %s: windows %r" % (SECOND_NAME, names))
            # A new window opens beside the one that opened it, never exactly over it.
            now = {w.id: w for w in d.windows()}
            first, second = now.get(win.id, win), now.get(child.id, child)
            if (first.x, first.y) == (second.x, second.y):
                raise StepFailed("the new window opened exactly over the first one, at %d,%d" % (first.x, first.y))
            return "windows %r; the new one at %d,%d beside %d,%d" % (names, second.x, second.y, first.x, first.y)

        def first_library_import():
            """The new window (the first library, empty) takes a folder of three pictures of its
            own through its empty grid's Import: the library a later step merges is not empty."""
            child = state["child"]
            d.run(["xdotool", "windowactivate", "--sync", child.id], timeout=10, check=False)
            self.wait_still("the new window")
            for i in range(MERGED_PICTURES):
                write_file(os.path.join(self.tmp, "to-merge", "trip", "trip-%d.png" % i), png_bytes(60 + i))
            self.import_folder(child, os.path.join(self.tmp, "to-merge", "trip"), empty=True)
            self.wait_rows(first_path, "the pictures in the first library", "deleted_at IS NULL", MERGED_PICTURES)
            return "%d pictures in %s" % (MERGED_PICTURES, first_path)

        def closed(first=None):
            self.our_processes()  # every window's process, whose exit is judged below
            # The window manager or a window that has just opened may restack the windows after
            # our raise, so the click goes to whichever of ours is really on top at the close
            # button, and that is the window that must close.
            for _ in range(len(d.windows()) + 1):
                windows = d.windows()
                if not windows:
                    break
                w = next((x for x in windows if x.id == first), windows[0])
                d.run(["xdotool", "windowactivate", "--sync", w.id], timeout=10, check=False)
                d.run(["xdotool", "windowraise", w.id], check=False)
                time.sleep(0.3)
                # The close button: the right-most of the three 46 x 40 window buttons.
                point = (w.x + w.w - 23, w.y + 20)
                by_id = {x.id: x for x in windows}
                top = wait_until("one of our windows under the close button", 5,
                                 lambda: (lambda wid: wid if wid in by_id else None)(d.window_at(*point)))
                target = by_id[top]
                state.setdefault("closed", []).append(target.name)
                d.click(*point)
                gone = lambda: target.id not in [x.id for x in d.windows()]
                try:
                    wait_until("window %s to close" % target.name, 10, gone)
                except StepFailed:
                    # Under Xvfb a click sometimes reaches the button only as a hover (it turns
                    # red, nothing is pressed); a user clicks again, and so does the test, once,
                    # saying so in the log.
                    self.log("the first click on %r's close button did not close it; clicking again" % target.name)
                    d.click(*point)
                    try:
                        wait_until("window %s to close" % target.name, EXIT_TIMEOUT, gone)
                    except StepFailed:
                        raise StepFailed("clicking the close button of %r twice did not close it" % target.name)
            try:
                wait_until("every quonta process to exit", EXIT_TIMEOUT, lambda: not self.our_processes())
            except StepFailed:
                left = self.our_processes()
                self.dump_stacks(left)
                raise StepFailed("no window is left, yet quonta processes %r still run %.0f s later"
                                 % (left, EXIT_TIMEOUT))
            self.main.wait(5)
            ended = self.check_exits()
            return "every window closed (%s last); %d quonta processes so far ended cleanly" % (state["closed"][-1], ended)

        def screen_filled(wid):
            w = next((x for x in d.windows() if x.id == wid), None)
            return w if w and w.w >= SCREEN[0] - 8 and w.h >= SCREEN[1] - 8 else None

        def maximised():
            """The title bar's maximise button on the window that closes last: the window fills
            the screen (and the next start must bring it back so)."""
            win = state["win"]
            d.run(["xdotool", "windowactivate", "--sync", win.id], timeout=10, check=False)
            time.sleep(0.3)
            # The middle of the three 46 x 40 window buttons.
            point = (win.x + win.w - 46 - 23, win.y + 20)
            self.click_until("the window to fill the screen", point, lambda img: screen_filled(win.id), timeout=10)
            # The geometry is written once the change has settled.
            time.sleep(1.2)
            return "maximised to %r" % screen_filled(win.id)

        def reopened():
            # The next start opens the library of the window closed last, not the one a window
            # closed earlier had opened, maximised as it was closed.
            expected = state["closed"][-1]
            state["closed"] = []
            # A rule an older version kept in the app-wide preferences: the library takes it in
            # on its first read, and the Automations step finds it there.
            prefs = os.path.join(self.home, ".config", "Quonta", "Quonta", "preferences.json")
            try:
                with open(prefs, encoding="utf-8") as f:
                    kept = json.load(f)
            except (OSError, ValueError):
                kept = {}
            kept["automation_rules"] = json.dumps([{
                "id": AUTOMATION_RULE_ID, "name": AUTOMATION_RULE_NAME, "trigger": "onView",
                "condition": {"rules": []}, "actions": [{"runtimeType": "hideField", "fieldId": "notes"}]}])
            write_file(prefs, json.dumps(kept).encode())
            # The signing key of the test's plug-in package, trusted by this device's data folder.
            with open(os.path.join(FIXTURES, "trusted_keys.json"), "rb") as f:
                write_file(os.path.join(self.home, ".local", "share", "Quonta", "Quonta", "plugins", "trusted_keys.json"), f.read())
            self.start_app()
            win = self.window_titled(expected, timeout=WINDOW_TIMEOUT)
            try:
                big = wait_until("the reopened window maximised", 10, lambda: screen_filled(win.id))
            except StepFailed:
                now = next((x for x in d.windows() if x.id == win.id), win)
                raise StepFailed("the window closed maximised came back at %dx%d" % (now.w, now.h))
            self.wait_screen("the reopened window's main screen", lambda img: self.main_window_marks(img, big))
            return "reopened on %r, maximised (%dx%d)" % (expected, big.w, big.h)

        self.steps((("onboarding", onboarding), ("create-form", create_form),
                    ("folder-dialog", folder_dialog_onboarding), ("folder-chosen", folder_chosen),
                    ("main-window", main_window), ("command-palette", command_palette),
                    ("library-menu", library_menu),
                    ("menu-folder-dialog", folder_dialog_menu), ("library-name", library_name),
                    ("switched", switched), ("library-menu-two", second_menu),
                    ("open-location-question", open_location_question), ("new-window", new_window),
                    ("first-library-import", first_library_import),
                    ("maximised", maximised),
                    # The new window first: the first window, which opened its library earlier,
                    # is then the one on screen at the end.
                    ("all-closed", lambda: closed(first=state["child"].id)), ("reopened", reopened))
                   + self.asset_steps(state)
                   + (("reopened-closed", closed),))

    # The library's database, read as a user's other tools would: read-only, never in the way.

    def query(self, library, sql, args=()):
        db = os.path.join(library, "quonta_library.db")
        con = sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5)
        try:
            return con.execute(sql, args).fetchall()
        finally:
            con.close()

    def count(self, library, where="1", args=()):
        return self.query(library, "SELECT count(*) FROM assets WHERE " + where, args)[0][0]

    def wait_rows(self, library, what, where, expected, args=(), timeout=STEP_TIMEOUT):
        try:
            return wait_until(what, timeout, lambda: self.count(library, where, args) == expected or None)
        except StepFailed:
            raise StepFailed("%s: %d rows where %s, expected %d"
                             % (what, self.count(library, where, args), where, expected))

    @staticmethod
    def grid_rect(win):
        """The grid between the library panel and the details panel, below the control bar."""
        left = win.x + 48 + 210
        return (left, win.y + 80, win.w - 240 - 48 - 210, win.h - 80)

    @staticmethod
    def primary_button(img, rect, min_w=40):
        """The right-most accent-filled button inside rect."""
        boxes = [b for b in pixels.bands(img, rect, pixels.ACCENT, min_w, gap=20)
                 if min_w <= b[2] <= 360 and 24 <= b[3] <= 70]
        return max(boxes, key=lambda b: (b[0] + b[2], b[1])) if boxes else None

    @staticmethod
    def toast_action(img, win):
        """The toast centred at the window's foot (its middle 84 px above the bottom): found by
        the accent mark at its start, a 4 px bar on the dark card, scanning left from the middle;
        the card is as wide again right of the middle, and its action is the accent text there.
        Returns (card's left and right, action box)."""
        bright = pixels.ACCENT
        dark = lambda p: pixels.luma(p) < 60
        cx = win.x + win.w // 2
        base = win.y + win.h - 84
        for y in range(base - 20, base + 12, 2):
            column = [bright.row(img, y + k, cx - 220, cx + 1) for k in (0, 4, 8)]
            for i in range(220, 6, -1):
                x = cx - 220 + i
                if (all(m[i] for m in column) and dark(img.pixel(x - 6, y + 4)) and dark(img.pixel(x + 8, y + 4))):
                    left = x - 16
                    right = 2 * cx - left
                    # The right-most accent word (the label's anti-aliased edges show specks of
                    # the accent too, further left).
                    action = pixels.rightmost_run(img, cx, right - 8, y - 4, y + 20, bright)
                    return ((left, right), action) if action else None
        return None

    def import_folder(self, win, target, empty):
        """The empty grid's Import (or, once assets are in, the title bar's "+"), "Import
        Folder...", the folder dialog on `target`, then Import in the import-mode dialog."""
        before = self.capture()
        if empty:
            g = self.grid_rect(win)
            middle = (g[0] + g[2] // 2 - 120, g[1] + g[3] // 2, 240, g[3] // 3)
            # The pill is tinted with the accent; text edges and the page's glow are not runs of it.
            pills = [b for b in pixels.bands(before, middle, pixels.ACCENT_TINT, 60, gap=10)
                     if 60 <= b[2] <= 260 and 24 <= b[3] <= 50]
            if not pills:
                raise StepFailed("no Import button in the empty grid")
            pill = pills[0]
            point = (pill[0] + pill[2] / 2, pill[1] + pill[3] / 2)
        else:
            # Left of Refresh and the three window buttons.
            point = (win.x + win.w - 201, win.y + 20)
        # The menu opens at the pointer, moved left where the window ends.
        left = max(win.x, int(point[0]) - 200)
        region = (left, int(point[1]) - 10, min(420, win.x + win.w - left), 120)

        def menu(img):
            changed, box = pixels.difference(before, img, region, threshold=30, step=2)
            return box if changed > 0.02 and box and box[2] >= 150 else None
        self.click_until("the import menu", point, menu)
        # The menu lies at the pointer: 6 px padding, then 36 px rows; the folder is the second.
        row = (min(point[0] + 80, win.x + win.w - 60), point[1] + 6 + 36 + 18)
        dialog = self.click_until("a folder dialog (after Import Folder...)", row,
                                  lambda img: self.folder_dialog(before, win))
        self.choose_folder(dialog, target, win, before)
        # Found through the scene probe: under the dialog's scrim the grid may still move (a
        # video card under the pointer plays), so the screen is no sure sign of it.
        button = self.settled_item(win, "importButton", timeout=STEP_TIMEOUT)
        self.save_picture("%02d-import-mode" % self.step_no)
        self.desktop.click(*self.middle(button))
        # A duplicate question may follow at once: the button going away is the dialog closing.
        wait_until("the import-mode dialog to close", STEP_TIMEOUT,
                   lambda: (not any(i[0] == "importButton" for i in self.scene(win))) or None)

    def asset_steps(self, state):
        """Assets through the real import, then the three ways a user lost work: input falling
        through a dialog to the grid, one answer taken for two duplicate questions, and a delete
        with no way back."""
        d = self.desktop
        first = os.path.join(self.tmp, "incoming", "pictures")
        second = os.path.join(self.tmp, "again", "more")
        count = 12
        for i in range(count):
            write_file(os.path.join(first, "picture-%02d.png" % i), png_bytes(i))
        # A copy of picture 0 and one of picture 1, each in a sub-folder of its own: two
        # duplicate questions in one import.
        write_file(os.path.join(second, "one", "copy-a.png"), png_bytes(0))
        write_file(os.path.join(second, "two", "copy-b.png"), png_bytes(1))

        def library():
            return next(p for p in (os.path.join(self.library_folder, n + ".quonta")
                                    for n in (self.lang["first"], SECOND_NAME))
                        if state["win"].name.startswith(os.path.basename(p)[:-len(".quonta")]))

        def rest(win):
            # The pointer off the cards (their hover buttons), and the window settled.
            d.move(win.x + 48 + 100, win.y + win.h - 120)
            self.wait_still("the window")

        def select_cards(win, n):
            """Clicks the first of the grid's shown cards and Ctrl+clicks the next n - 1, as a
            hand does; answers the points clicked."""
            cards = wait_until("%d cards" % n, STEP_TIMEOUT, lambda: (lambda c: c if len(c) >= n else None)(
                [i for i in self.scene(win) if i[0] == "assetCardName"][:n]))
            # A card's picture is above its name.
            points = [(c[1] + c[3] // 2, c[2] - 40) for c in cards]
            d.click(*points[0])
            for point in points[1:]:
                d.run(["xdotool", "mousemove", str(int(point[0])), str(int(point[1]))])
                time.sleep(0.2)
                d.run(["xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"])
                time.sleep(0.3)
            return points

        def imported():
            win = self.desktop.windows()[0]
            state["win"] = win
            self.import_folder(win, first, empty=True)
            self.wait_rows(library(), "the imported pictures", "deleted_at IS NULL", count)
            g = self.grid_rect(win)
            # The cards fill the grid's top rows.
            cards = (g[0], g[1], g[2], 200)
            self.wait_screen("the cards in the grid", lambda img: pixels.fraction(img, cards, pixels.SATURATED) > 0.05)
            rest(win)
            state["grid"] = self.capture()
            return "%d assets in %s" % (count, library())

        def dialog_over_cards():
            win, before = state["win"], state["grid"]
            # The help button at the foot of the activity bar.
            self.click_until("the Help Center over the dimmed grid", (win.x + 24, win.y + win.h - 28),
                             lambda img: self.dimmed(before, img, win))
            self.wait_still("the Help Center's entrance")
            # The centred Help Center's navigation lies over the grid's first column of cards:
            # its second row ("Suggestion").
            left = win.x + (win.w - 920) // 2
            top = win.y + (win.h - 740) // 2
            point = (left + 20 + 105, top + 180)
            d.click(*point)
            time.sleep(0.5)
            self.save_picture("%02d-help-center-clicked" % self.step_no)
            d.key("ctrl+a")
            time.sleep(0.3)
            d.key("Delete")
            time.sleep(1.5)
            trashed = self.count(library(), "deleted_at IS NOT NULL")
            if trashed:
                raise StepFailed("Ctrl+A and Delete over the Help Center moved %d assets to the Trash" % trashed)
            d.key("Escape")
            self.wait_screen("the Help Center to close on Escape", lambda img: not self.dimmed(before, img, win))
            # Nothing behind was selected: the grid and the details look as before. The pointer
            # rested over a card while the Help Center closed; it leaves across that card, so
            # the card hears it go and folds its hover buttons (they fold on a short delay).
            d.move(*point)
            rest(win)
            g = self.grid_rect(win)
            area = (g[0], g[1], win.x + win.w - g[0], g[3])
            seen = []

            def as_before(img):
                changed, _ = pixels.difference(before, img, area, step=2)
                seen.append(changed)
                return changed <= 0.004
            try:
                self.wait_screen("the grid as it was before the Help Center", as_before, timeout=5.0)
            except StepFailed:
                raise StepFailed("the grid changed behind the Help Center (%.1f%% of it)" % (seen[-1] * 100))
            return "clicked %d,%d in the Help Center, Ctrl+A, Delete: nothing trashed, grid unchanged" % point

        def settings_window():
            """Ctrl+Comma opens the settings window on General and Escape closes it; Preferences at
            the foot of the activity bar opens it on General too, a click on Grid shows that page;
            Report an Issue opens the help center above it and Escape closes only that; on Backup a
            snapshot is made and restored through its confirmation; on Security a master password
            is set, then turned off through the unlock prompt and the confirmation; Escape closes
            it; the control bar's Grid settings button opens it on Grid."""
            win = state["win"]
            rest(win)

            def shown():
                return any(i[0] == "settingsSidebar" for i in self.scene(win))

            # Ctrl+Comma works after the dialogs of the steps before, with no click in between.
            d.key("ctrl+comma")
            first = self.find_item(win, "settingsCategoryHeader", timeout=10)[5]
            d.key("Escape")
            wait_until("the settings window to close", 10, lambda: not shown(), interval=0.3)
            d.click(*self.middle(self.settled_item(win, "activityPreferences")))
            general = self.find_item(win, "settingsCategoryHeader", timeout=10)[5]
            if general != first:
                raise StepFailed("Preferences opened the settings on %r, Ctrl+Comma on %r" % (general, first))
            self.wait_still("the settings window's entrance")
            self.save_picture("%02d-settings-general" % self.step_no)
            # Report an Issue opens the help center on its bug form above the window; Escape
            # closes the help center alone, and the window keeps its page.
            d.click(*self.middle(self.scroll_to_item(win, "generalSettingsPage", "reportIssueTile", None)))
            self.find_item(win, "helpSection-bug", timeout=10)
            self.wait_still("the help center's entrance")
            self.save_picture("%02d-settings-report-issue" % self.step_no)
            d.key("Escape")
            wait_until("the help center to close", 10,
                       lambda: not any(i[0] == "helpSection-bug" for i in self.scene(win)), interval=0.3)
            if not shown():
                raise StepFailed("Escape over the help center closed the settings window too")
            d.click(*self.middle(self.settled_item(win, "settingsItem:Grid")))
            grid = wait_until("the Grid page", 10, lambda: next(
                (i[5] for i in self.scene(win) if i[0] == "settingsCategoryHeader" and i[5] != general), None))
            self.save_picture("%02d-settings-grid" % self.step_no)

            # Backup: a snapshot, then its restore through the confirmation.
            lib = library()
            last_change = lambda: self.query(lib, "SELECT coalesce(max(seq), 0) FROM change_journal")[0][0]
            d.click(*self.middle(self.settled_item(win, "settingsItem:Backup")))
            d.click(*self.middle(self.settled_item(win, "backupCreateButton")))
            point = wait_until("the new recovery point", STEP_TIMEOUT, lambda: next(
                (i for i in self.scene(win) if i[0].startswith("recoveryPoint:")), None))
            self.wait_still("the recovery point list")
            self.save_picture("%02d-settings-backup" % self.step_no)
            before_restore = last_change()
            d.click(*self.middle(self.settled_item(win, "recoveryPointRestore")))
            self.find_item(win, "confirmButton", timeout=10)
            self.wait_still("the restore confirmation")
            self.save_picture("%02d-settings-restore-confirmation" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "confirmButton")))
            wait_until("the restore to reach the library", STEP_TIMEOUT, lambda: last_change() > before_restore or None)

            # Security: a master password set, then turned off through the unlock prompt and the
            # confirmation.
            password = "settings-secret-9"
            hashed = lambda: self.query(lib, "SELECT count(*) FROM settings WHERE key = "
                                             "'library.security.master_password_hash'")[0][0]
            d.click(*self.middle(self.settled_item(win, "settingsItem:Security")))
            d.click(*self.middle(self.settled_item(win, "securitySetupButton")))
            self.fill_field(win, "securityNewField", password)
            self.fill_field(win, "securityConfirmField", password)
            d.click(*self.middle(self.settled_item(win, "securitySubmitButton")))
            wait_until("the master password to be set", STEP_TIMEOUT, lambda: hashed() == 1 or None)
            self.find_item(win, "securityStatusCard", timeout=STEP_TIMEOUT)
            self.wait_still("the status card")
            self.save_picture("%02d-settings-security-status" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "securityDisableButton")))
            self.fill_field(win, "passwordField", password)
            d.click(*self.middle(self.settled_item(win, "unlockButton")))
            self.find_item(win, "confirmButton", timeout=STEP_TIMEOUT)
            self.wait_still("the disable confirmation")
            self.save_picture("%02d-settings-disable-confirmation" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "confirmButton")))
            wait_until("the master password to be removed", STEP_TIMEOUT, lambda: hashed() == 0 or None)
            self.find_item(win, "securitySetupCard", timeout=STEP_TIMEOUT)
            d.key("Escape")
            wait_until("the settings window to close again", 10, lambda: not shown(), interval=0.3)
            # The control bar's Grid settings button opens the window on the Grid page.
            d.click(*self.middle(self.settled_item(win, "gridSettingsButton")))
            wait_until("the settings window on its Grid page", 10, lambda: next(
                (i for i in self.scene(win) if i[0] == "settingsCategoryHeader" and i[5] == grid), None))
            d.key("Escape")
            wait_until("the settings window to close a third time", 10, lambda: not shown(), interval=0.3)
            return ("Ctrl+Comma and Preferences opened %r, Report an Issue the help center above it, its Grid entry "
                    "and the control bar's button %r; a snapshot %s restored through its confirmation; a master "
                    "password set and turned off through the unlock prompt; Escape closed it"
                    % (general, grid, point[0]))

        def mobile_pairing():
            """On Apps & devices mobile access is switched on, "Connect a mobile device" shows the QR
            code, the test's phone pairs from the copied connection code and browses, the list
            shows it, and its menu's Revoke access through the confirmation ends its access."""
            win = state["win"]
            rest(win)
            d.key("ctrl+comma")
            self.find_item(win, "settingsCategoryHeader", timeout=10)
            # The entry stands below the sidebar's fold: the search brings it up.
            self.fill_field(win, "settingsSearchField", "pairing")
            d.click(*self.middle(self.settled_item(win, "settingsItem:Apps & devices")))
            d.click(*self.middle(self.settled_item(win, "mobileAccessSwitch", timeout=STEP_TIMEOUT)))
            d.click(*self.middle(self.settled_item(win, "mobilePairingConnect", timeout=STEP_TIMEOUT)))
            self.find_item(win, "mobilePairingQrBox", timeout=STEP_TIMEOUT)
            self.wait_still("the QR code")
            self.save_picture("%02d-mobile-pairing-qr" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "mobilePairingCopyCode")))
            code = wait_until("the connection code on the clipboard", 10, lambda: read_clipboard(self.desktop.display))
            invitation = json.loads(code)
            base = invitation["base_uri"]
            name = "Desktop test phone"
            status, paired = phone_request(base + "/api/mobile/pairing", "POST", {
                "invitation_id": invitation["invitation_id"], "pairing_secret": invitation["pairing_secret"],
                "device_name": name})
            if status != 200:
                raise StepFailed("the phone could not pair: %s %r" % (status, paired))
            token = paired["device_token"]
            status, page = phone_request(base + "/api/mobile/assets?limit=5", token=token)
            if status != 200 or not page.get("assets"):
                raise StepFailed("the paired phone could not browse: %s %r" % (status, page))
            self.find_item(win, "mobileDeviceCard:" + name, timeout=STEP_TIMEOUT)
            self.wait_still("the device list")
            self.save_picture("%02d-mobile-pairing-listed" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "mobileDeviceMenuButton")))
            d.click(*self.middle(self.settled_item(win, "revokeAccess")))
            self.find_item(win, "confirmButton", timeout=10)
            self.wait_still("the revoke confirmation")
            self.save_picture("%02d-mobile-pairing-revoke" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "confirmButton")))
            wait_until("the device to leave the list", STEP_TIMEOUT, lambda: not any(
                i[0] == "mobileDeviceCard:" + name for i in self.scene(win)) or None)
            status, _ = phone_request(base + "/api/mobile/assets?limit=5", token=token)
            if status != 401:
                raise StepFailed("the revoked phone still browses (status %s)" % status)
            d.key("Escape")
            wait_until("the settings window to close", 10,
                       lambda: not any(i[0] == "settingsSidebar" for i in self.scene(win)), interval=0.3)
            return "paired %r from the copied code, it browsed, the list showed it and Revoke access ended it" % name

        def automations():
            """The Beta features page turns the automations and developer mode on; the activity bar's Automations
            shows the library's rule as a card; its menu's Run Now runs it (the rule's history
            says so); Scheduled activity in the title bar opens and Escape closes it; the Library
            entry brings the grid back."""
            win = state["win"]
            rest(win)
            d.key("ctrl+comma")
            self.find_item(win, "settingsCategoryHeader", timeout=10)
            # The entry stands below the sidebar's fold: the search brings it up.
            self.fill_field(win, "settingsSearchField", "beta")
            d.click(*self.middle(self.settled_item(win, "settingsItem:Beta features")))
            for switch in ("settingsSwitch:betaFeaturesEnabled", "settingsSwitch:automationsEnabled",
                           "settingsSwitch:developerModeEnabled"):
                d.click(*self.middle(self.settled_item(win, switch)))
                time.sleep(0.6)
            d.key("Escape")
            wait_until("the settings window to close", 10,
                       lambda: not any(i[0] == "settingsSidebar" for i in self.scene(win)), interval=0.3)
            d.click(*self.middle(self.settled_item(win, "activityAutomations", timeout=STEP_TIMEOUT)))
            card = self.find_item(win, "automationCardName", AUTOMATION_RULE_NAME)
            self.wait_still("the automation cards")
            self.save_picture("%02d-automations" % self.step_no)
            d.right_click(*self.middle(card))
            run = self.settled_item(win, "contextMenuRow_run")
            self.save_picture("%02d-automation-menu" % self.step_no)
            d.click(*self.middle(run))
            wait_until("the rule's run in its history", STEP_TIMEOUT, lambda: self.query(
                library(), "SELECT count(*) FROM automation_history WHERE rule_id = ? AND kind = 'action' AND dry_run = 0",
                (AUTOMATION_RULE_ID,))[0][0] >= 1 or None)
            d.click(*self.middle(self.settled_item(win, "workspaceScheduledActivity")))
            self.find_item(win, "scheduleActivityTitle", timeout=10)
            self.wait_still("the scheduled activity's entrance")
            self.save_picture("%02d-scheduled-activity" % self.step_no)
            d.key("Escape")
            wait_until("the scheduled activity to close", 10,
                       lambda: not any(i[0] == "scheduleActivityTitle" for i in self.scene(win)), interval=0.3)
            # New Rule: a rating chosen in the action picker and set by its stars, a schedule from
            # the trigger picker, then Save; the new rule's card shows.
            rules_before = self.query(library(), "SELECT count(*) FROM automation_rules")[0][0]
            d.click(*self.middle(self.settled_item(win, "workspaceNewRule")))
            self.find_item(win, "ruleEditorTitle", timeout=10)
            self.wait_still("the rule editor's entrance")
            self.fill_field(win, "ruleEditorName", NEW_RULE_NAME)
            d.click(*self.middle(self.settled_item(win, "ruleEditorAddAction")))
            d.click(*self.middle(self.settled_item(win, "actionPickerRow_core.asset.rating.set")))
            d.click(*self.middle(self.settled_item(win, "actionRatingStar_3")))
            # A second action, while the THEN step stands in view: it moves the assets to the trash.
            d.click(*self.middle(self.settled_item(win, "ruleEditorAddAction")))
            # It stands below the picker's fold: the search brings it up.
            self.fill_field(win, "actionPickerSearch", TRASH_ACTION_SEARCH[self.lang["language"]])
            d.click(*self.middle(self.settled_item(win, "actionPickerRow_core.asset.trash")))
            wait_until("the action picker to close", 10,
                       lambda: not any(i[0] == "actionPickerSearch" for i in self.scene(win)), interval=0.3)
            self.wait_still("the rule editor's two actions")
            d.click(*self.middle(self.settled_item(win, "ruleEditorAddTrigger")))
            self.save_picture("%02d-trigger-picker" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "triggerPickerRow_core.trigger.onSchedule")))
            self.settled_item(win, "scheduleInterval")
            self.wait_still("the rule editor")
            self.save_picture("%02d-rule-editor" % self.step_no)
            # The same draft as a flow, then over the whole window; its Close comes back.
            d.click(*self.middle(self.settled_item(win, "ruleEditorMode_1")))
            self.settled_item(win, "flowNode_action_0")
            d.click(*self.middle(self.settled_item(win, "automation-flow-expand")))
            self.find_item(win, "expandedFlowTitle", NEW_RULE_NAME, timeout=10)
            self.settled_item(win, "flowMinimap")
            self.wait_still("the full-screen flow")
            self.save_picture("%02d-rule-flow" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "expandedFlowClose")))
            wait_until("the full-screen flow to close", 10,
                       lambda: not any(i[0] == "expandedFlowTitle" for i in self.scene(win)), interval=0.3)
            # It also trashes: Save stores it off and asks for the approval,
            # which is refused, so it stays off; its card's Run Now asks again, refused again, and
            # nothing reaches the trash.
            trashed_before = self.query(library(), "SELECT count(*) FROM assets WHERE deleted_at IS NOT NULL")[0][0]
            d.click(*self.middle(self.settled_item(win, "ruleEditorSave")))
            self.settled_item(win, "confirmButton")
            self.wait_still("the approval's entrance")
            self.save_picture("%02d-rule-approval" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "cancelButton")))
            wait_until("the rule editor to close", 10,
                       lambda: not any(i[0] == "ruleEditorTitle" for i in self.scene(win)), interval=0.3)
            card = self.find_item(win, "automationCardName", NEW_RULE_NAME)
            wait_until("the new rule in the library, switched off", 10, lambda: self.query(
                library(), "SELECT count(*) FROM automation_rules")[0][0] == rules_before + 1 or None)
            run_now = [i for i in self.scene(win) if i[0] == "automationRunNow"
                       and card[1] <= i[1] < card[1] + 400 and card[2] < i[2] < card[2] + 260]
            if not run_now:
                raise StepFailed("no Run Now on the new rule's card")
            d.click(*self.middle(run_now[0]))
            self.settled_item(win, "confirmButton")
            d.click(*self.middle(self.settled_item(win, "cancelButton")))
            wait_until("the approval to close", 10,
                       lambda: not any(i[0] == "confirmButton" for i in self.scene(win)), interval=0.3)
            if self.query(library(), "SELECT count(*) FROM assets WHERE deleted_at IS NOT NULL")[0][0] != trashed_before:
                raise StepFailed("a run not approved moved assets to the trash")
            d.click(*self.middle(self.settled_item(win, "activityLibrary")))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            return ("the rule's card, its Run Now recorded in its history, the scheduled activity opened and closed; "
                    "a new rule made in the editor through both pickers, seen as a flow and full screen, shows as a card; "
                    "it trashes, so its save and its Run Now ask for the approval, and refused, nothing is trashed")

        def automation_inspector():
            """The activity bar's Automations; a click on the rule's card opens its inspector, which
            names the rule and offers its actions; the inspector's close button shuts it; the
            Library entry brings the grid back."""
            win = state["win"]
            rest(win)
            d.click(*self.middle(self.settled_item(win, "activityAutomations", timeout=STEP_TIMEOUT)))
            self.find_item(win, "automationCardName", AUTOMATION_RULE_NAME)
            d.click(*self.middle(self.settled_item(win, "automationCardName")))
            self.find_item(win, "automationInspectorName", AUTOMATION_RULE_NAME)
            self.settled_item(win, "automationInspectorActions")
            self.wait_still("the rule's inspector")
            self.save_picture("%02d-rule-inspector" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "automationInspectorClose")))
            wait_until("the rule's inspector to close", 10,
                       lambda: not any(i[0] == "automationInspectorName" for i in self.scene(win)), interval=0.3)
            d.click(*self.middle(self.settled_item(win, "activityLibrary")))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            return "a click on the rule's card opened its inspector naming it; its close button shut it"

        def extensions():
            """The activity bar's Extensions; Install local extension chooses the test's signed
            package in the file dialog; its review's approval enables Install and enable; the card
            shows it enabled with the tile of its capability; the workspace stays open for the
            inspector's step."""
            win = state["win"]
            rest(win)
            package = os.path.join(self.home, "plugins-to-install", "sky.quonta-plugin")
            with open(os.path.join(FIXTURES, "sky.quonta-plugin"), "rb") as f:
                write_file(package, f.read())
            d.click(*self.middle(self.settled_item(win, "activityExtensions", timeout=STEP_TIMEOUT)))
            d.click(*self.middle(self.settled_item(win, "installLocalExtension", timeout=STEP_TIMEOUT)))
            listing = self.type_file_dialog_path(win, package)
            wait_until("the file dialog to close", STEP_TIMEOUT,
                       lambda: not any(i[0] == listing[0] for i in self.scene(win)))
            self.find_item(win, "pluginReviewTitle", "Desktop sky tagger")
            self.wait_still("the package's review")
            d.click(*self.middle(self.settled_item(win, "pluginReviewApprove")))
            time.sleep(0.4)
            self.save_picture("%02d-plugin-review" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "pluginReviewInstall")))
            title = self.find_item(win, "extensionCardTitle", "Desktop sky tagger")
            enabled, disabled = {"en": ("Enabled", "Installed, disabled"),
                                 "fr": ("Activ\u00e9", "Install\u00e9, d\u00e9sactiv\u00e9")}[self.lang["language"]]
            self.find_item(win, "extensionCardState", enabled)
            wait_until("the tile of the package's capability", STEP_TIMEOUT,
                       lambda: any(i[0].startswith("extension-capability-") for i in self.scene(win)) or None, interval=0.3)
            self.wait_still("the extension's card")
            self.save_picture("%02d-extensions" % self.step_no)
            return "the package reviewed and installed, its card enabled with its capability's tile"

        def extension_inspector():
            """On the extensions workspace the install left open: the capability's tile opens its
            details, Close shuts them; a click on the card opens the inspector, ready to use, with
            Disable; its close button shuts it; the card's menu disables the package (confirmed),
            then removes it (confirmed); the Library entry brings the grid back."""
            win = state["win"]
            enabled, disabled = {"en": ("Enabled", "Installed, disabled"),
                                 "fr": ("Activ\u00e9", "Install\u00e9, d\u00e9sactiv\u00e9")}[self.lang["language"]]
            ready = {"en": "Ready to use", "fr": "Pr\u00eate \u00e0 l\u2019emploi"}[self.lang["language"]]
            title = self.find_item(win, "extensionCardTitle", "Desktop sky tagger")
            tile = wait_until("the capability's tile", STEP_TIMEOUT, lambda: next(
                (i for i in self.scene(win) if i[0].startswith("extension-capability-")), None), interval=0.3)
            d.click(*self.middle(self.settled_item(win, tile[0])))
            self.find_item(win, "capabilityDetailsTitle", "Desktop sky tagger", timeout=10)
            self.wait_still("the capability's details")
            self.save_picture("%02d-capability-details" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "capabilityDetailsClose")))
            wait_until("the capability's details to close", 10,
                       lambda: not any(i[0] == "capabilityDetailsTitle" for i in self.scene(win)), interval=0.3)
            d.click(*self.middle(title))
            self.find_item(win, "extensionInspectorBanner", ready)
            self.find_item(win, "extensionInspectorTitle", "Desktop sky tagger")
            self.settled_item(win, "extensionInspectorDisable")
            self.wait_still("the extension's inspector")
            self.save_picture("%02d-extension-panel" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "extensionInspectorClose")))
            wait_until("the extension's inspector to close", 10,
                       lambda: not any(i[0] == "extensionInspectorTitle" for i in self.scene(win)), interval=0.3)
            for row, label in (("contextMenuRow_toggle", disabled), ("contextMenuRow_remove", None)):
                d.right_click(*self.middle(title))
                d.click(*self.middle(self.settled_item(win, row)))
                d.click(*self.middle(self.settled_item(win, "confirmButton")))
                if label:
                    self.find_item(win, "extensionCardState", label)
                else:
                    wait_until("the removed extension's card to go", STEP_TIMEOUT,
                               lambda: not any(i[0] == "extensionCard" for i in self.scene(win)), interval=0.4)
            d.click(*self.middle(self.settled_item(win, "activityLibrary")))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            return ("the tile opened the capability's details; a click on the card opened its inspector, ready, "
                    "and its close shut it; disabled and removed through the card's menu")

        def hover_magnifier():
            # The grid as it stands now: the steps before may have changed the library.
            win = state["win"]
            rest(win)
            before = self.capture()
            card = self.settled_item(win, "assetGridItemCard")
            d.move(card[1] + card[3] // 2 - 10, card[2] + card[4] // 2)
            d.move(card[1] + card[3] // 2, card[2] + card[4] // 2)
            trigger = self.find_item(win, "magnifierTrigger", timeout=10)
            # Resting on the picture card's magnifier dims the window and opens the box.
            d.move(*self.middle(trigger))
            box = self.find_item(win, "hoverImageOverlayBox", timeout=10)
            # Measured beside the box: a bright picture as wide as the grid outweighs the dimmed
            # rest of the window.
            beside = (win.x, win.y, max(48, box[1] - win.x), win.h)

            def dimmed_beside(img):
                was, now = pixels.mean_luma(before, beside), pixels.mean_luma(img, beside)
                return now < was * 0.88 and was - now > 3
            self.wait_screen("the window dimmed behind the picture's box", dimmed_beside)
            self.wait_still("the box's entrance")
            self.save_picture("%02d-hover-image-overlay" % self.step_no)
            # Going away before ever entering the box closes it after the jump delay: the pointer
            # rests beside the box, wherever the box opened (a box as wide as the grid reaches the
            # usual resting place).
            inside = lambda x, y: box[1] <= x <= box[1] + box[3] and box[2] <= y <= box[2] + box[4]
            spot = next(p for p in ((win.x + 148, win.y + win.h - 120), (win.x + win.w - 60, win.y + win.h - 60))
                        if not inside(*p))
            d.move(*spot)
            self.wait_still("the window")
            wait_until("the box to close", 10,
                       lambda: not any(i[0] == "hoverImageOverlayBox" for i in self.scene(win)), interval=0.3)
            self.wait_screen("the window no longer dimmed", lambda img: not self.dimmed(before, img, win))
            return "the box at %d,%d (%dx%d) opened from the magnifier and closed when the pointer left" % box[1:5]

        def delete_undo():
            win = state["win"]
            g = self.grid_rect(win)
            d.click(g[0] + 80, g[1] + 130)
            time.sleep(0.6)
            d.key("Delete")
            self.wait_rows(library(), "the asset in the Trash", "deleted_at IS NOT NULL", 1)
            # The sidebar counts what the engine holds: the first delete already shows.
            self.sidebar_count(win, TRASH_LABELS, "1", "the sidebar's Trash count after the first delete")
            box, undo = self.wait_screen("the Item removed toast with Undo", lambda img: self.toast_action(img, win),
                                         timeout=10)
            self.save_picture("%02d-item-removed-toast" % self.step_no)
            d.click(undo[0] + undo[2] / 2, undo[1] + undo[3] / 2)
            self.wait_rows(library(), "the asset back from the Trash", "deleted_at IS NULL", count)
            self.sidebar_count(win, TRASH_LABELS, "0", "the sidebar's Trash count after Undo")
            return "toast at %s, Undo at %s: the asset is back; the Trash counted 1, then 0" % (box, undo)

        def batch_panel():
            """Ctrl+click three cards: the details pane shows the selection; its heart makes all
            three favourites (the database follows); a right click on the selection and "Remove
            all from favorites" takes the flag off all three; "Regenerate Thumbnail" shows its run
            in the import strip."""
            win = state["win"]
            rest(win)
            points = select_cards(win, 3)
            title = {"en": "3 selected items", "fr": "3 \u00e9l\u00e9ments s\u00e9lectionn\u00e9s"}[self.lang["language"]]
            self.find_item(win, "batchHeaderTitle", text=title)
            favourites_before = self.count(library(), "is_favorite = 1 AND deleted_at IS NULL")
            heart = self.settled_item(win, "batchFavorite")
            time.sleep(0.5)
            d.click(*self.middle(heart))
            self.wait_rows(library(), "the three favourites", "is_favorite = 1 AND deleted_at IS NULL", favourites_before + 3)
            rest(win)
            self.save_picture("%02d-batch-heart" % self.step_no)
            d.right_click(*points[1])
            submenu = self.settled_item(win, "contextMenuRow_multi_favorite_submenu")
            d.move(*self.middle(submenu))
            time.sleep(0.4)
            d.click(*self.middle(submenu))
            row = self.settled_item(win, "contextMenuRow_multi_unfavorite_all")
            self.save_picture("%02d-batch-menu" % self.step_no)
            d.click(*self.middle(row))
            self.wait_rows(library(), "the favourites taken off", "is_favorite = 1 AND deleted_at IS NULL", favourites_before)
            rest(win)
            d.right_click(*points[1])
            row = self.settled_item(win, "contextMenuRow_multi_regenerate_thumbnails")
            d.click(*self.middle(row))
            strip_titles = {"en": ("Regenerating thumbnails", "Thumbnails regenerated"),
                            "fr": ("R\u00e9g\u00e9n\u00e9ration des miniatures", "Miniatures r\u00e9g\u00e9n\u00e9r\u00e9es")}[self.lang["language"]]
            shown = wait_until("the regeneration in the import strip", STEP_TIMEOUT,
                               lambda: next((i[5] for i in self.scene(win) if i[0] == "importStripTitle" and i[5] in strip_titles), None),
                               interval=0.1)
            self.save_picture("%02d-batch-strip" % self.step_no)
            # One card alone again for the steps that follow.
            d.click(*points[0])
            rest(win)
            return "the pane showed %r; the heart favoured three, the menu took it off; the strip read %r" % (title, shown)

        def duplicates():
            win = state["win"]
            lib = library()
            hashes = [r[0] for r in self.query(lib, "SELECT file_hash FROM assets WHERE filename IN (?, ?) "
                                                    "ORDER BY filename", ("picture-00.png", "picture-01.png"))]
            if len(hashes) != 2 or not all(hashes):
                raise StepFailed("no hashes for the two pictures: %r" % hashes)
            before = self.capture()
            self.import_folder(win, second, empty=False)

            def question(img):
                if not self.dimmed(before, img, win):
                    return None
                foot = (win.x, win.y + win.h * 3 // 4, win.w, win.h // 4)
                return self.primary_button(img, foot)
            # The first question: the incoming copy ticked as well, so the answer reads Keep Both
            # Versions. The left card is the incoming file's, in the dialog's left half.
            first_q = self.wait_screen("the first duplicate question", question)
            dialog_left = win.x + (win.w - min(1080, win.w - 48)) // 2
            d.click(dialog_left + 270, win.y + int(win.h * 0.4))
            keep = self.wait_screen("the answer to become Keep Both Versions",
                                    lambda img: (lambda b: b if b and b != first_q else None)(question(img)), timeout=10)
            self.save_picture("%02d-first-question" % self.step_no)
            d.click(keep[0] + keep[2] / 2, keep[1] + keep[3] / 2)
            both = lambda: [h for h in hashes if self.count(lib, "file_hash = ? AND deleted_at IS NULL", (h,)) == 2]
            kept = wait_until("the first answer (Keep Both) to add its file", STEP_TIMEOUT, both)
            # The second question, in turn, answered as it opens: keep the library's file only.
            time.sleep(0.8)
            skip = self.wait_screen("the second duplicate question", question)
            self.save_picture("%02d-second-question" % self.step_no)
            d.click(skip[0] + skip[2] / 2, skip[1] + skip[3] / 2)
            self.wait_screen("the second question to close", lambda img: not self.dimmed(before, img, win))
            time.sleep(1.0)
            counts = {h: self.count(lib, "file_hash = ? AND deleted_at IS NULL", (h,)) for h in hashes}
            if sorted(counts.values()) != [1, 2] or counts[kept[0]] != 2:
                raise StepFailed("each answer should settle its own file: copies per picture %r" % counts)
            total = self.count(lib, "deleted_at IS NULL")
            if total != count + 1:
                raise StepFailed("%d assets after Keep Both and a skip, expected %d" % (total, count + 1))
            return "Keep Both kept one copy, the other answer skipped its own: %r" % counts

        def escape_to_grid(win, before, grid):
            d.key("Escape")
            rest(win)

            def back(img):
                changed, _ = pixels.difference(before, img, grid, step=4)
                return True if changed < 0.02 else None
            self.wait_screen("the grid back after Escape", back)

        def detail_view():
            """A double click on a card opens the picture over the grid; Right steps to the next
            ones; Escape goes back to the grid as it was."""
            win = state["win"]
            rest(win)
            before = self.capture()
            g = self.grid_rect(win)
            grid = (g[0], g[1], g[2], g[3])
            d.double_click(g[0] + 80, g[1] + 130)

            def opened(img):
                changed, _ = pixels.difference(before, img, grid, step=4)
                return changed if changed > 0.3 else None
            shown = self.wait_screen("the detail view over the grid", opened)
            self.wait_still("the detail view")
            self.save_picture("%02d-detail-view-open" % self.step_no)
            # The rail beside the viewer: its Linked tab (with the link button) and back to
            # Related, both found through the scene probe.
            shows_link_button = lambda: any(i[0] == "contextRailLinkButton" for i in self.scene(win))
            d.click(*self.middle(self.find_item(win, "contextRailTab_linked", timeout=10)))
            wait_until("the rail's Linked tab", 10, lambda: shows_link_button() or None)
            self.save_picture("%02d-detail-view-rail-linked" % self.step_no)
            d.click(*self.middle(self.find_item(win, "contextRailTab_related", timeout=10)))
            wait_until("the rail's Related tab", 10, lambda: (not shows_link_button()) or None)
            rest(win)
            self.wait_still("the detail view")
            first = self.capture()
            # Twice: the folder holds a copy of one picture, so the first step may land on a
            # card that looks the same.
            d.key("Right")
            time.sleep(0.5)
            d.key("Right")

            def stepped(img):
                changed, _ = pixels.difference(first, img, grid, step=4)
                return changed if changed > 0.02 else None
            self.wait_screen("the next picture after Right", stepped, timeout=10)
            escape_to_grid(win, before, grid)
            return ("the viewer covered %.0f%% of the grid; the rail went to Linked and back; Right twice stepped; "
                    "Escape brought the grid back" % (shown * 100))

        def regions_tool():
            """A picture in the detail view with the pinned regions tool in the title bar, "Regions"
            from the command palette: a rectangle drawn over it, Back, "Save changes" in the
            question; the tool closes and the region is stored; Back again: the grid, where all
            assets list its asset's card."""
            win = state["win"]
            rest(win)
            g = self.grid_rect(win)
            before = self.capture()
            # A picture's card (the grid also holds the manifest's model by now); its picture is
            # above its name.
            card = wait_until("a picture's card", STEP_TIMEOUT,
                              lambda: next((i for i in self.scene(win) if i[0] == "assetCardName" and i[5].endswith(".png")), None))
            d.double_click(card[1] + card[3] // 2, card[2] - 40)

            def opened(img):
                changed, _ = pixels.difference(before, img, (g[0], g[1], g[2], g[3]), step=4)
                return changed if changed > 0.3 else None
            self.wait_screen("the picture in the detail view", opened)
            self.wait_still("the detail view")
            # The title bar offers the pinned regions tool while the picture shows.
            pinned = self.find_item(win, "pinnedTool_core.regions", timeout=10)
            self.save_picture("%02d-pinned-tools" % self.step_no)
            d.key("ctrl+shift+p")
            self.find_item(win, "commandPaletteField", timeout=10)
            d.type("Regions")
            time.sleep(0.6)
            d.key("Return")
            self.find_item(win, "mediaToolHud", timeout=10)
            d.click(*self.middle(self.settled_item(win, "regionModeR")))
            canvas = self.settled_item(win, "regionEditorCanvas")
            picture = self.find_item(win, "imagePreviewPicture")
            # Across the middle of the picture, as a hand drags: pressed, moved in steps, let go.
            cx, cy = self.middle(picture)
            dx, dy = max(8, picture[3] // 4), max(8, picture[4] // 4)
            d.run(["xdotool", "mousemove", str(cx - dx), str(cy - dy)])
            time.sleep(0.2)
            d.run(["xdotool", "mousedown", "1"])
            for i in range(1, 9):
                d.run(["xdotool", "mousemove", str(cx - dx + 2 * dx * i // 8), str(cy - dy + 2 * dy * i // 8)])
                time.sleep(0.05)
            d.run(["xdotool", "mouseup", "1"])
            self.find_item(win, "regionDraftControls", timeout=10)
            time.sleep(0.4)
            self.save_picture("%02d-region-draft" % self.step_no)
            d.click(*self.middle(self.find_item(win, "backButton", timeout=10)))
            save = self.settled_item(win, "saveChangesButton")
            self.save_picture("%02d-unsaved-region-question" % self.step_no)
            d.click(*self.middle(save))
            self.wait_rows(library(), "the region asset", "file_path LIKE 'quonta://derived/%'", 1)
            wait_until("the regions tool to close", STEP_TIMEOUT,
                       lambda: not any(i[0] == "regionEditorCanvas" for i in self.scene(win)) or None)
            name = self.query(library(), "SELECT title FROM assets WHERE file_path LIKE 'quonta://derived/%'")[0][0]
            d.click(*self.middle(self.find_item(win, "backButton", timeout=10)))
            wait_until("the grid back after the second Back", STEP_TIMEOUT,
                       lambda: not any(i[0] == "detailCover" for i in self.scene(win)) or None)
            # The grid shows a folder the region is not in: the library's first row, all assets.
            rows = [i for i in self.scene(win) if i[0] == "rowLabel"]
            if not rows:
                raise StepFailed("no sidebar rows to show all assets")
            d.click(*self.middle(min(rows, key=lambda i: i[2])))
            card = wait_until("the region's card in the grid", STEP_TIMEOUT,
                              lambda: next((i for i in self.scene(win) if i[0] == "assetCardName" and name in i[5]), None))
            rest(win)
            self.save_picture("%02d-region-in-grid" % self.step_no)
            return "pinned tool at %s; drew %r over the picture at %s; saved through the question; its card at %s" % (
                pinned[1:3], name, canvas[1:5], card[1:3])

        def menu_open_detail():
            """A right click on a card opens its menu at the pointer; its first row opens the
            card in the detail view; Escape goes back to the grid."""
            win = state["win"]
            rest(win)
            before = self.capture()
            g = self.grid_rect(win)
            grid = (g[0], g[1], g[2], g[3])
            at = (g[0] + 80, g[1] + 130)
            d.right_click(*at)
            # The menu opens down and to the right of the pointer, 300 wide.
            panel = (at[0], at[1], 300, 300)

            def menu(img):
                changed, _ = pixels.difference(before, img, panel, step=3)
                return changed if changed > 0.3 else None
            self.wait_screen("the card's menu at the pointer", menu, timeout=10)
            self.wait_still("the card's menu")
            self.save_picture("%02d-asset-menu" % self.step_no)
            shown = self.capture()
            # The menu moves up where it would not fit below the pointer: its first row is
            # found through the scene probe.
            d.click(*self.middle(self.find_item(win, "contextMenuRow_open_detail", timeout=10)))

            def opened(img):
                changed, _ = pixels.difference(shown, img, grid, step=4)
                covered, _ = pixels.difference(before, img, grid, step=4)
                return covered if covered > 0.3 and changed > 0.05 else None
            covered = self.wait_screen("the detail view from the menu's first row", opened)
            self.wait_still("the detail view")
            self.save_picture("%02d-detail-from-menu" % self.step_no)
            escape_to_grid(win, before, grid)
            return "menu at %s; its first row opened the viewer over %.0f%% of the grid" % (at, covered * 100)

        def menu_open_graph():
            """A card's menu, "Open graph": the card's relationship graph over the center panel,
            its box on the canvas; the title bar's Back brings the grid back as it was."""
            win = state["win"]
            rest(win)
            before = self.capture()
            g = self.grid_rect(win)
            grid = (g[0], g[1], g[2], g[3])
            d.right_click(g[0] + 80, g[1] + 130)
            d.click(*self.middle(self.find_item(win, "contextMenuRow_open_graph", timeout=10)))
            box = wait_until("a box of the graph", STEP_TIMEOUT,
                             lambda: next((i for i in self.scene(win) if i[0].startswith("graphBox_") and i[3] > 0), None))
            self.find_item(win, "graphStatus", timeout=10)
            self.wait_still("the graph")
            self.save_picture("%02d-asset-graph" % self.step_no)
            d.click(*self.middle(self.find_item(win, "backButton", timeout=10)))
            rest(win)

            def back(img):
                changed, _ = pixels.difference(before, img, grid, step=4)
                return True if changed < 0.02 else None
            self.wait_screen("the grid back after Back", back)
            # The probe writes the scene now and then: its next write no longer lists a box.
            try:
                wait_until("the graph's boxes gone", 10,
                           lambda: (not any(i[0].startswith("graphBox_") for i in self.scene(win))) or None)
            except StepFailed:
                raise StepFailed("the graph's boxes stayed after Back")
            return "the graph showed %s at %s; Back brought the grid back" % (box[0], self.middle(box))

        def open_reference_picker(win):
            """The first card's Link submenu, "Add references…": the picker over the window."""
            rest(win)
            g = self.grid_rect(win)
            d.right_click(g[0] + 80, g[1] + 130)
            link = self.find_item(win, "contextMenuRow_link_menu", timeout=10)
            d.move(*self.middle(link))
            time.sleep(0.4)
            d.move(self.middle(link)[0] + 2, self.middle(link)[1])
            references = self.find_item(win, "contextMenuRow_link_add_reference", timeout=10)
            d.move(*self.middle(references))
            d.click(*self.middle(references))

        def link_first_card_as_reference(win, lib):
            """The first card's Link submenu, "Add references…", the picker's first card saved;
            waits for the link in the library. The picked card and the count of reference links."""
            open_reference_picker(win)
            card = self.find_item(win, "assetPickerCard", timeout=STEP_TIMEOUT)
            self.save_picture("%02d-relationship-picker" % self.step_no)
            d.click(*self.middle(card))
            time.sleep(0.4)
            d.click(*self.middle(self.find_item(win, "assetPickerSelect", timeout=10)))
            links = lambda: self.query(lib, "SELECT count(*) FROM asset_relationships WHERE role = 'reference'")[0][0]
            wait_until("the reference link in the library", STEP_TIMEOUT, lambda: links() == 1 or None)
            return card, links

        def link_references_undo():
            """A card's Link submenu, "Add references…": the picker over the window, a card picked
            in its grid and saved; the link is in the library, and the toast's Undo takes it away."""
            win = state["win"]
            lib = library()
            card, links = link_first_card_as_reference(win, lib)
            box, undo = self.wait_screen("the links toast with Undo", lambda img: self.toast_action(img, win), timeout=10)
            self.save_picture("%02d-links-toast" % self.step_no)
            d.click(undo[0] + undo[2] / 2, undo[1] + undo[3] / 2)
            wait_until("the link undone", STEP_TIMEOUT, lambda: links() == 0 or None)
            rest(win)
            return "picker at %s; one reference link made, Undo at %s took it away" % (self.middle(card), undo)

        def rail_link_button(win):
            """The rail's Linked tab opened once the rail has read the asset and stands still,
            and its link button: a click made while the rail still reads or lays itself out
            lands on a tab that is rebuilt or moves, and the rail stays on Related."""
            def read():
                names = {i[0] for i in self.scene(win)}
                return bool(names & {"contextRailEmpty", "contextRailList", "contextRailFailed"}) or None
            wait_until("the rail to read the asset", STEP_TIMEOUT, read)
            self.wait_still("the detail view")
            d.click(*self.middle(self.settled_item(win, "contextRailTab_linked", timeout=STEP_TIMEOUT)))
            return self.settled_item(win, "contextRailLinkButton", timeout=STEP_TIMEOUT)

        def link_import_files():
            """The reference picker's "Import files…": the program's file chooser, a folder typed
            into its path, the one new picture there double-clicked. The library holds it, linked
            to the card as a reference; the toast's Undo takes the link away and the picture stays."""
            win = state["win"]
            lib = library()
            folder = os.path.join(self.tmp, "link-import")
            write_file(os.path.join(folder, "linked-import.png"), png_bytes(90))
            links = lambda: self.query(lib, "SELECT count(*) FROM asset_relationships WHERE role = 'reference'")[0][0]
            imported = lambda: self.query(lib, "SELECT count(*) FROM assets WHERE filename = 'linked-import.png'")[0][0]
            before = links()
            open_reference_picker(win)
            d.click(*self.middle(self.settled_item(win, "relationshipImportFiles", timeout=STEP_TIMEOUT)))
            # The path field shows the start folder: the typed one replaces it.
            d.click(*self.middle(self.settled_item(win, "fileChooserPath", timeout=STEP_TIMEOUT)))
            time.sleep(0.3)
            d.key("ctrl+a")
            d.type(folder)
            d.key("Return")
            row = wait_until("the new picture in the chooser", STEP_TIMEOUT,
                             lambda: next((i for i in self.scene(win) if i[0] == "fileChooserRow" and i[3] > 0), None))
            self.save_picture("%02d-link-import-chooser" % self.step_no)
            d.double_click(*self.middle(row))
            wait_until("the picture imported and linked", STEP_TIMEOUT,
                       lambda: (imported() == 1 and links() == before + 1) or None)
            box, undo = self.wait_screen("the links toast with Undo", lambda img: self.toast_action(img, win), timeout=10)
            self.save_picture("%02d-link-imported" % self.step_no)
            d.click(undo[0] + undo[2] / 2, undo[1] + undo[3] / 2)
            wait_until("the link undone", STEP_TIMEOUT, lambda: links() == before or None)
            rest(win)
            return "the chooser's row at %s imported the picture as a reference; Undo at %s took the link away" % (
                self.middle(row), undo)

        def rail_link_undo():
            """The rail beside an open picture: its Linked tab's link button, the menu's "Add
            versions…", a card picked in the picker and saved; the link is in the library and
            the rail shows its tile; the toast's Undo takes it away and the rail, read again,
            goes back to Related; Escape goes back to the grid."""
            win = state["win"]
            lib = library()
            rest(win)
            before = self.capture()
            g = self.grid_rect(win)
            grid = (g[0], g[1], g[2], g[3])
            d.double_click(g[0] + 80, g[1] + 130)
            d.click(*self.middle(rail_link_button(win)))
            d.click(*self.middle(self.find_item(win, "contextMenuRow_link_add_version", timeout=10)))
            card = self.find_item(win, "assetPickerCard", timeout=STEP_TIMEOUT)
            self.save_picture("%02d-rail-link-picker" % self.step_no)
            d.click(*self.middle(card))
            time.sleep(0.4)
            d.click(*self.middle(self.find_item(win, "assetPickerSelect", timeout=10)))
            links = lambda: self.query(lib, "SELECT count(*) FROM asset_relationships WHERE role = 'version'")[0][0]
            wait_until("the version link in the library", STEP_TIMEOUT, lambda: links() == 1 or None)
            tile = self.find_item(win, "contextRailTile", timeout=10)
            box, undo = self.wait_screen("the links toast with Undo", lambda img: self.toast_action(img, win), timeout=10)
            self.save_picture("%02d-rail-linked" % self.step_no)
            d.click(undo[0] + undo[2] / 2, undo[1] + undo[3] / 2)
            wait_until("the link undone", STEP_TIMEOUT, lambda: links() == 0 or None)
            # Read again with no link left, the rail moves to Related: the link button goes.
            linking = lambda: any(i[0] == "contextRailLinkButton" for i in self.scene(win))
            wait_until("the rail without the link", 10, lambda: (not linking()) or None)
            self.wait_still("the detail view")
            escape_to_grid(win, before, grid)
            return "the rail's link button linked a version (tile at %s); Undo at %s took it away" % (self.middle(tile), undo)

        def rail_hide_child():
            """The rail beside an open picture links a version through its link button; the
            version's tile menu hides it from the main grid: the library lists one asset less and
            the grid, back after Escape, shows it. Opened again, the tile's Unlink brings it back
            and the grid is as it was."""
            win = state["win"]
            lib = library()
            rest(win)
            before = self.capture()
            g = self.grid_rect(win)
            grid = (g[0], g[1], g[2], g[3])
            listed = lambda: self.query(lib, "SELECT count(*) FROM assets WHERE deleted_at IS NULL AND hiding_links = 0")[0][0]
            links = lambda: self.query(lib, "SELECT count(*) FROM asset_relationships WHERE role = 'version'")[0][0]
            shown, versions = listed(), links()
            d.double_click(g[0] + 80, g[1] + 130)
            d.click(*self.middle(rail_link_button(win)))
            d.click(*self.middle(self.find_item(win, "contextMenuRow_link_add_version", timeout=10)))
            card = self.find_item(win, "assetPickerCard", timeout=STEP_TIMEOUT)
            d.click(*self.middle(card))
            time.sleep(0.4)
            d.click(*self.middle(self.find_item(win, "assetPickerSelect", timeout=10)))
            wait_until("the version link in the library", STEP_TIMEOUT, lambda: links() == versions + 1 or None)
            tile = self.find_item(win, "contextRailTile", timeout=10)
            self.wait_still("the detail view")
            d.right_click(*self.middle(tile))
            hide = self.find_item(win, "contextMenuRow_relationship_toggle_grid_visibility", timeout=10)
            self.save_picture("%02d-rail-tile-menu" % self.step_no)
            d.click(*self.middle(hide))
            wait_until("the version hidden from the grid", STEP_TIMEOUT, lambda: listed() == shown - 1 or None)
            self.wait_still("the detail view")
            d.key("Escape")
            rest(win)

            def changed(img):
                moved, _ = pixels.difference(before, img, grid, step=4)
                return True if moved >= 0.02 else None
            self.wait_screen("the grid back after Escape, one card less", changed)
            self.save_picture("%02d-grid-without-the-child" % self.step_no)
            hidden = listed()
            # Unlinked, the child is back and the grid is as it was.
            d.double_click(g[0] + 80, g[1] + 130)
            rail_link_button(win)
            tile = self.settled_item(win, "contextRailTile", timeout=STEP_TIMEOUT)
            d.right_click(*self.middle(tile))
            d.click(*self.middle(self.find_item(win, "contextMenuRow_relationship_unlink", timeout=10)))
            wait_until("the version unlinked and listed again", STEP_TIMEOUT,
                       lambda: (links() == versions and listed() == shown) or None)
            self.wait_still("the detail view")
            escape_to_grid(win, before, grid)
            return "the version's tile menu at %s hid it (%d assets listed, %d before); Unlink brought it back" % (
                self.middle(hide), hidden, shown)

        def explorer_follow_escape():
            """A card linked to another through its Link submenu, then opened; the rail's Linked
            tab, its explorer button: the explorer window, its References with the linked asset's
            tile; the tile followed (the way back shows), Escape closes the window over the detail
            view."""
            win = state["win"]
            lib = library()
            rest(win)
            before = self.capture()
            g = self.grid_rect(win)
            grid = (g[0], g[1], g[2], g[3])
            link_first_card_as_reference(win, lib)
            rest(win)
            d.double_click(g[0] + 80, g[1] + 130)
            # The rail lays itself out as the viewer opens: its Linked tab once it stands still.
            entry = None
            for _ in range(3):
                d.click(*self.middle(self.settled_item(win, "contextRailTab_linked", timeout=STEP_TIMEOUT)))
                try:
                    entry = self.settled_item(win, "assetExplorerEntryButton", timeout=5)
                    break
                except StepFailed:
                    continue
            if entry is None:
                raise StepFailed("the rail's Linked tab showed no explorer button")
            self.save_picture("%02d-rail-linked" % self.step_no)
            d.click(*self.middle(entry))
            # A reference shows under References.
            d.click(*self.middle(self.settled_item(win, "explorerView_related", timeout=STEP_TIMEOUT)))
            tile = wait_until("a tile of the explorer", STEP_TIMEOUT,
                              lambda: next((i for i in self.scene(win) if i[0].startswith("assetExplorerResult:") and i[3] > 0), None))
            self.wait_still("the explorer")
            self.save_picture("%02d-asset-explorer" % self.step_no)
            d.click(*self.middle(self.settled_item(win, tile[0])))
            self.find_item(win, "assetExplorerBack", timeout=STEP_TIMEOUT)
            self.save_picture("%02d-explorer-followed" % self.step_no)
            d.key("Escape")
            wait_until("the explorer closed", STEP_TIMEOUT,
                       lambda: None if any(i[0] == "assetExplorerSurface" for i in self.scene(win)) else True)
            d.key("Escape")
            rest(win)

            def back(img):
                changed, _ = pixels.difference(before, img, grid, step=4)
                return True if changed < 0.05 else None
            self.wait_screen("the grid back after Escape", back)
            return "the explorer showed %s; following it offered the way back; Escape closed it" % tile[0]

        def link_saved_in_place():
            """A card's details: the Links field's Add Link, an address typed, Save, whose button
            lies over the grid's cards. The link is stored on that asset, and the selection stays
            on it: the press of Save never reaches the card behind the popup."""
            win = state["win"]
            lib = library()
            rest(win)
            g = self.grid_rect(win)
            d.click(g[0] + 80, g[1] + 130)
            named = wait_until("the details of the clicked card", STEP_TIMEOUT,
                               lambda: next((i for i in self.scene(win) if i[0] == "field_filename" and i[5]), None))
            shown = named[5]
            # The Links field lies below the panel's fold: the wheel over the panel brings it up.
            panel = self.find_item(win, "detailsContent", timeout=10)
            add = None
            for _ in range(30):
                add = next((i for i in self.scene(win) if i[0] == "detailsAddLink"), None)
                if self.shows_whole(add, panel):
                    break
                d.move(*self.middle(panel))
                d.run(["xdotool", "click", "5"])
                time.sleep(0.4)
            if not self.shows_whole(add, panel):
                raise StepFailed("the details panel's Add Link did not come into view")
            d.click(*self.middle(add))
            self.fill_field(win, "linkEditorUrl", "https://www.debian.org/")
            save = self.settled_item(win, "linkEditorSave")
            self.save_picture("%02d-add-link" % self.step_no)
            d.click(*self.middle(save))
            wait_until("the link to be stored", STEP_TIMEOUT,
                       lambda: self.query(lib, "SELECT filename FROM assets WHERE links LIKE ?", ("%www.debian.org%",)) or None)
            stored = self.query(lib, "SELECT filename FROM assets WHERE links LIKE ?", ("%www.debian.org%",))
            # The panel follows a changed selection within a frame or two; a moment shows it.
            time.sleep(1.5)
            self.save_picture("%02d-link-saved" % self.step_no)
            now = next((i[5] for i in self.scene(win) if i[0] == "field_filename"), None)
            if now != shown:
                raise StepFailed("after Save the details panel moved from %r to %r: the press reached the card behind"
                                 % (shown, now))
            if not any(shown.startswith(os.path.splitext(r[0])[0]) for r in stored):
                raise StepFailed("the link was stored on %r, not on the shown %r" % (stored, shown))
            return "Save at %s stored the link on %r; the panel stayed on it" % (self.middle(save), shown)

        def folder_export_disk():
            """The sidebar's "pictures" folder: its menu's Export, "Export to Disk", a destination
            through the real folder dialog; the folder lands there with its pictures."""
            win = state["win"]
            target = os.path.join(self.tmp, "exported", "here")
            os.makedirs(target, exist_ok=True)
            rest(win)
            row = self.scroll_to_item(win, "libraryPanelList", "folderRow", "pictures")
            before = self.capture()
            d.right_click(*self.middle(row))
            d.move(*self.middle(self.find_item(win, "contextMenuRow_export_submenu", timeout=10)))
            d.click(*self.middle(self.find_item(win, "contextMenuRow_export_disk", timeout=10)))
            dialog = self.wait_screen("the folder dialog (after Export to Disk)", lambda img: self.folder_dialog(before, win))
            self.choose_folder(dialog, target, win, before)
            copied = os.path.join(target, "pictures")
            files = wait_until("the folder copied to disk", STEP_TIMEOUT,
                               lambda: (os.path.isdir(copied) and sorted(os.listdir(copied))) or None)
            self.save_picture("%02d-folder-exported" % self.step_no)
            return "\"pictures\" copied to disk with %d files" % len(files)

        def asset_export_disk():
            """A card's menu: Export, "Export to Disk"; the options dialog, its destination through
            the real folder dialog, Export; the copy lands there and the strip tells its end."""
            win = state["win"]
            target = os.path.join(self.tmp, "exported", "asset")
            os.makedirs(target, exist_ok=True)
            rest(win)
            g = self.grid_rect(win)
            at = (g[0] + 80, g[1] + 130)
            d.right_click(*at)
            # Where the row rests once the menu's entrance is over (the probe's first write can be
            # from its slide-in, and the pointer then lands on another row); the submenu opens to
            # a pointer that moves over the row, as a hand does.
            # The first menu of a run is compiled on the spot: on a machine running the whole
            # suite that can take longer than a screen that is already made.
            row = self.middle(self.settled_item(win, "contextMenuRow_export_submenu", timeout=STEP_TIMEOUT))
            d.move(*row)
            d.move(row[0] + 2, row[1])
            disk = self.find_item(win, "contextMenuRow_export_disk", timeout=10)
            d.move(*self.middle(disk))
            d.click(*self.middle(disk))
            self.find_item(win, "exportDialogTitle", timeout=10)
            self.wait_still("the export dialog")
            self.save_picture("%02d-export-dialog" % self.step_no)
            before = self.capture()
            d.click(*self.middle(self.settled_item(win, "exportChooseDestination")))
            dialog = self.wait_screen("the folder dialog (from the export dialog)", lambda img: self.folder_dialog(before, win))
            self.choose_folder(dialog, target, win, before)
            self.find_item(win, "exportDestination", text=target, timeout=10)
            d.click(*self.middle(self.settled_item(win, "exportDialogStart")))
            files = wait_until("the asset exported to disk", STEP_TIMEOUT,
                               lambda: [f for f in os.listdir(target) if not f.startswith(".")] or None)
            wait_until("the export dialog to close", 10,
                       lambda: not any(i[0] == "exportDialogTitle" for i in self.scene(win)))
            self.wait_still("the window after the export")
            self.save_picture("%02d-asset-exported" % self.step_no)
            return "the card's Export to Disk wrote %s" % ", ".join(sorted(files))

        def folder_lock_unlock():
            """The sidebar's "pictures" folder: its menu's protection row sets a password, which
            locks it; a click shows its locked screen, whose Unlock asks for the password and
            opens the folder."""
            win = state["win"]
            lib = library()
            password = "desk-top-secret-7"
            rest(win)
            row = self.scroll_to_item(win, "libraryPanelList", "folderRow", "pictures")
            d.right_click(*self.middle(row))
            d.click(*self.middle(self.find_item(win, "contextMenuRow_manage_protection", timeout=10)))
            self.fill_field(win, "passwordField", password)
            self.fill_field(win, "confirmField", password)
            self.save_picture("%02d-set-password" % self.step_no)
            d.click(*self.middle(self.find_item(win, "protectButton", timeout=5)))
            locked = lambda: self.query(lib, "SELECT count(*) FROM folders WHERE name = 'pictures' AND is_locked = 1")[0][0] == 1 or None
            wait_until("the folder to be protected", STEP_TIMEOUT, locked)

            def lock_shown(glyph):
                # A lock or an unlock reloads the tree; the sidebar stays where it was scrolled,
                # so the row is found where it stood, without turning the wheel again.
                area = self.find_item(win, "libraryPanelList", timeout=10)
                row = next((i for i in self.scene(win) if i[0] == "folderRow" and i[5] == "pictures"), None)
                if not self.shows_whole(row, area):
                    return None
                return row if self.lock_mark(win, row) == glyph else None
            row = wait_until("the row's closed lock", STEP_TIMEOUT, lambda: lock_shown("lock"))
            rest(win)
            d.click(*self.middle(row))
            button = self.find_item(win, "unlockFolderButton")
            self.save_picture("%02d-locked-folder" % self.step_no)
            d.click(*self.middle(button))
            self.fill_field(win, "passwordField", password)
            d.key("Return")
            wait_until("the locked screen to give way to the folder", STEP_TIMEOUT,
                       lambda: not any(i[0] == "unlockFolderButton" for i in self.scene(win)))
            wait_until("the row's open lock", STEP_TIMEOUT, lambda: lock_shown("lock_open"))
            self.wait_still("the opened folder")
            self.save_picture("%02d-unlocked-folder" % self.step_no)
            return "protected \"pictures\" through its menu; its locked screen's Unlock opened it"

        def second_protection():
            """Another sidebar folder's menu protection row, once the library has its password:
            the dialog knows the password is set and asks only for the level (no password
            fields), and Protect locks that folder too."""
            win = state["win"]
            lib = library()
            names = [r[0] for r in self.query(lib, "SELECT name FROM folders WHERE name != 'pictures' AND is_locked = 0 "
                                                   "ORDER BY name")]
            folder = next((n for n in ("more", "one", "two") if n in names), names[0] if names else None)
            if folder is None:
                raise StepFailed("no second folder to protect (folders: %r)" % names)
            rest(win)
            row = self.scroll_to_item(win, "libraryPanelList", "folderRow", folder)
            d.right_click(*self.middle(row))
            d.click(*self.middle(self.find_item(win, "contextMenuRow_manage_protection", timeout=10)))
            expected = {"en": "Protect with Library Password",
                        "fr": "Prot\u00e9ger avec le mot de passe de la biblioth\u00e8que"}[self.lang["language"]]
            titles = self.wait_text(win, "setPasswordTitle", expected, "the dialog to know the library's password", 10)
            if titles[-1:] != [expected]:
                raise StepFailed("the second protection's dialog read %r, never %r" % (titles, expected))
            if any(i[0] in ("passwordField", "confirmField") for i in self.scene(win)):
                raise StepFailed("the second protection's dialog asks for a new password")
            time.sleep(0.4)
            self.save_picture("%02d-second-protection-dialog" % self.step_no)
            d.click(*self.middle(self.find_item(win, "protectButton", timeout=5)))
            locked = lambda: self.query(lib, "SELECT count(*) FROM folders WHERE name = ? AND is_locked = 1",
                                        (folder,))[0][0] == 1 or None
            try:
                wait_until("the second folder to be protected", STEP_TIMEOUT, locked)
            except StepFailed:
                error = next((i[5] for i in self.scene(win) if i[0] == "errorText"), None)
                raise StepFailed("Protect left %r unprotected%s" % (folder, "; the dialog says %r" % error if error else ""))
            return "%r protected with the library's password, asked only for the level" % folder

        def manifest_import():
            """The title bar's "+", "Universal Import (.qimport)": the review chooses a manifest
            the test wrote (two pictures in one folder) through the file dialog, lists the folder
            ticked in its tree, and Start imports; the strip reports the import, the library holds
            both pictures in the new folder, and the folder's row shows them in the grid."""
            win = state["win"]
            lib = library()
            folder = "Manifest Trip"
            stems = ("trip-north", "trip-south")
            pictures = [os.path.join(self.tmp, "manifest-files", s + ".png") for s in stems]
            for seed, path in enumerate(pictures, start=40):
                write_file(path, png_bytes(seed))
            model = os.path.join(self.tmp, "manifest-files", "trip-model.glb")
            write_file(model, triangle_glb())
            # Beside the pictures of the last folder import: the file dialog opens where the user
            # last chose.
            manifest = os.path.join(self.tmp, "again", "more", "trip.qimport")
            write_file(manifest, json.dumps({
                "folders": [{"external_id": "trip", "name": folder, "parent_external_id": None}],
                "assets": [{"path": p, "folder_external_ids": ["trip"]} for p in pictures + [model]],
            }).encode())
            rest(win)
            d.click(*self.middle(self.find_item(win, "titleBarImportFace", timeout=10)))
            d.click(*self.middle(self.find_item(win, "importMenuQimport", timeout=10)))
            choose = self.find_item(win, "qimportSelectFile", timeout=10)
            self.wait_still("the manifest review")
            self.save_picture("%02d-manifest-review-empty" % self.step_no)
            # Files of other kinds beside the manifest, which its file dialog does not list.
            decoys = ("notes.txt", "cover.png", "old.quontapack")
            for decoy in decoys:
                write_file(os.path.join(os.path.dirname(manifest), decoy), b"x")
            d.click(*self.middle(choose))
            # Over the review, Ctrl+L reaches the file dialog as it does anywhere: its folder typed
            # first, then the manifest.
            self.type_file_dialog_path(win, os.path.dirname(manifest))
            try:
                # The folder's sub-folders are listed too; no file but the manifest is.
                wait_until("the manifest's folder listed without the other files", STEP_TIMEOUT,
                           lambda: "trip.qimport" in self.file_dialog_rows(win)
                           and not set(decoys) & set(self.file_dialog_rows(win)), interval=0.4)
            except StepFailed:
                raise StepFailed("Ctrl+L and the typed folder left the file dialog listing %r"
                                 % self.file_dialog_rows(win))
            self.save_picture("%02d-manifest-file-dialog" % self.step_no)
            listing = self.type_file_dialog_path(win, manifest)
            wait_until("the file dialog to close", STEP_TIMEOUT,
                       lambda: not any(i[0] == listing[0] for i in self.scene(win)))
            shown = self.find_item(win, "qimportFilePath")
            if os.path.basename(manifest) not in shown[5]:
                raise StepFailed("the review shows %r, not the chosen manifest" % shown[5])
            self.find_item(win, "qimportFolderRow_trip")
            importer = self.find_item(win, "qimportTitle")[5]
            self.wait_still("the manifest review")
            self.save_picture("%02d-manifest-review-tree" % self.step_no)
            d.click(*self.middle(self.find_item(win, "qimportStartButton", timeout=5)))
            strip = self.find_item(win, "importStripTitle")
            self.save_picture("%02d-manifest-progress" % self.step_no)
            # The strip names the import as the review did, never as another kind.
            if strip[5] != importer:
                raise StepFailed("the strip calls the manifest's import %r, not %r" % (strip[5], importer))
            # Its result line is worded in the user's language from the engine's counts.
            result = {"en": "3 imported, 0 skipped, 0 failed", "fr": "3 importés, 0 ignoré, 0 échec"}[self.lang["language"]]
            details = self.wait_text(win, "importStripDetail", result, "the strip's result line", STEP_TIMEOUT)
            if details[-1:] != [result]:
                raise StepFailed("the strip's line read %r, never %r" % (details, result))
            self.save_picture("%02d-manifest-result" % self.step_no)
            marks = ",".join("?" * len(stems))
            names = tuple(s + ".png" for s in stems)
            self.wait_rows(lib, "the manifest's pictures", "deleted_at IS NULL AND filename IN (%s)" % marks, 2, names)
            filed = self.query(lib, "SELECT count(*) FROM folder_assets fa JOIN folders f ON f.id = fa.folder_id "
                                    "JOIN assets a ON a.seq = fa.asset_seq WHERE f.name = ? AND fa.live = 1 "
                                    "AND a.filename IN (%s)" % marks, (folder,) + names)[0][0]
            if filed != 2:
                raise StepFailed("%d of the manifest's pictures are in %r, expected both" % (filed, folder))

            def folder_row():
                # The import reloads the tree, and the sidebar may go back to its top meanwhile.
                try:
                    return self.scroll_to_item(win, "libraryPanelList", "folderRow", folder, turns=12)
                except StepFailed:
                    return None

            def cards():
                shown = [i[5] for i in self.scene(win) if i[0] == "assetCardName"]
                return shown if all(any(s in n for n in shown) for s in stems) else None
            # The import's late reloads of the tree can move the row under the pointer: the
            # click is tried again on the row where it then lies, a few times.
            shown = None
            for _ in range(3):
                rest(win)
                row = wait_until("the manifest's folder in the sidebar", STEP_TIMEOUT, folder_row)
                d.click(*self.middle(row))
                try:
                    shown = wait_until("both pictures in the folder's grid", 8, cards)
                    break
                except StepFailed:
                    continue
            if shown is None:
                raise StepFailed("the folder %r did not show both pictures in the grid (cards: %r)"
                                 % (folder, [i[5] for i in self.scene(win) if i[0] == "assetCardName"]))
            rest(win)
            return "strip %r; %r holds %s in the library and on screen" % (strip[5], folder, ", ".join(shown))

        def model_viewer():
            """A double click on the manifest's 3D model opens it in the detail view. The model
            draws, or its failure view says why (no WebGL on this display; run by root, no
            browser engine without its sandbox); the program goes on, and Escape brings the grid
            back."""
            win = state["win"]
            rest(win)
            card = wait_until("the model's card", STEP_TIMEOUT,
                              lambda: next((i for i in self.scene(win) if i[0] == "assetCardName" and "trip-model" in i[5]), None))
            g = self.grid_rect(win)
            before = self.capture()
            # The card's picture is above its name.
            d.double_click(card[1] + card[3] // 2, card[2] - 40)
            reasons = {
                "en": {"root": "Web pages and 3D models cannot open while Quonta runs as root",
                       "webgl": "This display cannot draw 3D models: WebGL is not available here."},
                "fr": {"root": "Les pages web et les mod\u00e8les 3D ne peuvent pas s\u2019ouvrir lorsque Quonta s\u2019ex\u00e9cute en tant que root",
                       "webgl": "Cet affichage ne peut pas dessiner de mod\u00e8les 3D : WebGL n\u2019est pas disponible ici."},
            }[self.lang["language"]]

            def outcome():
                if not self.app_alive():
                    raise StepFailed("quonta ended as the 3D model opened (%s)" % exit_text(self.main.poll()))
                scene = self.scene(win)
                if any(i[0] == "model3dRotation" for i in scene):
                    return ("drawn", "")
                text = next((i[5] for i in scene if i[0] == "model3dFailureText"), None)
                return ("failed", text) if text else None
            kind, text = wait_until("the model drawn, or its failure view", 75, outcome, interval=0.5)
            time.sleep(0.6)
            self.save_picture("%02d-model-viewer-open" % self.step_no)
            as_root = os.geteuid() == 0
            if as_root and not (kind == "failed" and text.startswith(reasons["root"])):
                raise StepFailed("run by root, the model viewer showed %s %r, not why it cannot open" % (kind, text))
            if kind == "failed" and not any(text.startswith(r) for r in reasons.values()):
                raise StepFailed("the model's failure view gives no reason: %r" % text)
            # Still running, and back to the grid.
            d.key("Escape")
            rest(win)

            def back(img):
                changed, _ = pixels.difference(before, img, (g[0], g[1], g[2], g[3]), step=4)
                return True if changed < 0.05 else None
            self.wait_screen("the grid back after Escape", back)
            return "the model %s%s; quonta still runs" % (kind, " (%s)" % text[:60] if text else "")

        def boards_create():
            """Beta features switched on in the settings; Create in the activity bar, New Board,
            Add Assets, two cards ticked in the picker and added, one dragged across the board,
            Back: the landing lists the board with its 2 items. In the library grid the board is a
            card of its own, and a double click on it shows the board in the detail view."""
            win = state["win"]
            lib = library()
            rest(win)
            # An earlier step may have switched the beta features on already.
            if not any(i[0] == "activityCreate" for i in self.scene(win)):
                d.key("ctrl+comma")
                # The last entry of the sidebar: below its fold on this screen.
                d.click(*self.middle(self.scroll_to_item(win, "settingsSidebarList", "settingsItem:Beta features", None)))
                switch = self.settled_item(win, "settingsSwitch:betaFeaturesEnabled")
                d.click(*self.middle(switch))
                wait_until("beta features stored on", STEP_TIMEOUT, lambda: self.find_item(win, "activityCreate", timeout=1))
                d.key("Escape")
                wait_until("the settings window to close", 10,
                           lambda: not any(i[0] == "settingsSidebar" for i in self.scene(win)), interval=0.3)
            d.click(*self.middle(self.settled_item(win, "activityCreate")))
            d.click(*self.middle(self.settled_item(win, "createNewBoardCard")))
            boards = lambda: self.query(lib, "SELECT id FROM boards")
            board = wait_until("the new board in the library", STEP_TIMEOUT, lambda: boards() or None)[0][0]
            d.click(*self.middle(self.settled_item(win, "boardEmptyAddAssets")))
            self.settled_item(win, "assetPickerCard", timeout=STEP_TIMEOUT)
            cards = sorted((i for i in self.scene(win) if i[0] == "assetPickerCard"), key=lambda i: (i[2], i[1]))
            if len(cards) < 2:
                raise StepFailed("the picker shows %d cards" % len(cards))
            for card in cards[:2]:
                d.click(*self.middle(card))
                self.wait_still("the picker's tick")
            self.save_picture("%02d-board-picker" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "assetPickerSelect")))
            items = lambda: self.query(lib, "SELECT item_id, x, y FROM board_items WHERE board_id = ?", (board,))
            placed = wait_until("two items on the board", STEP_TIMEOUT, lambda: items() if len(items()) == 2 else None)
            card = self.settled_item(win, "boardCard")
            start = self.middle(card)
            d.move(*start)
            d.run(["xdotool", "mousedown", "1"])
            for k in range(1, 11):
                d.move(start[0] + 12 * k, start[1] + 6 * k)
            d.run(["xdotool", "mouseup", "1"])
            moved = wait_until("the dragged item stored at its new place", STEP_TIMEOUT,
                               lambda: items() if sorted(items()) != sorted(placed) else None)
            self.save_picture("%02d-board-workspace" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "boardBack")))
            line = wait_until("the landing's card of the board", STEP_TIMEOUT, lambda: next(
                (i for i in self.scene(win) if i[0] == "recentBoardLine" and i[5]), None))
            if not line[5].startswith("2 "):
                raise StepFailed("the landing's card says %r, not 2 items" % line[5])
            self.save_picture("%02d-board-landing" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "activityLibrary")))
            rows = wait_until("the library's sidebar", STEP_TIMEOUT,
                              lambda: [i for i in self.scene(win) if i[0] == "filterRow"] or None)
            d.click(*self.middle(min(rows, key=lambda i: i[2])))
            rest(win)
            # Newest first: the board's card leads the grid.
            before = self.capture()
            g = self.grid_rect(win)
            d.double_click(g[0] + 80, g[1] + 130)
            self.find_item(win, "boardCanvas", timeout=STEP_TIMEOUT)
            self.wait_still("the board in the detail view")
            self.save_picture("%02d-board-detail" % self.step_no)
            escape_to_grid(win, before, (g[0], g[1], g[2], g[3]))
            return "board %s holds %d items, one dragged from %s; the landing says %r; the grid's card opens it" % (
                board[:8], len(moved), placed[0][1:], line[5])
        def timeline_event():
            """Beta features on (the boards step stored them): a video made by ffmpeg imported
            from a folder of its own, opened with a double click; under it the workbench, whose
            Expand opens its Timeline panel: the time line, whose
            "Event" asks for a label; one typed and "Create": the library holds the point event,
            the track shows it and the details pane shows its inspector."""
            win = state["win"]
            lib = library()
            folder = os.path.join(self.tmp, "moving", "clips")
            os.makedirs(folder, exist_ok=True)
            video = os.path.join(folder, "walk.mp4")
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=320x240:d=6:r=25",
                            "-c:v", "mpeg4", "-q:v", "4", "-pix_fmt", "yuv420p", video], check=True, timeout=60)
            rest(win)
            self.import_folder(win, folder, empty=False)
            self.wait_rows(lib, "the imported video", "deleted_at IS NULL AND filename = 'walk.mp4'", 1)
            rest(win)
            g = self.grid_rect(win)
            # Newest first: the video's card leads the grid.
            d.double_click(g[0] + 80, g[1] + 130)
            # The workbench under the video opens collapsed to its header; Expand shows its
            # Timeline panel.
            expand = self.settled_item(win, "workbenchCollapseButton", timeout=STEP_TIMEOUT)
            self.wait_still("the workbench's header under the video")
            self.save_picture("%02d-workbench-collapsed" % self.step_no)
            if not any(i[0] == "timelineEventButton" for i in self.scene(win)):
                d.click(*self.middle(expand))
            button = self.settled_item(win, "timelineEventButton", timeout=STEP_TIMEOUT)
            self.wait_still("the time line under the video")
            self.save_picture("%02d-timeline-dock" % self.step_no)
            d.click(*self.middle(button))
            self.wait_still("the label prompt")
            self.save_picture("%02d-timeline-label-prompt" % self.step_no)
            d.type("Kick-off")
            d.click(*self.middle(self.settled_item(win, "confirmButton")))
            events = lambda: self.query(lib, "SELECT label FROM temporal_events WHERE label = 'Kick-off'")
            wait_until("the event in the library", STEP_TIMEOUT, lambda: events() or None)
            self.find_item(win, "timelineEvent")
            title = self.find_item(win, "eventInspectorTitle", text="Kick-off")
            self.wait_still("the event's inspector")
            self.save_picture("%02d-timeline-event-inspector" % self.step_no)
            # Docked full width, the workbench spans the home page under its three panes; its
            # button docks it back under the video.
            bench = self.find_item(win, "mediaWorkbench")
            d.click(*self.middle(self.settled_item(win, "workbenchDockButton")))
            wait_until("the workbench across the window", STEP_TIMEOUT,
                       lambda: next((i[3] for i in self.scene(win) if i[0] == "mediaWorkbench" and i[3] > bench[3] + 100), None),
                       interval=0.3)
            self.wait_still("the workbench across the window")
            self.save_picture("%02d-workbench-full-width" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "workbenchDockButton")))
            wait_until("the workbench back under the video", STEP_TIMEOUT,
                       lambda: next((True for i in self.scene(win) if i[0] == "mediaWorkbench" and abs(i[3] - bench[3]) < 2), None),
                       interval=0.3)
            d.key("Escape")
            wait_until("the detail view to close", STEP_TIMEOUT,
                       lambda: not any(i[0] == "timelineEventButton" for i in self.scene(win)), interval=0.3)
            return "the point event %r is stored, on the track, and its inspector reads %r" % (events()[0][0], title[5])

        def two_windows():
            """A second window on the same library, a process with application data of its own
            (as a second account on the machine would run it): a card renamed in the first window
            and then moved to the Trash there, and the second window's card and Trash count follow
            with no click in it; Alt+F4 closes the second window and its process exits cleanly."""
            win = state["win"]
            lib = library()
            d.click(*self.middle(self.settled_item(win, "activityLibrary", timeout=STEP_TIMEOUT)))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            rest(win)
            # Its own preferences and known libraries, copied from this one's; its own window
            # registry and runtime folder, so neither process hands the library to the other.
            home = os.path.join(self.tmp, "home2")

            def kept_apart(folder, names):
                # The registry, and the sockets and pipes a running process keeps.
                return [n for n in names if n == "windows" or not (
                    os.path.isdir(os.path.join(folder, n)) or os.path.isfile(os.path.join(folder, n)))]
            for part in (".config", os.path.join(".local", "share")):
                if os.path.isdir(os.path.join(self.home, part)):
                    shutil.copytree(os.path.join(self.home, part), os.path.join(home, part), symlinks=True,
                                    ignore=kept_apart)
            runtime = os.path.join(self.tmp, "runtime2")
            os.makedirs(runtime, mode=0o700)
            env = dict(self.app_env(), HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=runtime)
            second = subprocess.Popen([self.args.quonta], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                      stdout=self.app_log, stderr=subprocess.STDOUT)
            self.log("started a second quonta on the same library, pid %d" % second.pid)
            try:
                other = self.window_titled(win.name, timeout=WINDOW_TIMEOUT, exclude=(win.id,))
                if other.pid != second.pid:
                    raise StepFailed("the window titled %r belongs to process %s, not the second one (%d)"
                                     % (win.name, other.pid, second.pid))

                def names(w):
                    return [i[5] for i in self.scene(w) if i[0] == "assetCardName"]

                def trash_count(w):
                    items = self.scene(w)
                    row = next((i for i in items if i[0] == "rowLabel" and i[5] in TRASH_LABELS), None)
                    if not row:
                        return None
                    middle = row[2] + row[4] / 2
                    return next((i[5] for i in items if i[0] == "rowCount" and i[1] > row[1]
                                 and abs(i[2] + i[4] / 2 - middle) < 4), None)
                # A card both windows show, the first window's first.
                shared = wait_until("a card shown in both windows", WINDOW_TIMEOUT, lambda: next(
                    (n for n in names(win) if n in names(other)), None), interval=0.4)
                trashed_before = wait_until("the second window's Trash count", STEP_TIMEOUT,
                                            lambda: trash_count(other), interval=0.3)
                stem, dot, extension = shared.rpartition(".")
                renamed = (stem or extension) + "-elsewhere" + (dot + extension if stem else "")

                # The rename, typed into the first window's card.
                d.run(["xdotool", "windowactivate", "--sync", win.id], timeout=10, check=False)
                rest(win)
                label = next(i for i in self.scene(win) if i[0] == "assetCardName" and i[5] == shared)
                d.click(*self.middle(label))
                self.settled_item(win, "assetCardRenameField")
                d.key("ctrl+a")
                d.type(renamed)
                d.key("Return")
                self.wait_rows(lib, "the renamed row", "filename = ? AND deleted_at IS NULL", 1, args=(renamed,))
                wait_until("the second window's card to carry the new name", STEP_TIMEOUT,
                           lambda: renamed in names(other) and shared not in names(other), interval=0.3)

                # The Trash, from the first window; the second's count and grid follow.
                rest(win)
                label = wait_until("the renamed card in the first window", STEP_TIMEOUT, lambda: next(
                    (i for i in self.scene(win) if i[0] == "assetCardName" and i[5] == renamed), None), interval=0.3)
                d.click(label[1] + label[3] // 2, label[2] - 40)
                time.sleep(0.6)
                d.key("Delete")
                self.wait_rows(lib, "the renamed asset in the Trash", "filename = ? AND deleted_at IS NOT NULL", 1,
                               args=(renamed,))
                expected = str(int(trashed_before) + 1)
                self.sidebar_count(other, TRASH_LABELS, expected, "the second window's Trash count after the delete")
                wait_until("the card to leave the second window's grid", STEP_TIMEOUT,
                           lambda: renamed not in names(other), interval=0.3)
                d.run(["xdotool", "windowactivate", "--sync", other.id], timeout=10, check=False)
                self.wait_still("the second window")
                self.save_picture("%02d-second-window-followed" % self.step_no)

                d.key("alt+F4")
                try:
                    code = second.wait(EXIT_TIMEOUT)
                except subprocess.TimeoutExpired:
                    raise StepFailed("Alt+F4 did not end the second window's process within %.0f s" % EXIT_TIMEOUT)
                if code != 0:
                    raise StepFailed("the second window's process ended badly: %s" % exit_text(code))
            finally:
                stop_process(second)
            d.run(["xdotool", "windowactivate", "--sync", win.id], timeout=10, check=False)
            return ("%r renamed to %r, then trashed, in the first window: the second window's card and "
                    "Trash count (%s, then %s) followed" % (shared, renamed, trashed_before, expected))

        def batch_rename():
            """Ctrl+click three cards, right-click, "Rename": the rename dialog; "Build a pattern",
            a pattern typed; the preview lists three names from the engine; Rename: the files,
            the rows and the cards carry them."""
            win = state["win"]
            rest(win)
            cards = wait_until("three cards", STEP_TIMEOUT, lambda: (lambda c: c if len(c) >= 3 else None)(
                [i for i in self.scene(win) if i[0] == "assetCardName"][:3]))
            before = [c[5] for c in cards]
            points = [(c[1] + c[3] // 2, c[2] - 40) for c in cards]
            d.click(*points[0])
            for point in points[1:]:
                d.run(["xdotool", "mousemove", str(int(point[0])), str(int(point[1]))])
                time.sleep(0.2)
                d.run(["xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"])
                time.sleep(0.3)
            title = {"en": "3 selected items", "fr": "3 \u00e9l\u00e9ments s\u00e9lectionn\u00e9s"}[self.lang["language"]]
            self.find_item(win, "batchHeaderTitle", text=title)
            d.right_click(*points[1])
            row = self.settled_item(win, "contextMenuRow_multi_rename_files")
            d.click(*self.middle(row))
            mode = self.settled_item(win, "batchRenameMode_pattern")
            d.click(*self.middle(mode))
            field = self.settled_item(win, "batchRenamePatternField")
            d.click(*self.middle(field))
            time.sleep(0.3)
            d.key("ctrl+a")
            d.type("batch-{n}")
            stems = {"batch-1", "batch-2", "batch-3"}

            def previewed():
                names = [i[5] for i in self.scene(win) if i[0] == "batchRenameResultName"]
                return names if len(names) == 3 and {n.rsplit(".", 1)[0] for n in names} == stems else None
            names = wait_until("the preview of three names", STEP_TIMEOUT, previewed)
            self.save_picture("%02d-batch-rename-preview" % self.step_no)
            apply = self.settled_item(win, "batchRenameApply")
            d.click(*self.middle(apply))
            lib = library()
            self.wait_rows(lib, "the three renamed rows", "filename LIKE 'batch-_.%' AND deleted_at IS NULL", 3)
            paths = [r[0] for r in self.query(lib, "SELECT file_path FROM assets WHERE filename LIKE 'batch-_.%'")]
            missing = [p for p in paths if not os.path.isfile(p if os.path.isabs(p) else os.path.join(lib, p))
                       or not os.path.basename(p).startswith("batch-")]
            if missing:
                raise StepFailed("files not renamed on disk: %r" % missing)
            shown = wait_until("the cards with the new names", STEP_TIMEOUT, lambda: (lambda n: n if len(n) == 3 else None)(
                [i[5] for i in self.scene(win) if i[0] == "assetCardName" and i[5].rsplit(".", 1)[0] in stems]))
            self.save_picture("%02d-batch-renamed" % self.step_no)
            d.click(*points[0])
            rest(win)
            return "%r became %r (preview %r); the files and cards carry them" % (before, sorted(shown), names)

        def hover_media():
            """A folder with a clip and a sound comes in through the title bar's "+". Resting on
            the clip's card plays it in the card (its picture moves), resting on its magnifier
            opens the magnified box (whose picture moves), and resting on the sound card's
            note opens the sound box with its waveform; moving away closes each box."""
            win = state["win"]
            folder = os.path.join(self.tmp, "media", "clips")
            os.makedirs(folder, exist_ok=True)
            clip, tone = os.path.join(folder, "clip.mp4"), os.path.join(folder, "tone.flac")
            for args in (["-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=8", "-pix_fmt", "yuv420p", clip],
                         ["-f", "lavfi", "-i", "sine=frequency=440:duration=8", tone]):
                subprocess.run(["ffmpeg", "-v", "error", "-y"] + args, check=True, timeout=120)
            d.click(*self.middle(self.settled_item(win, "activityLibrary", timeout=STEP_TIMEOUT)))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            rest(win)
            self.import_folder(win, folder, empty=False)

            def card_of(name):
                label = next((i for i in self.scene(win) if i[0] == "assetCardName" and i[5] == name), None)
                if not label:
                    return None
                # The card's picture is above its name.
                x, y = label[1] + label[3] // 2, label[2] - 40
                return next((c for c in self.scene(win) if c[0] == "assetGridItemCard"
                             and c[1] <= x <= c[1] + c[3] and c[2] <= y <= c[2] + c[4]), None)

            def inside(item, rect):
                x, y = item[1] + item[3] // 2, item[2] + item[4] // 2
                return rect[1] <= x <= rect[1] + rect[3] and rect[2] <= y <= rect[2] + rect[4]

            def trigger_of(card):
                return wait_until("the card's magnifier", 10, lambda: next(
                    (i for i in self.scene(win) if i[0] == "magnifierTrigger" and inside(i, card)), None), interval=0.3)

            def moving(rect, what):
                area = (rect[1] + 8, rect[2] + 8, max(8, rect[3] - 16), max(8, rect[4] - 40))
                first = self.capture()

                def moved(img):
                    changed, _ = pixels.difference(first, img, area, threshold=40, step=3)
                    return changed > 0.05 and pixels.mean_luma(img, area) > 30
                self.wait_screen(what, moved)

            def closes(name):
                d.move(win.x + 48 + 100, win.y + win.h - 120)
                wait_until("the %s to close" % name, 10,
                           lambda: not any(i[0] == name for i in self.scene(win)), interval=0.3)

            card = wait_until("the clip's card", STEP_TIMEOUT, lambda: card_of("clip.mp4"), interval=0.4)
            d.move(card[1] + card[3] // 2 - 10, card[2] + card[4] // 3)
            d.move(card[1] + card[3] // 2, card[2] + card[4] // 3)
            wait_until("the clip playing in its card", STEP_TIMEOUT,
                       lambda: any(i[0] == "videoMagnifierInCard" for i in self.scene(win)), interval=0.3)
            moving(card, "the clip's picture moving in its card")
            self.save_picture("%02d-hover-video-in-card" % self.step_no)
            d.move(*self.middle(trigger_of(card)))
            box = self.find_item(win, "hoverVideoOverlayBox", timeout=10)
            moving(box, "the clip's picture moving in the magnified box")
            self.save_picture("%02d-hover-video-overlay" % self.step_no)
            closes("hoverVideoOverlayBox")

            sound = wait_until("the sound's card", STEP_TIMEOUT, lambda: card_of("tone.flac"), interval=0.4)
            d.move(sound[1] + sound[3] // 2 - 10, sound[2] + sound[4] // 2)
            d.move(sound[1] + sound[3] // 2, sound[2] + sound[4] // 2)
            d.move(*self.middle(trigger_of(sound)))
            audio = self.find_item(win, "hoverAudioOverlayBox", timeout=10)
            self.find_item(win, "hoverAudioWaveform", timeout=10)
            # It plays: the time row knows the sound's length.
            wait_until("the sound box's time to show the length", STEP_TIMEOUT, lambda: any(
                i[0] == "hoverAudioTime" and i[5].endswith("/ 00:08") for i in self.scene(win)), interval=0.3)
            self.wait_still("the sound box's entrance")
            self.save_picture("%02d-hover-audio-overlay" % self.step_no)
            closes("hoverAudioOverlayBox")
            return "the clip played in its card and in the box at %d,%d; the sound box opened at %d,%d" % (box[1], box[2], audio[1], audio[2])

        def merge_library():
            """Preferences, General, "Merge Library": the source chosen in the window's own folder
            chooser is the first library, with pictures of its own; Merge brings them into this
            library, the report says so and its grid shows them; Done closes the dialog and
            Escape the settings window."""
            win = state["win"]
            lib = library()
            source = os.path.join(self.library_folder, self.lang["first"] + ".quonta")
            before = self.count(lib, "deleted_at IS NULL")
            d.click(*self.middle(self.settled_item(win, "activityLibrary", timeout=STEP_TIMEOUT)))
            rest(win)
            d.click(*self.middle(self.settled_item(win, "activityPreferences")))
            self.find_item(win, "settingsCategoryHeader", timeout=10)
            d.click(*self.middle(self.scroll_to_item(win, "generalSettingsPage", "mergeLibraryButton", None)))
            d.click(*self.middle(self.settled_item(win, "selectSourceButton", timeout=10)))
            dialog = wait_until("the folder chooser (from Merge Library)", STEP_TIMEOUT, lambda: self.folder_dialog(None, win))
            self.save_picture("%02d-merge-folder-chooser" % self.step_no)
            self.choose_folder(dialog, source, win, None)
            self.find_item(win, "sourcePath", text=source, timeout=10)
            self.wait_still("the merge dialog's source")
            self.save_picture("%02d-merge-source" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "mergeButton")))
            summary = self.find_item(win, "reportSummary", timeout=STEP_TIMEOUT)[5]
            self.wait_rows(lib, "the merged pictures in the library", "deleted_at IS NULL", before + MERGED_PICTURES)
            self.wait_still("the merge report")
            self.save_picture("%02d-merge-report" % self.step_no)
            d.click(*self.middle(self.settled_item(win, "confirmButton")))
            wait_until("the merge dialog to close", 10,
                       lambda: not any(i[0] == "reportSummary" for i in self.scene(win)), interval=0.3)
            d.key("Escape")
            wait_until("the settings window to close", 10,
                       lambda: not any(i[0] == "settingsSidebar" for i in self.scene(win)), interval=0.3)
            # Newest first: the merged pictures lead the grid.
            wanted = {"trip-%d.png" % i for i in range(MERGED_PICTURES)}
            try:
                wait_until("the merged pictures in the grid", STEP_TIMEOUT, lambda: wanted <= {
                    i[5] for i in self.scene(win) if i[0] == "assetCardName"}, interval=0.4)
            except StepFailed:
                raise StepFailed("the grid shows %r, not the merged %r" % (
                    sorted(i[5] for i in self.scene(win) if i[0] == "assetCardName"), sorted(wanted)))
            return "%r; %d assets in %s, the merged pictures in its grid" % (summary, before + MERGED_PICTURES, lib)

        def type_counts():
            """A folder of more pictures than the grid's first page holds, through "+"; the
            filter bar's Types picker then counts the library's PNGs as the engine lists them,
            not the page the grid loaded."""
            win = state["win"]
            lib = library()
            folder = os.path.join(self.tmp, "many", "shots")
            for i in range(MANY_PICTURES):
                write_file(os.path.join(folder, "shot-%03d.png" % i), png_bytes(1000 + i, (8, 8)))
            before = self.count(lib, "deleted_at IS NULL")
            d.click(*self.middle(self.settled_item(win, "activityLibrary", timeout=STEP_TIMEOUT)))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            rest(win)
            self.import_folder(win, folder, empty=False)
            self.wait_rows(lib, "the pictures in the library", "deleted_at IS NULL", before + MANY_PICTURES)
            rest(win)
            d.click(*self.middle(self.settled_item(win, "kind_Types", timeout=10)))
            counted = self.find_item(win, "typeCount_png", timeout=STEP_TIMEOUT)[5]
            self.wait_still("the Types picker")
            self.save_picture("%02d-type-counts" % self.step_no)
            # Every picture of this library is a PNG: the engine's count of its images (the
            # sidebar's Images row, which the protected folders' assets leave as the listing
            # does) is the PNG count. A count of the loaded page stops at the page.
            if not counted.isdigit() or int(counted) < MANY_PICTURES:
                raise StepFailed("the Types picker counted %r PNGs; %d were just imported" % (counted, MANY_PICTURES))
            self.sidebar_count(win, ("Images",), counted, "the sidebar's Images count beside the picker's PNGs")
            d.key("Escape")
            wait_until("the Types picker to close", 10,
                       lambda: not any(i[0] == "typeCount_png" for i in self.scene(win)), interval=0.3)
            expected = counted
            return "the Types picker counts %s PNGs, as the engine counts the library's images" % expected

        def tag_counts():
            """Four cards Ctrl+clicked; the selection's details pane adds a new tag to all four
            through its tag popup (its name typed, Enter); the sidebar's All Tags opens the Tags
            page, whose pill of that tag counts the four assets, as the library holds them."""
            win = state["win"]
            lib = library()
            d.click(*self.middle(self.settled_item(win, "activityLibrary", timeout=STEP_TIMEOUT)))
            self.settled_item(win, "assetGridItemCard", timeout=STEP_TIMEOUT)
            rest(win)
            select_cards(win, 4)
            title = {"en": "4 selected items", "fr": "4 \u00e9l\u00e9ments s\u00e9lectionn\u00e9s"}[self.lang["language"]]
            self.find_item(win, "batchHeaderTitle", text=title)
            d.click(*self.middle(self.settled_item(win, "addTagTile")))
            self.settled_item(win, "tagPopupSearch")
            time.sleep(0.4)
            d.type(TAG_NAME)
            time.sleep(0.6)
            d.key("Return")
            tagged = lambda: self.query(lib, "SELECT count(*) FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id "
                                             "WHERE t.name = ? AND ta.live = 1", (TAG_NAME,))[0][0]
            try:
                wait_until("the tag on the four assets", STEP_TIMEOUT, lambda: tagged() == 4 or None, interval=0.4)
            except StepFailed:
                raise StepFailed("the library holds the tag on %d assets, expected 4" % tagged())
            self.save_picture("%02d-tag-added" % self.step_no)
            if any(i[0] == "tagPopupSearch" for i in self.scene(win)):
                d.key("Escape")
            labels = {"en": "All Tags", "fr": "Tous les tags"}[self.lang["language"]]
            row = self.scroll_to_item(win, "libraryPanelList", "rowLabel", labels)
            d.click(*self.middle(row))
            name = "tagPillCount_" + TAG_NAME
            seen = self.wait_text(win, name, "4", "the Tags page's count of the tag", timeout=STEP_TIMEOUT)
            self.wait_still("the Tags page")
            self.save_picture("%02d-tag-counts" % self.step_no)
            if not seen or seen[-1] != "4":
                raise StepFailed("the Tags page counted %r for %r; the library holds it on 4 assets" % (seen, TAG_NAME))
            d.click(*self.middle(self.settled_item(win, "activityLibrary")))
            return "%r on 4 assets through the selection's tag popup; the Tags page counts 4" % TAG_NAME

        return (("import-folder", imported), ("dialog-over-cards", dialog_over_cards), ("settings-window", settings_window),
                ("mobile-pairing", mobile_pairing), ("automations", automations), ("automation-inspector", automation_inspector),
                ("extensions", extensions), ("extension-inspector", extension_inspector),
                ("hover-magnifier", hover_magnifier), ("delete-undo", delete_undo), ("batch-panel", batch_panel),
                ("duplicates-one-by-one", duplicates), ("detail-view", detail_view),
                ("menu-open-detail", menu_open_detail), ("menu-open-graph", menu_open_graph),
                ("link-references-undo", link_references_undo), ("link-import-files", link_import_files),
                ("rail-link-undo", rail_link_undo),
                ("rail-hide-child", rail_hide_child),
                ("link-saved-in-place", link_saved_in_place),
                ("folder-export-disk", folder_export_disk), ("asset-export-disk", asset_export_disk),
                ("folder-lock-unlock", folder_lock_unlock),
                ("second-protection", second_protection), ("manifest-import", manifest_import),
                ("model-viewer", model_viewer), ("batch-rename", batch_rename),
                ("explorer-follow-escape", explorer_follow_escape), ("regions-tool", regions_tool), ("boards-create", boards_create),
                ("hover-media", hover_media), ("timeline-event", timeline_event), ("merge-library", merge_library),
                ("two-windows", two_windows), ("type-counts", type_counts), ("tag-counts", tag_counts))

    def steps(self, table):
        """Runs the steps in order; after a failure the rest are listed as not reached."""
        for i, (name, body) in enumerate(table):
            try:
                self.step(name, body)
            except StepFailed:
                for later, _ in table[i + 1:]:
                    self.results.append(("--", "NOT REACHED", later))
                raise

    def run_recovery(self):
        """The library that opens at start is gone: the recovery screen, and its folder dialog."""
        d = self.desktop
        state = {}
        gone = [p for p in (os.path.join(self.library_folder, n + ".quonta") for n in (self.lang["first"], SECOND_NAME))
                if os.path.isdir(p)]
        for p in gone:
            shutil.rmtree(p)
        self.log("deleted %r" % gone)

        def recovery_screen():
            self.start_app()
            win = self.main_window(pid=self.main.pid, timeout=WINDOW_TIMEOUT)
            state["win"] = win

            def screen(img):
                # Dark page, a card with the orange crossed-out folder, a blue Locate button.
                if pixels.mean_luma(img, win.rect) > 70:
                    return None
                folder, _ = pixels.blob(img, (win.x + win.w // 2 - 120, win.y, 240, win.h), pixels.ORANGE)
                buttons = [b for b in pixels.bands(img, win.rect, pixels.SATURATED, 150, gap=20)
                           if b[3] >= 30 and (not folder or b[1] > folder[1] + 40)]
                return (folder, buttons[-1]) if folder and buttons else None
            found = self.wait_screen("the recovery screen", screen, timeout=WINDOW_TIMEOUT)
            state["locate"] = found[1]
            state["before"] = self.last
            return "crossed folder at %s, Locate button at %s" % found

        def recovery_dialog():
            win = state["win"]
            b = state["locate"]
            point = (b[0] + b[2] / 2, b[1] + b[3] / 2)
            found = self.click_until("a folder dialog (after Locate Folder...)", point,
                                     lambda img: self.folder_dialog(state["before"], win))
            return "%s %s" % found

        def recovery_closed():
            # Escape cancels the dialog; the recovery screen has no window buttons of its own, so
            # the window is closed the keyboard way (the window manager's Alt+F4).
            d.key("Escape")
            time.sleep(0.8)
            win = state["win"]
            d.run(["xdotool", "windowactivate", "--sync", win.id], timeout=10, check=False)
            d.key("alt+F4")
            try:
                wait_until("the recovery window to close", EXIT_TIMEOUT,
                           lambda: win.id not in [w.id for w in d.windows()])
            except StepFailed:
                raise StepFailed("Escape, then Alt+F4 did not close the recovery window")
            try:
                wait_until("every quonta process to exit", EXIT_TIMEOUT, lambda: not self.our_processes())
            except StepFailed:
                left = self.our_processes()
                self.dump_stacks(left)
                raise StepFailed("the window closed, yet quonta processes %r still run %.0f s later"
                                 % (left, EXIT_TIMEOUT))
            self.check_exits()
            return "window closed, quonta exited cleanly"

        self.steps((("recovery-screen", recovery_screen), ("recovery-folder-dialog", recovery_dialog),
                    ("recovery-closed", recovery_closed)))

    def run(self):
        self.t0 = time.monotonic()
        _deadline[0] = self.t0 + BUDGET
        os.makedirs(self.artifacts, exist_ok=True)
        for old in os.listdir(self.artifacts):
            if old.endswith((".png", ".log")):
                os.remove(os.path.join(self.artifacts, old))
        self.logfile = open(os.path.join(self.artifacts, "steps.log"), "w")
        os.makedirs(self.parent_folder)
        os.makedirs(os.path.join(self.tmp, "runtime"), mode=0o700)
        self.desktop = Desktop(self.tmp, self.log)
        if not adopt_orphans():
            self.warnings.append("the exit status of windows quonta opens itself is not checked: "
                                 "this system refuses to adopt them")
        # A crashing quonta leaves its core, which report_crashes reads.
        hard = resource.getrlimit(resource.RLIMIT_CORE)[1]
        resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))
        failed = False
        try:
            try:
                self.desktop.start()
            except Missing as e:
                self.log("SKIP: %s is not installed" % e)
                return SKIP
            except StepFailed as e:
                self.log("FAIL: the desktop could not be set up: %s" % e)
                return 1
            try:
                self.run_flow()
            except StepFailed:
                failed = True
            self.stop_app()
            if os.listdir(self.library_folder) if os.path.isdir(self.library_folder) else False:
                try:
                    self.run_recovery()
                except StepFailed:
                    failed = True
                self.stop_app()
        finally:
            self.stop_app()
            self.desktop.stop()
            if self.app_log:
                self.app_log.close()
            shutil.rmtree(self.tmp, ignore_errors=True)
        self.summary()
        return 1 if failed or any(r[1] != "PASS" for r in self.results) else 0

    def summary(self):
        self.log("---- %s: steps" % self.args.lang)
        for label, status, detail in self.results:
            self.log("%-11s %s  %s" % (status, label, detail.splitlines()[0] if detail else ""))
        for text in self.warnings:
            self.log("WARNING     %s" % text)
        self.log("screenshots in %s" % self.artifacts)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quonta", required=True, help="the quonta executable")
    parser.add_argument("--lang", choices=sorted(LANGUAGES), required=True)
    parser.add_argument("--artifacts", required=True, help="where screenshots and logs go")
    args = parser.parse_args()
    if not os.access(args.quonta, os.X_OK):
        print("quonta executable not found: %s (build the project first)" % args.quonta, file=sys.stderr)
        return 1
    flow = Flow(args)

    def on_signal(signum, _frame):
        # CTest or a user stops the test: leave nothing running.
        flow.log("stopped by signal %d" % signum)
        flow.stop_app()
        if flow.desktop:
            flow.desktop.stop()
        sys.exit(1)
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    return flow.run()


if __name__ == "__main__":
    sys.exit(main())
