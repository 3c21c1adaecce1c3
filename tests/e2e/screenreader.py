#!/usr/bin/python3
"""What a blind user hears: Orca itself against the real program, driven with the keyboard.

Run by screenreader.sh inside a private X server and session bus. Orca runs with its speech server off and
its debug log on; the log's "SPEECH OUTPUT" lines are exactly what a user would hear. Each step presses keys
as a person would and checks that the words a user needs were spoken (the label, the role, the current item,
a change made with the list closed, the list opening, a counter read once with its caption).

Usage: screenreader.py ZERONE WORKDIR
"""
import os
import re
import subprocess
import sys
import time

zerone, work = sys.argv[1], sys.argv[2]
log_path = os.path.join(work, "orca.log")
prefs = os.path.join(work, "orca-prefs")
os.makedirs(prefs, exist_ok=True)

# Speech goes nowhere (no speech server) but is still logged. Keys are not echoed (what the program says is
# what counts); typed characters are, as the text area reports them.
general = {
    "speechServerFactory": "",
    "speechFactoryModules": [],
    "enableSpeech": True,
    "enableKeyEcho": False,
    "enableEchoByCharacter": True,
    "enableEchoByWord": False,
    "enableBraille": False,
    "profile": ["Default", "default"],
    "activeProfile": ["Default", "default"],
    "startingProfile": ["Default", "default"],
}
with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
    import json

    json.dump({"general": general, "pronunciations": {}, "keybindings": {},
               "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
                                        "keybindings": {}}}}, f)

