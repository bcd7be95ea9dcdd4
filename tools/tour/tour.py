#!/usr/bin/python3
"""The tour's steps: goes through the running terminal as a person would, through its
accessibility tree, and saves a screenshot of each screen. Started by tour.sh inside the
terminal's own D-Bus session; exits non-zero with a message at the first step that fails.

  tour.py --log FILE --out DIR --sim-url URL --user NAME --password PASSWORD
"""

import argparse
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time
import urllib.request

import pyatspi

import audit
from atspi_driver import Driver, TourError

WINDOW_TITLE = "Brimtel Desktop POS"
PROGRAM = "brimtel-pos"
# The demo cashier takes the till over during the handover.
OTHER_USER, OTHER_PASSWORD = "cashier", "cashier123"


def first_value(node, key):
    """The first value of key anywhere in a JSON value, depth first; None when absent."""
    if isinstance(node, dict):
        if key in node:
            return node[key]
        node = list(node.values())
    if isinstance(node, list):
        for item in node:
            found = first_value(item, key)
            if found is not None:
                return found
    return None


class Tour:
    def __init__(self, args):
        self.args = args
        self.driver = Driver(PROGRAM, args.log)
        self.window = None
        self.sim_pid = args.sim_pid
        self.sim = None

    def say(self, text):
        print("tour: " + text, flush=True)

    # --- Screenshots and the simulator -----------------------------------------------------

    def find_window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % WINDOW_TITLE],
                             capture_output=True, text=True, timeout=30)
        ids = out.stdout.split()
        if not ids:
            raise TourError("no window titled %r appeared" % WINDOW_TITLE)
        self.window = ids[0]
        # The pointer rests off the window (no hover effects); the keyboard goes to the window.
        subprocess.run(["xdotool", "mousemove", "1910", "1070"], check=False)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False, timeout=10)

    def shot(self, name, settle=0.8):
        time.sleep(settle)
        path = os.path.join(self.args.out, name + ".png")
        subprocess.run(["import", "-window", self.window, path], check=True)
        self.say("screenshot " + path)

    def admin(self, method, path, body=None):
        """The simulator's admin API (loopback only, with the key tour.sh gave it)."""
        data = json.dumps(body).encode() if body is not None else b""
        request = urllib.request.Request(self.args.sim_url + path, data=data, method=method,
                                         headers={"X-Admin-Key": os.environ["BRIMTEL_SIM_ADMIN_KEY"],
                                                  "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            if answer.status // 100 != 2:
                raise TourError("the simulator refused %s %s" % (method, path))

    def check(self, screen):
        """The accessibility audit of the screen on show."""
        self.say("%d controls named and operable on %s" % (audit.audit(self.driver, screen), screen))

    def admin_get(self, path):
        request = urllib.request.Request(self.args.sim_url + path, method="GET",
                                         headers={"X-Admin-Key": os.environ["BRIMTEL_SIM_ADMIN_KEY"]})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read().decode())

    # --- Steps -----------------------------------------------------------------------------

    def login(self):
        d = self.driver
        d.wait_line("Screen: Login", timeout=60)
        d.attach()
        self.find_window()
        d.find("LOGIN TO ACCOUNT", timeout=30)
        self.shot("01-login", 1.0)
        self.check("the login screen")
        audit.tab_order(d, "Username", ["Password", "Remember Me", "LOGIN TO ACCOUNT"])
        d.type_into("Username", self.args.user)
        d.type_into("Password", self.args.password)
        d.press("Remember Me", role="check box")
        # The catalogue answers late while the first synchronisation runs, so its screen stays
        # long enough to be seen (on loopback it would be gone before its badge has faded in).
        self.admin("POST", "/__admin/faults",
                   {"kind": "delay", "path": "/connector/api/product", "delay_ms": 2500})
        d.press("LOGIN TO ACCOUNT")
        d.wait_line("Screen: Initial Sync", timeout=30)
        self.shot("02-initial-sync", 1.4)
        d.wait_line("Screen: Dashboard", timeout=90)
        self.admin("DELETE", "/__admin/faults")
        d.wait_line("Screen: Dashboard drawn", timeout=15)
        d.find("Inventory", timeout=15)
        self.shot("03-dashboard", 1.0)
        self.check("the dashboard")

    def back_to_dashboard(self, leaving):
        """Presses the screen's back arrow and waits until the dashboard's actions show again."""
        d = self.driver
        d.press("Back")
        d.wait_until(lambda: d.exists("Inventory", "push button") and not d.exists(leaving),
                     15, "the dashboard after the back arrow")

    def inventory(self):
        d = self.driver
        d.press("Inventory")
        d.wait_line("Screen: Inventory", timeout=15)
        d.type_into("Search products...", "rice")
        self.shot("04-inventory-search", 1.2)
        self.check("the inventory")
        self.back_to_dashboard("Search products...")
        self.shot("05-dashboard-after-inventory")

    def settings(self):
        d = self.driver
        d.press("Settings")
        d.wait_line("Screen: Settings", timeout=15)
        d.find("Save", timeout=10)
        self.shot("06-settings", 1.0)
        self.check("the settings")
        self.back_to_dashboard("Save")
        self.shot("07-dashboard-after-settings")

    def product_cards(self):
        """The product cards in view that can be pressed (their description tells the stock)."""
        return [node for node in self.driver.find_all(role="push button", enabled=True)
                if "Stock: " in (node.description or "")]

    def point_of_sale(self):
        d = self.driver
        shop = self.admin_get("/__admin/shop")
        first = next(p for p in shop["products"] if p.get("category"))
        category = first["category"]["name"]
        word = first["name"].split()[0]

        # No shift is open yet: the cash in the drawer is counted first.
        d.press("Point of Sale")
        d.wait_line("Screen: Open Register", timeout=15)
        d.find("Open Register & Start Selling", timeout=15)
        d.type_into("Starting Cash", "1,500")
        self.shot("08-open-register", 0.6)
        self.check("the opening of the register")
        d.press("Open Register & Start Selling")
        d.wait_line("Screen: POS", timeout=15)
        d.find("All Categories", timeout=30)
        d.type_into("Search by product name, SKU, or barcode...", word.lower())
        d.wait_until(lambda: self.product_cards(), 15, "cards for the search %r" % word)
        self.shot("09-pos-search", 1.0)
        # Emptied as a cashier would; "Clear" alone would also name the footer's button.
        d.type_into("Search by product name, SKU, or barcode...", "")
        d.press(category)
        d.wait_until(lambda: len(self.product_cards()) >= 2, 15, "two cards in the category %r" % category)
        cards = self.product_cards()
        d.press(node=cards[0])
        d.press(node=cards[1])
        d.wait_until(lambda: len(d.find_all(name="Increase", role="push button")) >= 2, 10, "two cart lines")
        d.press("Increase")
        d.press("Discounts")
        d.find("Order Discount", timeout=10)
        d.press("Percent (%)")
        d.type_into("Percentage", "10")
        self.shot("10-pos-discount", 0.6)
        d.press("Apply Discount")
        d.wait_until(lambda: not d.exists("Apply Discount"), 10, "the discount dialog to close")
        d.press("Order Tax")
        d.find("Select Tax Rate", timeout=10)
        d.press("VAT", role=None)
        d.press("Apply Tax")
        d.wait_until(lambda: not d.exists("Apply Tax"), 10, "the tax dialog to close")
        self.shot("11-pos-cart", 1.0)
        self.check("the selling screen")

    def pay_cash(self, shots):
        """Direct Cash, the checkout, confirm; the receipt's print dialog is cancelled (the PDF
        is kept). shots names the checkout's screenshot and the selling screen's after it."""
        d = self.driver
        d.press("Direct Cash")
        d.wait_until(lambda: d.exists("CONFIRM TRANSACTION", "push button"), 15, "the checkout")
        if shots:
            self.shot(shots[0], 1.0)
            self.check("the checkout")
        d.press("CONFIRM TRANSACTION")
        d.wait_until(lambda: d.exists("Cancel", "push button") or d.exists("Direct Cash", "push button"),
                     30, "the print dialog or the selling screen")
        if d.exists("Cancel", "push button") and not d.exists("Direct Cash", "push button"):
            if shots:
                self.shot("13-receipt-print-dialog", 0.8)
            d.press("Cancel")
            # The keyboard stays with the closed dialog's window until the main one takes it back.
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False, timeout=10)
        d.wait_until(lambda: d.exists("Direct Cash", "push button") and not d.exists("CONFIRM TRANSACTION"),
                     30, "the selling screen after the sale")
        if shots:
            self.shot(shots[1], 0.8)

    def sales(self):
        return self.admin_get("/__admin/state")["sales"]

    def checkout(self):
        """The cart built on the selling screen is paid in cash and reaches the back office."""
        before = len(self.sales())
        self.pay_cash(("12-checkout", "14-pos-after-sale"))
        self.driver.wait_until(lambda: len(self.sales()) > before, 60, "the sale on the back office")
        self.synced_sale = self.sales()[-1]
        self.say("the sale %s reached the back office" % self.synced_sale["offline_id"])

    def scanning_sale(self):
        """Scanner mode: one item sold by scanning its code, then paid with keys alone; the
        total is read from the accessibility tree and must be what the back office receives."""
        d = self.driver
        # Scanner mode is switched on from the settings screen (its switch writes at once).
        self.back_to_dashboard("Direct Cash")
        self.open_screen("Settings", "Settings")
        # By keys: Tab until the switch has the focus (the screen scrolls it into view), Space.
        d.find("Save", timeout=10)
        for _ in range(40):
            if audit.focused_name(d) == "Scanner Mode":
                break
            d.keys("Tab")
        else:
            raise TourError("Tab never reached the Scanner Mode switch (it is on %r)" % audit.focused_name(d))
        d.keys("space")
        d.wait_until(lambda: d.exists("Fewest keys in a scan", "text"), 10, "scanner mode on, with its thresholds")
        self.shot("12a-settings-scanner-mode", 0.6)
        self.back_to_dashboard("Save")
        d.press("Point of Sale")
        d.wait_until(lambda: d.exists("Direct Cash", "push button") and self.product_cards(), 15, "the selling screen")

        # The code of a card in stock, as its label reads.
        card = self.product_cards()[0]
        code = next((n.name for n in d._walk(card) if n.getRoleName() == "label"
                     and re.fullmatch(r"[A-Z]{2}\d{5}(-\d+)?", n.name or "")), None)
        if not code:
            raise TourError("no code on the card %r" % card.name)
        before = len(self.sales())
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False, timeout=10)
        # A scanner types fast and ends with Enter; nothing has to have the focus.
        subprocess.run(["xdotool", "type", "--delay", "8", "--", code + "\n"], check=True)
        items = d.wait_until(lambda: d.find_all(name="Items: 1", role="label"), 15, "the scanned line in the cart")
        total = d.wait_until(lambda: [n.name for n in d.find_all(starts_with="Total: ", role="label")], 10,
                             "the cart's total")[0]
        self.say("scanned %s: the screen reader reads %r and %r" % (code, items[0].name, total))
        self.shot("12b-pos-scanned", 0.6)

        # Paid with keys: F10 for cash, Enter in the amount to confirm, Escape on the print dialog.
        d.keys("F10")
        d.wait_until(lambda: d.exists("CONFIRM TRANSACTION", "push button"), 15, "the checkout")
        time.sleep(0.8)
        d.keys("Return")
        d.wait_until(lambda: not d.exists("CONFIRM TRANSACTION", "push button") or d.exists("Cancel", "push button"),
                     30, "the sale confirmed")
        if d.exists("Cancel", "push button") and not d.exists("Direct Cash", "push button"):
            d.keys("Escape")
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False, timeout=10)
        d.wait_until(lambda: d.exists("Direct Cash", "push button") and not d.exists("CONFIRM TRANSACTION"),
                     30, "the selling screen after the scanned sale")
        d.wait_until(lambda: len(self.sales()) > before, 60, "the scanned sale on the back office")
        sale = self.sales()[-1]
        received = float(first_value(sale.get("transaction"), "final_total")
                         or first_value(sale.get("received"), "final_total") or -1)
        read = float(re.sub(r"[^0-9.]", "", total.split(" ", 1)[1].replace(",", "")))
        if abs(received - read) > 0.005:
            raise TourError("the screen read %s as the total, the back office got %s" % (total, received))
        self.say("the scanned sale reached the back office for %s" % total)

    def history(self):
        """Finds the synced sale by its id and opens its details."""
        d = self.driver
        self.open_screen("Recent Sales", "Sales History")
        short = self.synced_sale["offline_id"][:8]
        d.type_into("Search by ID or customer...", short.upper())
        card = d.wait_until(lambda: d.find_all(contains="ID: %s..." % short), 15,
                            "the sale %s in the history" % short)[0]
        self.shot("15-sales-history", 1.0)
        self.check("the sales history")
        d.press(node=card)
        d.find("Return Items", timeout=10)
        self.shot("16-sale-details", 0.8)
        self.check("the sale's details")
        d.press("Close")
        d.wait_until(lambda: not d.exists("Return Items"), 10, "the details to close")
        d.press("Back")
        d.wait_until(lambda: d.exists("Direct Cash", "push button"), 15, "the selling screen again")

    def open_screen(self, button, screen):
        d = self.driver
        seen = d.log_count("Screen: " + screen)
        d.press(button)
        d.wait_line("Screen: " + screen, count=seen + 1, timeout=15)
        time.sleep(1.0)  # the screen slides in; keys typed meanwhile go to the one leaving

    def stock_in_inventory(self, name):
        """The stock the inventory shows for a product (the terminal's own count), read from
        the selling screen by way of the dashboard."""
        d = self.driver
        self.back_to_dashboard("Direct Cash")
        self.open_screen("Inventory", "Inventory")
        d.type_into("Search products...", name)
        card = d.wait_until(lambda: [n for n in d.find_all(name=name) if n.description and n.getRoleName() != "label"], 15,
                            "%r in the inventory" % name)[0]
        stock = card.description
        self.back_to_dashboard("Search products...")
        d.press("Point of Sale")
        d.wait_until(lambda: d.exists("Direct Cash", "push button"), 15, "the selling screen")
        return stock

    def void_unsynced(self):
        """A sale made while the back office refuses sales stays pending; voiding it puts its
        stock back."""
        d = self.driver
        name = self.product_cards()[0].name
        stock = self.stock_in_inventory(name)
        self.admin("POST", "/__admin/faults", {"kind": "status", "path": "/connector/api/sell-sync",
                                               "method": "POST", "status": 503})
        card = d.wait_until(lambda: [c for c in self.product_cards() if c.name == name], 15, "the card %r" % name)[0]
        d.press(node=card)
        d.wait_until(lambda: d.exists("Increase", "push button"), 10, "the cart line")
        self.pay_cash(None)
        sold = self.stock_in_inventory(name)
        if sold == stock:
            raise TourError("the sale of %r left its stock at %s" % (name, stock))
        self.say("sold one %s while the back office refused sales: %s, then %s" % (name, stock, sold))
        self.open_screen("Recent Sales", "Sales History")
        d.press(starts_with="Unsynced (", role=None)
        card = d.wait_until(lambda: d.find_all(contains="ID: "), 15, "the pending sale")[0]
        d.press(node=card)
        d.find("Void Sale", timeout=10)
        d.press("Void Sale")
        d.wait_until(lambda: d.exists("Cancel", "push button") and d.exists("Void Sale", "push button")
                     and not d.exists("Close", "push button"), 10, "the void confirmation")
        self.shot("17-void-confirmation", 0.8)
        self.check("the void confirmation")
        d.press("Void Sale")
        d.wait_until(lambda: not d.find_all(contains="ID: "), 15, "the voided sale gone")
        self.shot("18-history-after-void", 0.6)
        self.admin("DELETE", "/__admin/faults")
        d.press("Back")
        d.wait_until(lambda: d.exists("Direct Cash", "push button"), 15, "the selling screen again")
        back = self.stock_in_inventory(name)
        count = lambda text: float(text.rsplit(",", 1)[1])
        if count(sold) != count(stock) - 1 or count(back) != count(stock):
            raise TourError("%r showed %s, then %s after the sale and %s after the void" % (name, stock, sold, back))
        # A sync pass brings the back office's count, which never saw the voided sale: the
        # same figure, not one more.
        self.sync_now()
        synced = self.stock_in_inventory(name)
        if count(synced) != count(stock):
            raise TourError("after a sync pass %r shows %s, not %s" % (name, synced, stock))
        self.say("voided the pending sale; %s is back to %s, and stays so after a sync pass" % (name, back))

    def sync_now(self):
        """A sync pass from the dashboard's card, waited for to its end."""
        d = self.driver
        self.back_to_dashboard("Direct Cash")
        passes = d.log_count("SyncService: Products ", prefix=True)
        d.press("Sync Now")
        d.wait_until(lambda: d.log_count("SyncService: Products ", prefix=True) > passes, 60, "the sync pass")
        d.wait_until(lambda: d.exists("Sync Now", "push button"), 30, "the sync card to settle")
        d.press("Point of Sale")
        d.wait_until(lambda: d.exists("Direct Cash", "push button"), 15, "the selling screen")

    def return_synced(self):
        """Returns one line of the synced sale, found on the back office by its invoice number."""
        d = self.driver
        before = len(self.admin_get("/__admin/state")["returns"])
        d.press("Return Sale")
        d.find("Lookup & Return", timeout=10)
        d.type_into("Invoice Number", self.synced_sale["invoice_no"])
        self.shot("19-return-lookup", 0.6)
        self.check("the return lookup")
        d.press("Lookup & Return")
        d.find("Confirm Return", timeout=20)
        d.press(starts_with="Increase ", role="push button")
        self.shot("20-return-items", 0.6)
        self.check("the return's lines")
        d.press("Confirm Return")
        d.wait_until(lambda: len(self.admin_get("/__admin/state")["returns"]) > before, 60,
                     "the return on the back office")
        d.wait_until(lambda: not d.exists("Confirm Return"), 15, "the return dialog to close")
        self.say("the return reached the back office")

    def expense(self):
        d = self.driver
        d.press("Add Expense")
        d.find("ADD EXPENSE", timeout=10)
        d.type_into("Amount *", "250")
        self.shot("21-add-expense", 0.6)
        self.check("the expense dialog")
        d.press("ADD EXPENSE")
        d.wait_until(lambda: not d.exists("ADD EXPENSE"), 15, "the expense dialog to close")
        self.back_to_dashboard("Direct Cash")

    def close_register(self):
        """Closes the shift from the dashboard with a counted amount, then uploads the day."""
        d = self.driver
        d.press("Close Register")
        d.wait_line("Screen: Close Register", timeout=15)
        d.find("Close Terminal", timeout=15)
        d.type_into("Actual Cash Count", "1,200")
        self.shot("22-close-register", 0.8)
        self.check("the closing of the register")
        d.press("Close Terminal")
        self.z_report()
        d.wait_until(lambda: d.exists("Inventory", "push button") and not d.exists("Close Terminal"),
                     15, "the dashboard after closing the register")
        d.press("Sync Now")
        state = d.wait_until(lambda: (lambda s: s if s["registers"] and s["expenses"] else None)(
            self.admin_get("/__admin/state")), 90, "the register and the expense on the back office")
        register, expense = state["registers"][-1]["received"], state["expenses"][-1]["received"]
        self.say("the back office got the register %s and the expense %s" % (json.dumps(register), json.dumps(expense)))
        if float(register.get("initial_amount", -1)) != 1500 or float(register.get("closing_amount", -1)) != 1200:
            raise TourError("the register reached the back office with other amounts: %s" % register)
        if float(expense.get("final_total", -1)) != 250:
            raise TourError("the expense reached the back office with another amount: %s" % expense)
        self.shot("23-dashboard-after-shift", 0.8)

    def z_report(self):
        """The close takes a Z report and offers it to the printer; the dialog is cancelled (the
        PDF is kept) and the kept PDF is rendered as the report's screenshot."""
        d = self.driver
        d.wait_until(lambda: d.log_count("Z report ", prefix=True) >= 1, 15, "the Z report at the close")
        d.wait_until(lambda: d.exists("Cancel", "push button"), 30, "the Z report's print dialog")
        self.shot("22a-z-report-print-dialog", 0.8)
        d.press("Cancel")
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False, timeout=10)

        def saved():
            with open(self.args.log, encoding="utf-8", errors="replace") as log:
                paths = [l.split("Receipt saved to: ", 1)[1].strip() for l in log
                         if l.startswith("Receipt saved to: ") and "/ZReport_" in l]
            return paths[-1] if paths else None
        path = d.wait_until(saved, 30, "the saved Z report")
        target = os.path.join(self.args.out, "22b-z-report")
        subprocess.run(["pdftoppm", "-png", "-r", "150", "-singlefile", path, target], check=True, timeout=60)
        self.say("the Z report was saved as %s; screenshot %s.png" % (path, target))

    # --- The handover, with the back office stopped ------------------------------------------

    def sim_port(self):
        return int(self.args.sim_url.rsplit(":", 1)[1])

    def sim_answers(self):
        try:
            with socket.create_connection(("127.0.0.1", self.sim_port()), timeout=1):
                return True
        except OSError:
            return False

    def stop_simulator(self):
        os.kill(self.sim_pid, signal.SIGTERM)
        self.driver.wait_until(lambda: not self.sim_answers(), 15, "the back office to stop")
        self.say("back office stopped")

    def start_simulator(self):
        """The back office again, on the same address: a fresh one, which knows no token and
        no sale of the morning."""
        # The back office comes back counting on: its ids are not the ones it gave before.
        self.sim = subprocess.Popen([self.args.sim_program, "--port", str(self.sim_port()), "--id-offset", "100000",
                                     "--default-per-page", "10", "--exit-on-stdin-close"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.sim.stdout.readline()
        if not line.startswith("LISTENING"):
            raise TourError("the back office did not start again: %r" % line)
        self.sim_pid = self.sim.pid
        self.say("back office started again")

    def switch_cashier(self):
        d = self.driver
        logins = d.log_count("Screen: Login")
        d.press("Switch Cashier")
        d.wait_line("Screen: Login", count=logins + 1, timeout=15)
        d.find("LOGIN TO ACCOUNT", timeout=15)

    def log_in_again(self, user, password, pick=False):
        """Logs in on the login screen after a handover; the dashboard follows at once."""
        d = self.driver
        drawn, syncs = d.log_count("Screen: Dashboard drawn"), d.log_count("Screen: Initial Sync")
        if pick:
            d.press(user)  # one of the recent cashiers: the name is filled in
            d.wait_until(lambda: audit.focused_name(d) == "Password", 5, "the password field after the pick")
        else:
            d.type_into("Username", user)
        d.type_into("Password", password)
        d.press("LOGIN TO ACCOUNT")
        d.wait_line("Screen: Dashboard drawn", count=drawn + 1, timeout=60)
        if d.log_count("Screen: Initial Sync") != syncs:
            raise TourError("the handover to %s downloaded the business's data again" % user)
        d.find("Switch Cashier", timeout=15)

    def handover(self):
        """The till changes hands: the demo cashier takes over (the catalogue, the register
        and the sales stay), then, with the back office stopped, the administrator again
        through an offline login; a sale; the back office comes back, and the sale reaches it
        once, after the administrator has logged in online again."""
        d = self.driver
        self.switch_cashier()
        d.find(self.args.user, role="push button", timeout=10)
        self.shot("24-switch-cashier", 0.8)
        self.check("the login screen after a handover")
        self.log_in_again(OTHER_USER, OTHER_PASSWORD)
        self.say("the cashier %s took over with nothing downloaded" % OTHER_USER)

        self.switch_cashier()
        self.stop_simulator()
        self.log_in_again(self.args.user, self.args.password, pick=True)
        d.find("Offline login", role=None, timeout=15)
        self.shot("25-offline-login", 1.0)
        self.check("the dashboard of an offline login")

        opened = d.log_count("Screen: Open Register")
        d.press("Point of Sale")
        d.wait_line("Screen: Open Register", count=opened + 1, timeout=15)
        d.find("Open Register & Start Selling", timeout=15)
        d.type_into("Starting Cash", "500")
        d.press("Open Register & Start Selling")
        d.find("All Categories", timeout=30)
        cards = d.wait_until(lambda: self.product_cards(), 15, "product cards offline")
        d.press(node=cards[0])
        d.wait_until(lambda: d.exists("Increase", "push button"), 10, "the cart line")
        self.pay_cash(None)
        self.say("a sale made in the offline session")
        self.back_to_dashboard("Direct Cash")

        self.start_simulator()
        d.press("Sync Now")
        d.find("Log in online", role="push button", timeout=90)
        if self.sales():
            raise TourError("a sale went up before its cashier logged in online again")
        self.shot("26-log-in-online", 0.6)
        d.press("Log in online")
        d.find("LOG IN", timeout=10)
        d.type_into("Password", self.args.password)
        self.shot("27-log-in-online-password", 0.4)
        d.press("LOG IN")
        sales = d.wait_until(lambda: self.sales(), 90, "the offline sale on the back office")
        d.wait_until(lambda: not d.exists("Offline login"), 15, "the offline mark to go")
        d.press("Sync Now")
        time.sleep(3)
        sales = self.sales()
        if len(sales) != 1 or sales[0].get("receive_count") != 1:
            raise TourError("the offline sale reached the back office %s" % json.dumps(sales))
        self.say("the offline sale %s reached the back office once" % sales[0]["offline_id"])
        self.shot("28-after-handover", 0.8)

    def run(self):
        self.login()
        self.inventory()
        self.settings()
        self.point_of_sale()
        self.checkout()
        self.scanning_sale()
        self.history()
        self.void_unsynced()
        self.return_synced()
        self.expense()
        self.close_register()
        if self.driver.log_count("Screen: Login") != 1:
            raise TourError("the login screen came back during the tour")
        self.handover()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--sim-url", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--pid-file")
    parser.add_argument("--sim-pid", type=int, required=True)
    parser.add_argument("--sim-program", required=True)
    args = parser.parse_args()
    tour = Tour(args)
    try:
        tour.run()
    except (TourError, subprocess.SubprocessError, OSError) as error:
        print("tour: FAILED: %s" % error, file=sys.stderr, flush=True)
        if tour.window:
            subprocess.run(["import", "-window", tour.window, os.path.join(args.out, "failed.png")], check=False)
            print("tour: screen at the failure: %s" % os.path.join(args.out, "failed.png"), file=sys.stderr)
        return 1
    tour.say("steps passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
