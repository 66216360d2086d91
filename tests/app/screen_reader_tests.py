"""What a screen reader meets in the real program, read through the AT-SPI bus.

The driver build of the program runs on the test's X server against the sample
catalogue on loopback, with accessibility on, inside a D-Bus session of the test's own
(screen_reader_session.sh). This client reads the accessibility tree as a screen reader
does, acts as its user would (typing into the keyword box, pressing the button, clicking
a row on the X server) and records the events the program sends.

Environment: PROGRAM_DRIVER, CATALOGUE_PROGRAM (the programs), WORK_DIR (a scratch
directory the session removes).
"""

import os
import re
import subprocess
import sys
import time
import unittest
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

# pyatspi's wrappers call getters that libatspi marks deprecated; they still work.
warnings.filterwarnings("ignore", category=DeprecationWarning)

WORK = os.environ["WORK_DIR"]
PROGRAM_STDERR = os.path.join(WORK, "program.err")
SEARCHING = "请稍后，正在搜索相关数据... ..."
NOTHING_FOUND = "没搜到资源！是否已连网?"
ACCESSIBILITY_LINE = re.compile("accessib", re.IGNORECASE)
COLUMNS = ["序号", "器材名称", "产器支持", "价格", "人民币(元)", "报价时间", "产品图片地址"]


def found(count):
    return "当前页共搜到%d条结果" % count


