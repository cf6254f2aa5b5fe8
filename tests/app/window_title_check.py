#!/usr/bin/env python3
"""The real program on a real X server (Xvfb): the main window's title, as the window system
shows it, is exactly "Quillory " and the version, with nothing added by the toolkit.

usage: window_title_check.py PROGRAM SUPPLIED_DATA_DIR VERSION
Exits 77 (skipped) when Xvfb or xprop is not installed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time


def viewable_titles(env):
    """The titles of the viewable top-level windows, from the root window's tree."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                          text=True, timeout=10).stdout
    titles = []
    for line in tree.splitlines():
        line = line.strip()
        if not line.startswith("0x") or '"' not in line:
            continue
        window = line.split()[0]
        state = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True,
                               text=True, timeout=10).stdout
        if "IsViewable" not in state:
            continue
        name = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"], env=env,
                              capture_output=True, text=True, timeout=10).stdout
        # _NET_WM_NAME(UTF8_STRING) = "Quillory 0.1.0"
        if "=" in name:
            titles.append(name.split("=", 1)[1].strip().strip('"'))
    return titles


def main():
    program, supplied, version = sys.argv[1:4]
    if not shutil.which("Xvfb") or not shutil.which("xprop") or not shutil.which("xwininfo"):
        print("skipped: Xvfb, xprop and xwininfo are needed (scripts/setup installs them)")
        return 77
    expected = "Quillory " + version
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1366x768x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    app = None
    try:
        with os.fdopen(read_end) as numbers:
            display = numbers.readline().strip()
        if not display:
            print("FAIL: Xvfb did not start")
            return 1
        env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb")
        env.pop("QUILLORY_QUIT_WHEN_READY", None)
        with tempfile.TemporaryDirectory() as data:
            for name in os.listdir(supplied):
                shutil.copy(os.path.join(supplied, name), data)
            app = subprocess.Popen([program], cwd=data, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            seen = []
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                if app.poll() is not None:
                    print("FAIL: the program ended (exit code %d)" % app.returncode)
                    return 1
                seen = viewable_titles(env)
                # Start-up is over when the splash has gone and the title was set.
                if seen and not any(t.startswith("About") for t in seen) and \
                        any(t.startswith("Quillory ") for t in seen):
                    break
                time.sleep(0.2)
            main_titles = [t for t in seen if t.startswith("Quillory")]
            if main_titles != [expected]:
                print("FAIL: windows shown %r; the main window's title must be %r"
                      % (seen, expected))
                return 1
            print("main window title: %r" % main_titles[0])
            return 0
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