# Orca writes its debug log through a block-buffered file; this launcher opens it line-buffered so that the
# test reads each line as Orca writes it.
launcher = f"""
import builtins, runpy, sys
real_open = builtins.open
def line_buffered(file, mode="r", *args, **kwargs):
    if file == {log_path!r} and "w" in mode:
        kwargs["buffering"] = 1
    return real_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ["orca", "--user-prefs", {prefs!r}, "--debug-file", {log_path!r}]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""
processes = []


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    if os.path.exists(log_path):
        print("-- everything Orca said:", file=sys.stderr)
        for line in spoken():
            print(f"   {line}", file=sys.stderr)
    sys.exit(1)


def spoken():
    """Every utterance so far, in order, its white space as one space. An utterance may run over lines (Orca 48
    logs a text's line with its line break, Orca 43 without), up to the quote before its voice's settings."""
    if not os.path.exists(log_path):
        return []
    with open(log_path, errors="replace") as f:
        found = re.finditer(r" - SPEECH OUTPUT: '(.*?)'(?: ?[{\[]|$)", f.read(), re.S | re.M)
        return [" ".join(m.group(1).split()) for m in found]


def wait_for(predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def settle():
    """Waits until Orca has said nothing new for half a second."""
    count = -1
    while len(spoken()) != count:
        count = len(spoken())
        time.sleep(0.5)


def run():
    orca = subprocess.Popen(["/usr/bin/python3", "-c", launcher], stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, "orca.err"), "w"))
    processes.append(orca)
    # Orca 43 logs that it starts the registry; Orca 48, that it starts its AT-SPI event loop.
    started = re.compile(r"ORCA: Starting (ATSPI registry|Atspi main event loop)")
    registry_started = lambda: os.path.exists(log_path) and started.search(open(log_path, errors="replace").read())
    # Orca is a large Python program: on a loaded machine its start alone can take half a minute.
    if not wait_for(registry_started, 120):
        with open(os.path.join(work, "orca.err"), errors="replace") as err:
            fail("Orca did not start its registry; its errors end: " + " | ".join(err.read().splitlines()[-5:]))
    wait_for(lambda: "Screen reader on." in spoken(), 30)
    settle()

    app = subprocess.Popen([zerone], stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "zerone.log"), "w"))
    processes.append(app)
    window = None
    for _ in range(600):  # a minute: the sanitizers' build on a loaded machine starts slowly
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^Zerone 0\.1$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            window = found[0]
            break
        time.sleep(0.1)
    if not window:
        fail("no window")
    time.sleep(0.5)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)

    # (what the user does, the keys, what must be heard, what must not be heard). What must be heard is one
    # text, or a pattern for each Orca (43, then 48: it says a list's label, value and role before its item,
    # and where the list offers its selection, which item of how many is chosen).
    steps = [
        ("the window opens, focus on the Kind list", None, (r"Kind: combo box\. Text\.", r"Kind: Text combo box Text\."),
         None),
        # The list has no access key: no stray letter ("n", the last of Down) is said as one.
        ("Where Am I on the Kind list", "KP_Enter", (r"Kind: combo box\. Text\.", r"Kind: Text combo box Text\. 1 of 2\."),
         r"\s(?:n|down)$"),
        ("Down with the list closed picks Binary", "Down", "Binary.", None),
        ("Up with the list closed picks Text", "Up", "Text.", None),
        # The item was just heard; the list opening is: Orca 43 says the list; Orca 48, which takes a list's
        # focus for its selected item's, hears the focus go back to the box and into the open list.
        ("Alt+Down opens the list", "alt+Down", (r"List with 2 items\.", r"combo box Text\. Text\.$"), None),
        ("Down in the open list", "Down", "Binary.", None),
        ("Return picks Binary and closes the list", "Return",
         (r"Kind: combo box\. Binary\.", r"Kind: Binary combo box Binary\."), None),
        ("reading the Kind line in flat review", "KP_Up", "Kind: Binary N. of char(s): 29 N. of char(s): 0",
         r"N\. of char\(s\):\s+N\. of char"),
        # A screen reader that is behind takes only the last of the focus changes: at least the item.
        ("F4 opens the list: the list and its item", "F4", r"(List with 2 items\. )?Binary\.", None),
        ("Escape closes it", "Escape", (r"Kind: combo box\. Binary\.", r"Kind: Binary combo box Binary\."), None),
        # A language file that replaces the selected kind's text would leave the list without a choice.
        ("Up picks Text again", "Up", "Text.", None),
        ("Shift+Tab to the language list", "shift+Tab",
         (r"Choose language: combo box\. English\.", r"Choose language: English combo box English\."), None),
        ("Where Am I on the language list", "KP_Enter",
         (r"Choose language: combo box\. English\.", r"Choose language: English combo box English\. \d of 7\."),
         r"\s(?:n|down)$"),
        ("typing D with the list closed picks Deutsch", "D", "Deutsch.", None),
        ("Tab to the Kind list, now in German", "Tab", (r"Art: combo box\. Text\.", r"Art: Text combo box Text\."), None),
        ("Down picks the German second kind", "Down", "Binär.", None),
        ("Tab to Paste, Tab into the input area", "Tab Tab", "Eingabe Text / Binär: text.", None),
        ("typing a letter echoes it", "x", "x", None),
        ("Down, Up reads the first line", "Down Up", "x(put your text/binary here)", None),
        ("back to the Kind list and its line in flat review", "shift+Tab shift+Tab KP_Up",
         "Art: Binär Zeichen: 30 Zeichen: 0", r"Zeichen:\s+Zeichen"),
    ]
    failures = []
    for what, keys, expected, unexpected in steps:
        before = len(spoken())
        if keys:
            for key in keys.split():
                subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
                time.sleep(0.4)
        heard = lambda: " ".join(spoken()[before:])
        if expected:
            if isinstance(expected, tuple):
                pattern = "|".join(expected)
            elif expected.startswith(("List with", "(List with")):
                pattern = expected
            else:
                pattern = re.escape(expected)
            wait_for(lambda: re.search(pattern, heard()), 15)
        settle()
        said = heard()
        ok = (not expected or re.search(pattern, said)) and not (unexpected and re.search(unexpected, said))
        print(f"{'ok  ' if ok else 'FAIL'} {what}: heard {said!r}", flush=True)
        if not ok:
            failures.append(f"{what}: expected {expected!r}, heard {said!r}")
        if app.poll() is not None:
            fail(f"the program ended during '{what}'")
    if failures:
        fail("; ".join(failures))
    print("screen reader: every step was heard")


try:
    run()
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