def pump(seconds, until=None):
    """Runs the GLib loop that delivers AT-SPI events, for `seconds` or until `until()`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        if until is not None and until():
            return True
        time.sleep(0.02)
    return until is not None and until()


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def find(node, predicate, depth=0):
    """The first object under `node` (itself included) for which `predicate` holds."""
    if predicate(node):
        return node
    if depth > 10 or node.getRole() == pyatspi.ROLE_TABLE:
        return None  # a table's children are its cells, looked up through its table interface
    for child in children(node):
        hit = find(child, predicate, depth + 1)
        if hit is not None:
            return hit
    return None


def by(role, name=None):
    return lambda o: o.getRole() == role and (name is None or o.name == name)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


class Events:
    """Records events as a screen reader gets them: the source's role and name are
    read when the event is handled, as a screen reader reads them."""

    def __init__(self, *types):
        self.seen = []
        self._listener = Atspi.EventListener.new(self._record)
        for event_type in types:
            self._listener.register(event_type)

    def _record(self, event):
        try:
            self.seen.append((event.type, event.source.getRole(), event.source.name, event.detail1,
                              event.source))
        except GLib.Error as error:
            self.seen.append((event.type, None, str(error), event.detail1, None))

    def notifications(self):
        """The names of the notifications shown, in order."""
        return [name for kind, role, name, shown, _ in self.seen
                if kind.startswith("object:state-changed:showing")
                and role == pyatspi.ROLE_NOTIFICATION and shown == 1]

    def clear(self):
        self.seen.clear()


NOTHING = "nothing"  # a refused question: no object, or an error reply


def ask(question, *args):
    """What the program answers to an AT-SPI question: the value, NOTHING for a null
    object or an error reply (both are sound answers about a place that does not exist)."""
    try:
        answer = question(*args)
    except GLib.Error:
        return NOTHING
    return NOTHING if answer is None else answer


def named(answer):
    return answer if answer is NOTHING else answer.name


def table_questions(table, rows, columns):
    """Every Table question about places outside the list (rows and columns before, at
    and far past its ends), as (what, ask the program, the sound answer)."""
    T = Atspi.Table
    places = [(-1, 0), (0, -1), (rows, 0), (rows, columns - 1), (rows + 5, 1), (0, columns),
              (10 ** 6, 2), (-7, -7)]
    cases = []
    for row, column in places:
        at = "(%d,%d)" % (row, column)
        cases += [
            ("IsSelected" + at, lambda r=row, c=column: ask(T.is_selected, table, r, c), False),
            ("GetRowExtentAt" + at, lambda r=row, c=column: ask(T.get_row_extent_at, table, r, c),
             0),
            ("GetColumnExtentAt" + at,
             lambda r=row, c=column: ask(T.get_column_extent_at, table, r, c), 0),
            ("GetAccessibleAt" + at,
             lambda r=row, c=column: ask(T.get_accessible_at, table, r, c), NOTHING),
            ("GetIndexAt" + at, lambda r=row, c=column: ask(T.get_index_at, table, r, c), -1),
        ]
    for row in (-1, rows, rows + 3, 10 ** 6):
        cases += [
            ("GetRowHeader(%d)" % row, lambda r=row: ask(T.get_row_header, table, r), NOTHING),
            ("GetRowDescription(%d)" % row, lambda r=row: ask(T.get_row_description, table, r),
             ""),
            ("IsRowSelected(%d)" % row, lambda r=row: ask(T.is_row_selected, table, r), False),
            ("AddRowSelection(%d)" % row, lambda r=row: ask(T.add_row_selection, table, r),
             False),
            ("RemoveRowSelection(%d)" % row,
             lambda r=row: ask(T.remove_row_selection, table, r), False),
        ]
    for column in (-1, columns, 99):
        cases += [
            ("GetColumnHeader(%d)" % column,
             lambda c=column: ask(T.get_column_header, table, c), NOTHING),
            ("GetColumnDescription(%d)" % column,
             lambda c=column: ask(T.get_column_description, table, c), ""),
            ("IsColumnSelected(%d)" % column,
             lambda c=column: ask(T.is_column_selected, table, c), False),
            ("AddColumnSelection(%d)" % column,
             lambda c=column: ask(T.add_column_selection, table, c), False),
            ("RemoveColumnSelection(%d)" % column,
             lambda c=column: ask(T.remove_column_selection, table, c), False),
        ]
    for index in (-1, rows * columns, rows * columns + columns + 1, 10 ** 6):
        cases.append(("GetRowColumnExtentsAtIndex(%d)" % index,
                      lambda i=index: tuple(ask(T.get_row_column_extents_at_index, table, i))[1:],
                      (-1, -1, 0, 0, False)))
    children = (rows + 1) * (columns + 1)
    for index in (-1, children, 10 ** 6):
        cases += [
            ("GetRowAtIndex(%d)" % index, lambda i=index: ask(T.get_row_at_index, table, i),
             -1 if index < 0 else NOTHING),
            ("GetColumnAtIndex(%d)" % index, lambda i=index: ask(T.get_column_at_index, table, i),
             -1 if index < 0 else NOTHING),
        ]
    cases += [
        ("GetCaption", lambda: ask(T.get_caption, table), NOTHING),
        ("GetSummary", lambda: ask(T.get_summary, table), NOTHING),
    ]
    return cases


def selection_questions(table):
    """Every Selection question with child indices outside the list's children."""
    S = Atspi.Selection
    cases = []
    for index in (-1, 10 ** 6):
        cases += [
            ("IsChildSelected(%d)" % index, lambda i=index: ask(S.is_child_selected, table, i),
             False),
            ("SelectChild(%d)" % index, lambda i=index: ask(S.select_child, table, i), False),
            ("DeselectChild(%d)" % index, lambda i=index: ask(S.deselect_child, table, i), False),
            ("GetSelectedChild(%d)" % index,
             lambda i=index: ask(S.get_selected_child, table, i), NOTHING),
            ("DeselectSelectedChild(%d)" % index,
             lambda i=index: ask(S.deselect_selected_child, table, i), False),
        ]
    return cases


class Program:
    def __init__(self):
        self.catalogue = None
        self.program = None
        self.exit_code = None

    def start(self):
        listening = os.path.join(WORK, "catalogue.out")
        with open(listening, "w") as out:
            self.catalogue = subprocess.Popen(
                [os.environ["CATALOGUE_PROGRAM"], "--listen", "127.0.0.1:0"],
                stdout=out, stderr=subprocess.DEVNULL)
        address = None
        for _ in range(200):
            with open(listening) as text:
                line = text.readline().strip()
            if line.startswith("listening on "):
                address = line[len("listening on "):]
                break
            time.sleep(0.05)
        if address is None:
            raise RuntimeError("the sample catalogue did not start")
        env = dict(os.environ,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   PRICELOOKUP_DRIVER_ACTION="idle",
                   PRICELOOKUP_DRIVER_REPORT=os.path.join(WORK, "report.txt"),
                   PRICELOOKUP_DRIVER_CATALOGUE=address)
        with open(PROGRAM_STDERR, "w") as err:
            self.program = subprocess.Popen([os.environ["PROGRAM_DRIVER"]], env=env,
                                            stdout=subprocess.DEVNULL, stderr=err)

    def application(self, timeout=60):
        name = os.path.basename(os.environ["PROGRAM_DRIVER"])
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                if app.name == name and app.childCount > 0:
                    return app
            time.sleep(0.1)
        raise RuntimeError("the program never appeared on the accessibility bus")

    def stop(self):
        if self.program is not None:
            self.program.terminate()  # SIGTERM ends it as the close box does
            self.exit_code = self.program.wait(timeout=30)
        if self.catalogue is not None:
            self.catalogue.terminate()
            self.catalogue.wait(timeout=30)


