"""Drives the running terminal through its accessibility tree (AT-SPI), as a screen reader or
a person would: controls are found by their accessible name and role, pressed through their
accessible action, and text is typed into the focused field with xdotool (Qt Quick text fields
offer no editable-text interface over AT-SPI).

Used by tour.py; needs Debian's python3-pyatspi, an AT-SPI bus in the session, and the terminal
started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""

import subprocess
import time

import pyatspi


class TourError(Exception):
    """A step could not be done; the message says which and why."""


class Driver:
    def __init__(self, program_name, log_path):
        self.program_name = program_name
        self.log_path = log_path
        self.app = None

    # --- The program and its log -----------------------------------------------------------

    def attach(self, timeout=60):
        """Waits until the program shows up on the accessibility bus."""
        def found():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == self.program_name:
                    return child
            return None
        self.app = self._wait(found, timeout, "the program %r on the accessibility bus" % self.program_name)
        return self.app

    def log_count(self, line, prefix=False):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return sum(1 for l in log if (l.startswith(line) if prefix else l.rstrip("\n") == line))
        except FileNotFoundError:
            return 0

    def wait_line(self, line, count=1, timeout=30):
        """Waits until the terminal's log holds the line at least `count` times."""
        self._wait(lambda: self.log_count(line) >= count, timeout, "the log line %r" % line)

    # --- Finding controls ------------------------------------------------------------------

    def _walk(self, root):
        """Every node under root that is showing, breadth first."""
        queue = [root]
        while queue:
            node = queue.pop(0)
            if node is None:
                continue
            yield node
            try:
                states = node.getState()
                if node is not root and not states.contains(pyatspi.STATE_SHOWING):
                    continue
                count = node.childCount
            except Exception:  # a node that went away while walking
                continue
            for i in range(count):
                try:
                    queue.append(node.getChildAtIndex(i))
                except Exception:
                    pass

    def find_all(self, name=None, role=None, starts_with=None, contains=None, enabled=None):
        out = []
        for node in self._walk(self.app):
            try:
                if role is not None and node.getRoleName() != role:
                    continue
                if name is not None and node.name != name:
                    continue
                if starts_with is not None and not (node.name or "").startswith(starts_with):
                    continue
                if contains is not None and contains.lower() not in (node.name or "").lower():
                    continue
                if enabled is not None and node.getState().contains(pyatspi.STATE_ENABLED) != enabled:
                    continue
                if node is not self.app and not node.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                out.append(node)
            except Exception:
                continue
        return out

    def find(self, name=None, role=None, starts_with=None, timeout=10):
        """The first showing node with this name (or name start) and role, waiting for it."""
        what = "%s %r" % (role or "control", name if name is not None else (starts_with or "") + "...")
        def first():
            nodes = self.find_all(name=name, role=role, starts_with=starts_with)
            return nodes[0] if nodes else None
        return self._wait(first, timeout, what)

    def exists(self, name=None, role=None):
        return bool(self.find_all(name=name, role=role))

    # --- Acting ----------------------------------------------------------------------------

    def press(self, name=None, role="push button", starts_with=None, timeout=10, node=None):
        """Presses a control through its accessible action ("Press", or "Toggle" for boxes)."""
        if node is None:
            if role is None:
                # Any role, but a control: a static text of the same name offers no action.
                def control():
                    nodes = [n for n in self.find_all(name=name, starts_with=starts_with) if n.getRoleName() != "label"]
                    return nodes[0] if nodes else None
                node = self._wait(control, timeout, "control %r" % (name if name is not None else starts_with))
            else:
                node = self.find(name=name, role=role, starts_with=starts_with, timeout=timeout)
        try:
            actions = node.queryAction()
        except NotImplementedError:
            raise TourError("%s %r offers no action" % (role, node.name))
        names = [actions.getName(i).lower() for i in range(actions.nActions)]
        for wanted in ("press", "toggle", "click", "activate"):
            if wanted in names:
                if not actions.doAction(names.index(wanted)):
                    raise TourError("%s %r refused its %s action" % (role, node.name, wanted))
                return node
        raise TourError("%s %r has no press action (it has %s)" % (role, node.name, names))

    def focus(self, name, role="text", timeout=10):
        node = self.find(name=name, role=role, timeout=timeout)
        if not node.queryComponent().grabFocus():
            raise TourError("%s %r did not take the focus" % (role, name))
        # Focus moves over the bus and the window; let it land before keys follow.
        self._wait(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5,
                   "the focus in %s %r" % (role, name))
        return node

    def type_into(self, name, text, role="text", clear=True):
        """Focuses a text field found by its name and types text into it."""
        self.focus(name, role)
        if clear:
            self.keys("ctrl+a", "BackSpace")
        subprocess.run(["xdotool", "type", "--delay", "60", "--", text], check=True)
        time.sleep(0.2)

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)

    # --- Waiting ---------------------------------------------------------------------------

    def _wait(self, probe, timeout, what):
        end = time.monotonic() + timeout
        while True:
            try:
                result = probe()
            except Exception:
                result = None
            if result:
                return result
            if time.monotonic() > end:
                raise TourError("waited %d s for %s" % (timeout, what))
            time.sleep(0.15)

    def wait_until(self, probe, timeout, what):
        return self._wait(probe, timeout, what)
