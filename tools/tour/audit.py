"""Accessibility audit of the screen on show, as a screen reader meets it: every control a
cashier uses has a name (its visible text, or its tooltip for a picture button), controls one
presses offer an action, and Tab moves the focus in the order the screen reads.

Used by tour.py at each screen it visits; raises TourError naming every fault found.
"""

import pyatspi

from atspi_driver import TourError

# Roles a person operates; each needs a name a screen reader can say.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text",
    "password text", "entry", "spin button", "slider", "menu item", "page tab", "link",
}
# Roles operated by pressing; each must offer an action that a screen reader can call.
PRESSED_ROLES = {"push button", "toggle button", "check box", "radio button", "menu item", "page tab", "link"}


def _where(node):
    """Where a nameless control sits: its role path and its place on the screen."""
    path = []
    parent = node
    for _ in range(4):
        try:
            parent = parent.parent
        except Exception:
            break
        if parent is None:
            break
        label = parent.name or parent.getRoleName()
        path.append(label)
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        place = " at %d,%d %dx%d" % (box.x, box.y, box.width, box.height)
    except Exception:
        place = ""
    return " (in %s%s)" % (" < ".join(path), place)


def spoken_name(node):
    name = (node.name or "").strip()
    if not name and node.getRoleName() == "password text":
        # Qt 6.4 blanks the name of a password field (and puts its placeholder in the
        # description); the field's label is the name of the field that holds it.
        name = (node.description or "").strip() or (node.parent.name or "").strip()
    return name


def audit(driver, screen):
    """Checks every showing control of the window; returns how many were checked."""
    problems = []
    checked = 0
    for node in driver.find_all():
        try:
            role = node.getRoleName()
            if role not in NAMED_ROLES:
                continue
            checked += 1
            name = spoken_name(node)
            if not name:
                problems.append("a %s without a name%s" % (role, _where(node)))
            if role in PRESSED_ROLES:
                try:
                    actions = node.queryAction().nActions
                except NotImplementedError:
                    actions = 0
                if actions == 0:
                    problems.append("%s %r offers no action" % (role, name))
        except Exception:  # a node that went away while walking
            continue
    if problems:
        raise TourError("accessibility on %s: %s" % (screen, "; ".join(problems)))
    if checked == 0:
        raise TourError("accessibility on %s: no control found to check" % screen)
    return checked


def focused(driver):
    """The innermost focused control (the page holding the focus reports it too)."""
    found = None
    for node in driver.find_all():  # breadth first: the last one found is the deepest
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRoleName() in NAMED_ROLES:
                found = node
        except Exception:
            continue
    return found


def focused_name(driver):
    node = focused(driver)
    try:
        return spoken_name(node) if node is not None else None
    except Exception:
        return None


def tab_order(driver, first, names, first_role="text"):
    """Focuses `first`, then checks that each Tab lands on the next of `names`."""
    driver.focus(first, first_role)
    for name in names:
        driver.keys("Tab")
        try:
            driver.wait_until(lambda: focused_name(driver) == name, 5,
                              "the focus on %r after Tab" % name)
        except TourError as error:
            raise TourError("%s (it is on %r)" % (error, focused_name(driver)))
