"""Reads the program's widget tree from the accessibility bus and acts on it, as a screen reader
would. Usage:
  a11y.py unnamed              prints each control that has no spoken name
  a11y.py press NAME           presses the control named NAME (first match)
  a11y.py find NAME            exit 0 when a showing control is named NAME
"""
import sys

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_PAGE_TAB_LIST,
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "quillaven":
            return app
    sys.exit("quillaven is not on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def main():
    command = sys.argv[1]
    nodes = list(walk(application()))
    if command == "unnamed":
        for node in nodes:
            if node.getRole() in CONTROL_ROLES and not node.name.strip():
                print(node.getRoleName())
        return 0
    name = sys.argv[2]
    for node in nodes:
        if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
            if command == "press":
                node.queryAction().doAction(0)
            return 0
    return 1


sys.exit(main())