PROGRAM = Program()


def setUpModule():
    PROGRAM.start()


def tearDownModule():
    PROGRAM.stop()
    if PROGRAM.exit_code != 0:
        raise AssertionError("the program ended with %s, not 0" % PROGRAM.exit_code)


class ScreenReader(unittest.TestCase):
    """The steps of one session, in order: start, searches, a row click, Tab."""

    @classmethod
    def setUpClass(cls):
        cls.events = Events("object:state-changed:showing", "object:state-changed:focused")
        cls.app = PROGRAM.application()
        cls.frame = find(cls.app, by(pyatspi.ROLE_FRAME, "电器市场价格查询"))
        pump(1.0)

    def top_levels(self):
        return [(o.getRole(), o.name) for o in children(self.app)]

    def assert_named_tree(self, root):
        """Every shown object that a screen reader announces by name has one."""
        named_roles = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL,
                       pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU_ITEM,
                       pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_IMAGE, pyatspi.ROLE_STATUS_BAR,
                       pyatspi.ROLE_TABLE, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT,
                       pyatspi.ROLE_LABEL, pyatspi.ROLE_ALERT}

        def walk(node, path):
            role = node.getRole()
            if showing(node) and role in named_roles:
                self.assertTrue(node.name, "unnamed %s at %s" % (node.getRoleName(), path))
            if role == pyatspi.ROLE_TABLE:
                return
            for child in children(node):
                walk(child, path + "/" + (child.name or child.getRoleName()))

        walk(root, root.name)

    def test_1_the_window_before_a_search(self):
        cases = [
            ("the window", by(pyatspi.ROLE_FRAME), "电器市场价格查询"),
            ("the central area", by(pyatspi.ROLE_FILLER, "主窗口区域"), "主窗口区域"),
            ("the keyword box", by(pyatspi.ROLE_TEXT),
             "请输入你想查询的器材名称,程序自动帮你完成搜索操作!"),
            ("the search button", by(pyatspi.ROLE_PUSH_BUTTON), "搜索"),
            ("the result list", by(pyatspi.ROLE_TABLE), "搜索结果列表"),
            ("the preview pane", by(pyatspi.ROLE_FILLER, "产品图片预览"), "产品图片预览"),
            ("the status bar", by(pyatspi.ROLE_STATUS_BAR), "状态条"),
            ("the menu bar", by(pyatspi.ROLE_MENU_BAR), "菜单栏"),
            ("the first menu's list", by(pyatspi.ROLE_POPUP_MENU, "选择页数"), "选择页数"),
            ("the second menu's list", by(pyatspi.ROLE_POPUP_MENU, "重启刷新"), "重启刷新"),
        ]
        for what, predicate, name in cases:
            with self.subTest(what):
                node = find(self.frame, predicate)
                self.assertIsNotNone(node, "not in the tree")
                self.assertEqual(node.name, name)
                self.assertGreaterEqual(node.getIndexInParent(), 0)
        self.assert_named_tree(self.frame)
        self.assertEqual(self.top_levels(), [(pyatspi.ROLE_FRAME, "电器市场价格查询")])

    def ask_the_list(self, cases):
        """Asks each question of `cases` (what, question, sound answer) in turn; the
        program must give the sound answer and live on."""
        for what, question, sound in cases:
            with self.subTest(what):
                self.assertEqual(question(), sound)
            if PROGRAM.program.poll() is not None:
                self.fail("the program ended (%s) at %s" % (PROGRAM.program.returncode, what))

    def offers(self, node, interface):
        return interface in node.get_interfaces()

    def test_1b_the_empty_list_answers_every_question(self):
        table = find(self.frame, by(pyatspi.ROLE_TABLE))
        self.assertEqual(Atspi.Table.get_n_rows(table), 0)
        self.assertEqual(Atspi.Table.get_n_columns(table), len(COLUMNS))
        cases = table_questions(table, 0, len(COLUMNS))
        # A column's header is there before its first row.
        cases += [("GetColumnHeader(%d)" % c,
                   lambda c=c: named(ask(Atspi.Table.get_column_header, table, c)), title)
                  for c, title in enumerate(COLUMNS)]
        if self.offers(table, "Selection"):
            cases += selection_questions(table)
            cases.append(("GetNSelectedChildren",
                          lambda: ask(Atspi.Selection.get_n_selected_children, table), 0))
        self.ask_the_list(cases)
        # Before any row: the header row alone, every part of it named.
        header_row = [(child.getRole(), child.name) for child in children(table)]
        self.assertEqual(header_row, [(pyatspi.ROLE_PANEL, "表格左上角")] +
                         [(pyatspi.ROLE_TABLE_COLUMN_HEADER, title) for title in COLUMNS])

    def search(self, how, keyword):
        box = find(self.frame, by(pyatspi.ROLE_TEXT))
        button = find(self.frame, by(pyatspi.ROLE_PUSH_BUTTON, "搜索"))
        self.events.clear()
        if how == "typed":
            # The box's change arms the auto-search, which runs a second later.
            box.queryEditableText().setTextContents(keyword)
        else:
            box.queryEditableText().setTextContents(keyword)
            button.queryAction().doAction(0)  # before the auto-search comes
        pump(8.0, until=lambda: len(self.events.notifications()) >= 2)

    def test_2_a_search_is_announced_by_its_result(self):
        status = find(self.frame, by(pyatspi.ROLE_STATUS_BAR))
        cases = [
            ("typed, found by the auto-search", "typed", "Pro", found(20)),
            ("the same search by the button", "button", "Pro", found(20)),
            ("nothing found", "typed", "zzzz-nothing", NOTHING_FOUND),
        ]
        for what, how, keyword, result in cases:
            with self.subTest(what):
                self.search(how, keyword)
                # One announcement for the search, with its result; not one per row, and
                # not the progress message, which the window shows only while blocked.
                self.assertEqual(self.events.notifications(), [result])
                part = status.getChildAtIndex(0)
                self.assertEqual(part.name, result)
                notification = find(status, by(pyatspi.ROLE_NOTIFICATION))
                self.assertEqual(notification.name, result)

    def test_3_a_row_click_and_its_box(self):
        self.search("typed", "Pro")
        table = find(self.frame, by(pyatspi.ROLE_TABLE))
        cell = table.queryTable().getAccessibleAt(0, 1)
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.events.clear()
        subprocess.run(["xdotool", "mousemove", str(box.x + 5), str(box.y + box.height // 2),
                        "click", "1"], check=True)
        alert = None

        def box_open():
            nonlocal alert
            alert = find(self.app, by(pyatspi.ROLE_ALERT, "信息："))
            return alert is not None

        self.assertTrue(pump(30.0, until=box_open), "the box never opened")
        self.assert_named_tree(alert)
        self.assertIsNotNone(find(alert, by(pyatspi.ROLE_IMAGE, "信息图标")))
        find(alert, by(pyatspi.ROLE_PUSH_BUTTON)).queryAction().doAction(0)
        self.assertTrue(pump(10.0, until=lambda: find(self.app, by(pyatspi.ROLE_ALERT)) is None))
        pane = find(self.frame, by(pyatspi.ROLE_FILLER, "产品图片预览"))
        self.assertTrue(pump(30.0, until=lambda: find(pane, by(pyatspi.ROLE_DOCUMENT_WEB))
                             is not None), "no web document in the pane")
        # The document in the pane has a name of its own: the picture's, or the pane's.
        self.assertTrue(pump(10.0, until=lambda: find(pane, by(pyatspi.ROLE_DOCUMENT_WEB)).name),
                        "the pane's web document has no name")
        pump(1.0)
        # After the first picture: the same single window, named parts in the pane.
        self.assertEqual(self.top_levels(), [(pyatspi.ROLE_FRAME, "电器市场价格查询")])
        self.assert_named_tree(self.frame)

    def test_3b_the_filled_list_answers_every_question(self):
        table = find(self.frame, by(pyatspi.ROLE_TABLE))
        T = Atspi.Table
        rows = T.get_n_rows(table)
        self.assertEqual(rows, 20)
        columns = len(COLUMNS)
        self.assertTrue(T.add_row_selection(table, 2))
        cell = T.get_accessible_at(table, 2, 1)
        index = T.get_index_at(table, 2, 1)
        # Places inside the list: the toolkit's own answers, through the same questions.
        cases = [
            ("IsSelected(2,1)", lambda: T.is_selected(table, 2, 1), True),
            ("IsSelected(0,1)", lambda: T.is_selected(table, 0, 1), False),
            ("IsRowSelected(2)", lambda: T.is_row_selected(table, 2), True),
            ("GetRowExtentAt(2,1)", lambda: T.get_row_extent_at(table, 2, 1), 1),
            ("GetColumnExtentAt(2,1)", lambda: T.get_column_extent_at(table, 2, 1), 1),
            ("GetAccessibleAt(2,0)", lambda: T.get_accessible_at(table, 2, 0).name, "3"),
            ("GetRowAtIndex(GetIndexAt(2,1))", lambda: T.get_row_at_index(table, index), 2),
            ("GetColumnAtIndex(GetIndexAt(2,1))", lambda: T.get_column_at_index(table, index),
             1),
            ("GetRowColumnExtentsAtIndex(2*columns+1)",
             lambda: tuple(T.get_row_column_extents_at_index(table, 2 * columns + 1)),
             (True, 2, 1, 1, 1, True)),
            ("GetSelectedRows", lambda: T.get_selected_rows(table), [2]),
        ]
        cases += [("GetColumnHeader(%d)" % c, lambda c=c: named(ask(T.get_column_header, table, c)),
                   title) for c, title in enumerate(COLUMNS)]
        cases += table_questions(table, rows, columns)
        if self.offers(cell, "TableCell"):
            TC = Atspi.TableCell
            cases += [
                # (row, column, row span, column span); older libatspi put a success first.
                ("TableCell.GetRowColumnSpan", lambda: tuple(TC.get_row_column_span(cell))[-4:],
                 (2, 1, 1, 1)),
                ("TableCell.GetTable", lambda: TC.get_table(cell).name, "搜索结果列表"),
                ("TableCell.GetColumnHeaderCells",
                 lambda: [h.name for h in TC.get_column_header_cells(cell)], [COLUMNS[1]]),
            ]
        if self.offers(table, "Selection"):
            S = Atspi.Selection
            cases += [
                ("IsChildSelected(the cell)", lambda: S.is_child_selected(table, index), True),
                ("IsChildSelected(a header)", lambda: S.is_child_selected(table, 1), False),
                ("SelectChild(a header)", lambda: S.select_child(table, 1), False),
                ("GetNSelectedChildren", lambda: S.get_n_selected_children(table), columns),
            ]
            cases += selection_questions(table)
        self.ask_the_list(cases)

    def test_4_tab_into_the_pane_lands_on_a_named_object(self):
        button = find(self.frame, by(pyatspi.ROLE_PUSH_BUTTON, "搜索"))
        button.queryComponent().grabFocus()
        pump(1.0, until=lambda: button.getState().contains(pyatspi.STATE_FOCUSED))
        self.events.clear()
        subprocess.run(["xdotool", "key", "Tab"], check=True)

        def focused():
            got = [source for kind, role, name, on, source in self.events.seen
                   if kind.startswith("object:state-changed:focused") and on == 1]
            return got[-1] if got else None

        ok = pump(10.0, until=lambda: focused() is not None)
        self.assertTrue(ok, "no focus event")
        pump(1.0)
        target = focused()
        self.assertGreaterEqual(target.getIndexInParent(), 0, "not a child of its parent")
        pane = find(self.frame, by(pyatspi.ROLE_FILLER, "产品图片预览"))
        inside = target
        while inside is not None and inside != pane:
            inside = inside.parent
        self.assertIsNotNone(inside, "the focus is not inside the pane")
        self.assertTrue(target.name, "focus on an unnamed %s" % target.getRoleName())

    def test_5_nothing_printed_by_accessibility_queries(self):
        # Neither the questions about places outside the list nor anything else a screen
        # reader asked in the session made the toolkit's accessibility layer print.
        self.assertIsNone(PROGRAM.program.poll(), "the program ended")
        with open(PROGRAM_STDERR) as err:
            lines = [line.rstrip("\n") for line in err if ACCESSIBILITY_LINE.search(line)]
        self.maxDiff = None
        self.assertEqual(lines, [])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
