"""Reads the program's widget tree from the accessibility bus and acts on it, as a screen reader
would. Usage:
  a11y.py unnamed              prints each control that has no spoken name
  a11y.py windows              prints the role and name of each of the program's top-level objects
  a11y.py press NAME [WITHIN]  presses the control named NAME (first match)
  a11y.py find NAME [WITHIN]   exit 0 when a showing control is named NAME
  a11y.py set NAME VALUE [WITHIN]  sets the value of the spin box named NAME, as typing it does
  a11y.py select NAME [WITHIN]  selects the list item named NAME, as clicking it does
  a11y.py rows NAME [WITHIN]   prints each row of the table named NAME, its cells tab-separated,
                               as a screen reader reads them row by row
  a11y.py enabled NAME [WITHIN]  exit 0 when a showing control (not a table's cell of the same
                               text) named NAME can be used
WITHIN names a showing control (a job's panel, say) that the control must lie in.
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


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def within(root, name):
    """The nodes under the first showing node named name (all nodes for None)."""
    if name is None:
        return list(walk(root))
    for node in walk(root):
        if node.name == name and showing(node):
            return list(walk(node))[1:]
    return []


def main():
    command = sys.argv[1]
    if command == "unnamed":
        for node in walk(application()):
            if node.getRole() in CONTROL_ROLES and not node.name.strip():
                print(node.getRoleName())
        return 0
    if command == "windows":
        for node in application():
            if node is not None:
                print(node.getRoleName(), node.name)
        return 0
    name = sys.argv[2]
    value = sys.argv[3] if command == "set" else None
    scope = sys.argv[4 if command == "set" else 3:][:1]
    for node in within(application(), scope[0] if scope else None):
        if node.name == name and showing(node):
            if command == "press":
                node.queryAction().doAction(0)
            elif command == "select":
                if not node.getState().contains(pyatspi.STATE_SELECTED):
                    node.queryAction().doAction(0)  # an item's one action toggles its selection
            elif command == "rows":
                if node.getRole() != pyatspi.ROLE_TABLE:
                    continue
                table = node.queryTable()
                for row in range(table.nRows):
                    cells = (table.getAccessibleAt(row, column) for column in range(table.nColumns))
                    print("\t".join(cell.name if cell is not None else "" for cell in cells))
            elif command == "enabled":
                if node.getRole() not in CONTROL_ROLES or not node.getState().contains(
                        pyatspi.STATE_SENSITIVE):
                    continue
            elif command == "set":
                if node.getRole() != pyatspi.ROLE_SPIN_BUTTON:
                    continue
                node.queryValue().currentValue = float(value)
            return 0
    return 1


sys.exit(main())
